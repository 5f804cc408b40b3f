// "Mix to SoundCloud" in the launched headless app, rendered to its end and handed over: this
// version keeps the sound in the documents folder's "export" instead of uploading it. Into a
// read-only documents folder that fails, and the four-track's status line says so instead of
// keeping "finished rendering, copied to clipboard"; into a writable one it names the file.
//
// Read-only: as root (CI) a folder's mode refuses nothing, so a small file system is mounted
// and remounted read-only; as an ordinary user, where mounting is not allowed, the folder's
// write bits are taken away.
#include "HeadlessRig.h"

#include "fourtrack/FourTrack.h"
#include "fourtrack/Track.h"
#include "support/SmallDisk.h"
#include "support/ToneFiles.h"
#include "ui/AlertMessage.h"
#include "ui/AlertPopup.h"
#include "ui/Label.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The documents folder made read-only for as long as it lives; `why` says why not when it
// cannot be.
class ReadOnlyDocuments {
 public:
  ReadOnlyDocuments(SmallDisk* disk, std::string folder) : _disk(disk), _folder(std::move(folder)) {}
  ~ReadOnlyDocuments() {
    if (_chmodded) chmod(_folder.c_str(), 0755);
  }
  bool apply(std::string& why) {
    if (_disk) return _disk->makeReadOnly(why);
    if (chmod(_folder.c_str(), 0555) != 0) {
      why = "cannot take the write bits from " + _folder + ": " + std::strerror(errno);
      return false;
    }
    _chmodded = true;
    return true;
  }
  // The error a write into the folder gives.
  int refusal() const { return _disk ? EROFS : EACCES; }

 private:
  SmallDisk* _disk;
  std::string _folder;
  bool _chmodded = false;
};

}  // namespace

TEST(SoundCloudMixRun, TheStatusLineSaysWhetherTheMixWasKept) {
  struct Case {
    const char* what;
    bool readOnly;
    const char* statusStart;  // the status line after the hand-over begins so
  };
  const Case cases[] = {
      {"a read-only documents folder", true, "export failed"},
      {"a writable documents folder", false, "exported upload-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessRig rig;
    const bool root = geteuid() == 0;
    std::unique_ptr<SmallDisk> disk;
    if (c.readOnly && root) {
      disk = std::make_unique<SmallDisk>(rig.dir.file("documents"), 64 * 1024);
      if (!disk->mounted()) GTEST_SKIP() << disk->reason();
    }
    LAUNCH_OR_SKIP(rig);
    ASSERT_EQ(SR, 44100.0f);
    FourTrack* ft = mainFourTrack;
    ASSERT_TRUE(ft && ft->tracks[0] && sharedAlertPopup);

    // The four-track page shown: it reports the render's end and hands the mix over.
    HTabGroup* bar = rigTabBar();
    ASSERT_NE(bar, nullptr);
    rig.tap(rigTabCentre(bar, 4));
    ASSERT_TRUE(rig.runFramesUntil([&] { return ft->pageBuilt; }, 600));
    // Half a bar at 120 bpm on the first track.
    writeToneFile(rig.dir.file("tone.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 44100, 440.0);
    ASSERT_TRUE(ft->tracks[0]->addClipFromFile(rig.dir.file("tone.wav")));

    ReadOnlyDocuments readOnly(disk.get(), rig.dir.file("documents"));
    if (c.readOnly) {
      std::string why;
      ASSERT_TRUE(readOnly.apply(why)) << why;
    }
    ft->mixTarget = 1;  // "Mix to SoundCloud"
    ft->startMixdown();
    ASSERT_TRUE(ft->rendering.load());
    ASSERT_TRUE(rig.runFramesUntil([&] { return !ft->rendering.load() && !ft->renderFinished.load(); }, 3000));
    rig.runScript("frames 1\n");

    EXPECT_EQ(ft->statusText.rfind(c.statusStart, 0), 0u) << ft->statusText;
    EXPECT_EQ(ft->statusText.find("finished rendering"), std::string::npos) << ft->statusText;
    ASSERT_EQ(mainWindow->modalPopup(), sharedAlertPopup);
    EXPECT_EQ(sharedAlertPopup->_title->_text, "UPLOAD IS NOT AVAILABLE IN THIS VERSION.");
    const std::string message = sharedAlertPopup->_message->shownText();
    if (c.readOnly) {
      EXPECT_NE(message.find(std::strerror(readOnly.refusal())), std::string::npos) << message;
      EXPECT_FALSE(pathIsDirectory(rig.dir.file("documents/export")));
    } else {
      EXPECT_NE(message.find("was saved as upload-"), std::string::npos) << message;
    }
  }
}
