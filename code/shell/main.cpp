// tessaro: the program. Reads the options, fixes the storage roots, then runs the desktop
// shell (window and sound card) or the headless one.
#include "AppInterface.h"
#include "dsp/EngineRates.h"
#include "shell/HeadlessRunner.h"
#include "shell/ProgramOptions.h"
#include "shell/SdlShell.h"
#include "platform/StorageRoots.h"
#include "util/UserDefaults.h"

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
      !createStorageFolders(roots, error)) {
    std::fprintf(stderr, "tessaro: %s\n", error.c_str());
    return 1;
  }
  documentsDir = roots.documentsDir;
  resourceDir = roots.resourceDir;
  cachesDir = roots.cachesDir;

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
