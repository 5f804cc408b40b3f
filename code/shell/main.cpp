// tessaro: the program. Reads the options, fixes the storage roots, then runs the desktop
// shell (window and sound card) or the headless one.
#include "AppInterface.h"
#include "dsp/EngineRates.h"
#include "shell/HeadlessRunner.h"
#include "shell/ProgramOptions.h"
#include "shell/SdlShell.h"
#include "platform/ShaderCache.h"
#include "platform/StorageRoots.h"
#include "util/FolderLock.h"
#include "util/LockSupport.h"
#include "util/UserDefaults.h"
#include "util/WorkFolder.h"

#include <cstdio>
#include <cstdlib>

#ifndef TESSARO_DEFAULT_BUNDLE_DIR
#define TESSARO_DEFAULT_BUNDLE_DIR ""
#endif

int main(int argc, char** argv) {
  ProgramOptions options;
  std::string error;
  switch (parseProgramOptions(argc, argv, options, error)) {
    case OptionsResult::Help:
      std::fputs(programUsageText("tessaro").c_str(), stdout);
      return 0;
    case OptionsResult::Version:
      std::printf("%s\n", programVersionText().c_str());
      return 0;
    case OptionsResult::Error:
      std::fprintf(stderr, "tessaro: %s\n", error.c_str());
      return 2;
    case OptionsResult::Run:
      break;
  }

  StorageRoots roots;
  if (!resolveStorageRoots(options, executableDirectory(), TESSARO_DEFAULT_BUNDLE_DIR,
                           [](const char* name) { return static_cast<const char*>(std::getenv(name)); },
                           roots, error) ||
      !createStorageFolder(roots.documentsDir, error)) {
    std::fprintf(stderr, "tessaro: %s\n", error.c_str());
    return 1;
  }
  // One running instance owns a documents folder: it is locked before anything reads, lays out,
  // cleans or writes it. A second start on it goes no further: it makes no other folder and
  // writes no settings, so its caches and user defaults (often the first one's too) stay as
  // the owner keeps them.
  FolderLock documentsLock;
  switch (documentsLock.acquire(roots.documentsDir)) {
    case FolderLockResult::Taken:
      break;
    case FolderLockResult::Busy: {
      const std::string message = "Another Tessaro is running with the documents folder '" + roots.documentsDir +
                                  "'. This one does not start; close the other first, or give this one a "
                                  "documents folder of its own (--documents DIR).";
      if (options.headless)
        std::fprintf(stderr, "tessaro: %s\n", message.c_str());
      else
        showDesktopStartRefusal("Tessaro is already running", message, roots.resourceDir);
      return 1;
    }
    case FolderLockResult::NotFolder:
      std::fprintf(stderr, "tessaro: the documents folder %s\n", documentsLock.error().c_str());
      return 1;
    case FolderLockResult::Failed:
      // A file system without locks: the start goes on, only unguarded against a second one.
      // Said in the words the file writers use there, and only once for that file system.
      if (locksUnsupported(documentsLock.lockError()))
        sayLocksUnavailable(roots.documentsDir, documentsLock.lockError());
      else
        std::fprintf(stderr, "tessaro: %s; starting without the guard against a second Tessaro on it\n",
                     documentsLock.error().c_str());
      break;
  }
  if (!createStorageFolders(roots, error)) {
    std::fprintf(stderr, "tessaro: %s\n", error.c_str());
    return 1;
  }
  // The four-track's working project and the audio clipboard file are this instance's own,
  // whoever else shares the caches folder: a folder of their own below it, locked for the run.
  WorkFolder workFolder;
  if (!workFolder.open(roots.cachesDir, roots.documentsDir, error)) {
    std::fprintf(stderr, "tessaro: %s\n", error.c_str());
    return 1;
  }
  if (!workFolder.note().empty()) std::fprintf(stderr, "tessaro: %s\n", workFolder.note().c_str());
  if (const int removed = workFolder.removeAbandoned(roots.cachesDir); removed > 0)
    std::printf("Tessaro: removed %d working folder%s left by runs that ended\n", removed, removed == 1 ? "" : "s");
  documentsDir = roots.documentsDir;
  resourceDir = roots.resourceDir;
  cachesDir = roots.cachesDir;
  workDir = workFolder.root();
  // The GL driver keeps the shaders it compiled for us beside our other caches, not in a
  // folder of its own in the home, and none where that disk has too little room for them (a
  // setting the user made stands). Settled here, before either run loads the driver.
  if (const std::string note = setUpShaderCache(roots.cachesDir); !note.empty())
    std::fprintf(stderr, "tessaro: %s\n", note.c_str());

  UserDefaultsStore userDefaults(roots.configDir + "user-defaults");
  setUserDefaultsStore(&userDefaults);

  // On a desktop the options are the request; headless they are what the device grants.
  if (options.rateHz > 0) preferredSampleRate = options.rateHz;
  if (options.bufferFrames > 0) preferredBufferSize = options.bufferFrames;

  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int status = options.headless ? runHeadless(options) : runDesktop(options);
  setUserDefaultsStore(nullptr);
  return status;
}
