// The platform services on a launched headless app: the host triggers' actions and pushes,
// the song picker answered by script lines, paste routing by the last request, the export
// and the manual's launcher.
#include "App.h"
#include "DocumentsLayout.h"
#include "HeadlessRig.h"
#include "dsp/PhraseRecorder.h"
#include "dsp/Synth.h"
#include "dsp/wavFile.h"
#include "platform/AudioClipboard.h"
#include "platform/FileCopy.h"
#include "platform/ManualLauncher.h"
#include "AppImports.h"
#include "fourtrack/FourTrack.h"
#include "ui/AlertMessage.h"
#include "ui/AlertPopup.h"
#include "ui/FilePopup.h"
#include "ui/Label.h"
#include "ui/Table.h"
#include "ui/View.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"
#include "util/AtomicWrite.h"
#include "util/FileSystem.h"
#include "support/ToneFiles.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

ScriptCommand line(const std::string& text) {
  std::vector<ScriptCommand> commands;
  ScriptError error;
  EXPECT_TRUE(parseScript(text, commands, error)) << error.message;
  return commands.empty() ? ScriptCommand{} : commands[0];
}

}  // namespace

TEST(RoutingTriggers, TenTriggersInTheirOrderWithTitles) {
  RoutingTriggerRegistry registry;
  EXPECT_FALSE(registry.press("overdub"));  // nothing before activation
  registry.activate();
  registry.activate();
  std::vector<std::string> titles;
  for (const RoutingTriggerEntry& t : registry.triggers()) {
    titles.push_back(t.title);
    EXPECT_EQ(t.state, 0);
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"", "", "Overdub", "Record Clear", "KB Scale Lock",
                                             "Previous Preset", "Next Preset", "Hold",
                                             "Orbit Slower", "Orbit Faster"}));
  EXPECT_EQ(registry.triggers()[0].systemType, 2);
  EXPECT_EQ(registry.triggers()[1].systemType, 1);
  EXPECT_TRUE(isRoutingTriggerName("kb scale lock"));
  EXPECT_TRUE(isRoutingTriggerName("orbit-faster"));
  EXPECT_FALSE(isRoutingTriggerName("Orbit"));
  EXPECT_FALSE(isRoutingTriggerName(""));
}

TEST(RoutingTriggers, PressesReachTheAppAndStatesComeBackOnTheNextTick) {
  HeadlessRig rig;
  LAUNCH_OR_SKIP(rig);
  RoutingTriggerRegistry& triggers = rig.runner->delegate().routingTriggers();
  ASSERT_TRUE(triggers.active());

  // A switch turns on from any shown state but 3, and off from 3; the core reports 3/0.
  ASSERT_TRUE(rig.runner->execute(line("trigger KB Scale Lock"), rig.error));
  EXPECT_TRUE(mainSynth->scaleLock.load());
  EXPECT_EQ(triggers.state("scale-lock"), 0);  // pushed at the next display tick
  rig.runner->runFrames(1);
  EXPECT_EQ(triggers.state("scale-lock"), 3);
  ASSERT_TRUE(rig.runner->execute(line("trigger scale-lock"), rig.error));
  EXPECT_FALSE(mainSynth->scaleLock.load());
  rig.runner->runFrames(1);
  EXPECT_EQ(triggers.state("scale-lock"), 0);

  triggers.press("hold");
  rig.runner->runFrames(1);
  EXPECT_TRUE(mainSynth->hold.load());
  // The engine reports hold through the interface's binding; here the report is made by hand.
  shellSetHoldTriggerState(true);
  rig.runner->runFrames(1);
  EXPECT_EQ(triggers.state("hold"), 3);
  triggers.press("Hold");
  rig.runner->runFrames(1);
  EXPECT_FALSE(mainSynth->hold.load());

  // Play and record show 1/0; two marks between ticks push only the later one.
  shellSetPlayTriggerState(true);
  shellSetRecordTriggerState(true);
  shellSetRecordTriggerState(false);
  rig.runner->runFrames(1);
  EXPECT_EQ(triggers.state("play"), 1);
  EXPECT_EQ(triggers.state("record"), 0);
  shellSetOverdubTriggerState(true);
  rig.runner->runFrames(1);
  EXPECT_EQ(triggers.state("overdub"), 3);

  // The ORBIT panel's rate knob (a plain view where the pages are missing).
  View* rate = mainWindow->findView("lfo:rate");
  if (!rate) {
    rate = new View(ViewRect{0, 0, 10, 10});
    rate->_name = "lfo:rate";
    mainWindow->addChild(rate);
  }
  rate->storeValue(0.5f);
  triggers.press("Orbit Faster");
  EXPECT_NEAR(rate->value(), 0.6f, 1e-6);
  triggers.press("orbit-slower");
  triggers.press("orbit-slower");
  EXPECT_NEAR(rate->value(), 0.4f, 1e-6);
}

TEST(PlatformServices, PickedSongsBecomeClipsAtTheEngineRate) {
  HeadlessRig rig;
  LAUNCH_OR_SKIP(rig);
  AppDelegate& shell = rig.runner->delegate();
  writeToneFile(rig.dir.file("stereo48k.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 72000, 1000.0);
  writeToneFile(rig.dir.file("mono22k.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 33075, 1000.0);
  const std::string clip = cachesDir + "_clipboard.wav";

  struct Case {
    const char* file;
    double seconds;
  };
  for (Case c : {Case{"stereo48k.wav", 1.5}, Case{"mono22k.wav", 1.5}}) {
    SCOPED_TRACE(c.file);
    shellShowMediaPicker();  // the track menu's Load Clip
    EXPECT_TRUE(shell.pickerOpen());
    ASSERT_TRUE(rig.runner->execute(line(std::string("pick ") + rig.dir.file(c.file)), rig.error));
    EXPECT_FALSE(shell.pickerOpen());
    rig.runner->runFrames(1);  // the import ends before this frame
    EXPECT_FALSE(songImport().running());
    const DecodedWav got(clip);
    EXPECT_EQ(got.rate, int(SR));
    EXPECT_EQ(got.channels, 2);
    EXPECT_NEAR(got.frames(), c.seconds * SR, 3.0);
    EXPECT_NEAR(got.frequency(0), 1000.0, 2.0);
  }

  // A pick before the picker opens answers the next one; a cancel imports nothing.
  ::unlink(clip.c_str());
  ASSERT_TRUE(rig.runner->execute(line("pick cancel"), rig.error));
  shellShowMediaPicker();
  EXPECT_FALSE(shell.pickerOpen());
  rig.runner->runFrames(1);
  EXPECT_FALSE(pathExists(clip));

  // A broken file: the line naming it and the reason, the alert's text, no file.
  rig.dir.write("broken.flac", "fLaC but nothing else");
  shellShowMediaPicker();
  testing::internal::CaptureStdout();
  shell.answerPicker(rig.dir.file("broken.flac"));
  rig.runner->runFrames(1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("cannot import '" + rig.dir.file("broken.flac") + "'"), std::string::npos) << out;
  EXPECT_NE(out.find("Sorry, this media could not be imported."), std::string::npos) << out;
  EXPECT_FALSE(pathExists(clip));
  for (const std::string& name : listDirectoryAtPath(cachesDir, false))
    EXPECT_FALSE(isAtomicTemporaryName(name) || name == "_clipboard.wav.part") << name << " left beside the clip";
}

// A desktop names its music folder in user-dirs.dirs and seldom exports the variable: the song
// picker opens there.
// The picker opens in the folder the desktop names; one that is not there says so in its row,
// and the home's own "Music" and the home are there to choose instead.
TEST(PlatformServices, TheSongPickerOpensInTheDesktopsMusicFolder) {
  HeadlessRig rig;
  LAUNCH_OR_SKIP(rig);
  rig.dir.write("home/Musik/Lied.wav", "x");
  rig.dir.write("home/Music/Song.wav", "x");
  const std::string home = rig.dir.file("home");
  struct Case {
    const char* named;  // the user-dirs.dirs value
    std::vector<std::string> places;
    std::vector<std::string> songs;  // of the first place
  };
  const Case cases[] = {
      {"$HOME/Musik",
       {"Music", "Home Music", "Home", "Clipboard: nothing copied yet", "Export: nothing exported yet"},
       {"Lied.wav"}},
      {"$HOME/Lieder",
       {"Music folder not found: " + home + "/Lieder", "Home Music", "Home", "Clipboard: nothing copied yet",
        "Export: nothing exported yet"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    rig.dir.write("home/.config/user-dirs.dirs", std::string("XDG_MUSIC_DIR=\"") + c.named + "\"\n");
    struct SavedVariable {
      const char* name;
      bool set;
      std::string value;
    };
    std::vector<SavedVariable> saved;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_MUSIC_DIR"}) {
      const char* value = std::getenv(name);
      saved.push_back({name, value != nullptr, value ? value : ""});
    }
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_MUSIC_DIR");
    shellShowMediaPicker();
    for (const SavedVariable& v : saved) v.set ? setenv(v.name, v.value.c_str(), 1) : unsetenv(v.name);
    ASSERT_NE(sharedFilePopup, nullptr);
    Table* places = sharedFilePopup->_projects;
    EXPECT_EQ(places->_items, c.places);
    EXPECT_EQ(sharedFilePopup->_samples->_items, c.songs);
    places->setValue(1.0f);  // as a tap on "Home Music" does
    EXPECT_EQ(sharedFilePopup->_samples->_items, std::vector<std::string>{"Song.wav"});
    ASSERT_TRUE(rig.runner->execute(line("pick cancel"), rig.error));
    EXPECT_FALSE(rig.runner->delegate().pickerOpen());
  }
}

TEST(PlatformServices, PasteGoesWhereTheLastRequestCameFrom) {
  HeadlessRig rig;
  LAUNCH_OR_SKIP(rig);
  AppDelegate& shell = rig.runner->delegate();
  ASSERT_EQ(SR, 44100.0f);

  testing::internal::CaptureStdout();
  appAudioPasteToFourTrack();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Nothing to paste"), std::string::npos);
  EXPECT_FALSE(songImport().running());

  writeToneFile(rig.dir.file("take.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 4410, 440.0);
  appAudioCopy(rig.dir.file("take.wav"));  // into "clipboard", its URI on the desktop clipboard
  const std::vector<std::string> copies = listClipboardCopies(documentsDir + "clipboard");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(shell.clipboard().text(), fileUriFor(documentsDir + "clipboard/" + copies[0]));

  // Track menu, then RECORD module: each paste follows its own request.
  struct Case {
    void (*request)();
    bool fourTrack;
    ImportPurpose purpose;
  };
  for (Case c : {Case{appAudioPasteToFourTrack, true, ImportPurpose::PasteFourTrack},
                 Case{appAudioPasteToRecorder, false, ImportPurpose::PasteRecorder}}) {
    c.request();
    EXPECT_EQ(shell.m4TrackMode(), c.fourTrack);
    songImport().waitUntilIdle();
    ImportEvent last;
    songImport().drain([&](const ImportEvent& e) { last = e; });
    EXPECT_EQ(last.kind, ImportEvent::Done);
    EXPECT_EQ(last.purpose, c.purpose);
    EXPECT_EQ(last.source, documentsDir + "clipboard/" + copies[0]);
  }
}

TEST(PlatformServices, SharingExportAndUploadLandInExport) {
  HeadlessRig rig;
  LAUNCH_OR_SKIP(rig);
  writeToneFile(cachesDir + "_clipboard.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 441, 440.0);
  appAudioShareExport(cachesDir + "_clipboard.wav", "Mixdown");
  appAudioShareExport(cachesDir + "_clipboard.wav", "Mixdown");
  EXPECT_TRUE(pathExists(documentsDir + "export/Mixdown.wav"));
  EXPECT_TRUE(pathExists(documentsDir + "export/Mixdown (2).wav"));

  testing::internal::CaptureStdout();
  shellShowSoundCloud();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Upload is not available in this version."), std::string::npos) << out;
  // The headless wall clock starts at 2026-01-01 00:00:00 UTC.
  const std::string stamp = fileTimeStamp(1767225600LL + (long long)rig.runner->now());
  EXPECT_TRUE(pathExists(documentsDir + "export/upload-" + stamp + ".wav")) << out;
}

TEST(PlatformServices, ManualOpensThroughTheLauncherOrShowsItsPath) {
  std::vector<std::vector<std::string>> launched;
  bool willStart = true;
  const ProgramLauncher fake = [&](const std::vector<std::string>& argv) {
    launched.push_back(argv);
    return willStart;
  };
  const std::string bundle = "/opt/tessaro/";
  EXPECT_TRUE(openManualFile(bundle, true, fake));
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", "/opt/tessaro/TessaroManual.pdf"}));

  struct Case {
    bool desktop, starts;
    size_t launches;
  };
  for (Case c : {Case{false, true, 1}, Case{true, false, 2}}) {
    willStart = c.starts;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(openManualFile(bundle, c.desktop, fake));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("/opt/tessaro/TessaroManual.pdf"), std::string::npos);
    EXPECT_EQ(launched.size(), c.launches);
  }
  // The real launcher refuses a program that is not installed instead of running a shell.
  EXPECT_FALSE(spawnDetached({"tessaro-no-such-viewer", "x"}));
  EXPECT_FALSE(spawnDetached({"/bin/sh", "-c", "true"}));
  EXPECT_TRUE(spawnDetached({"true"}));
}

TEST(PlatformServices, ScriptLinesForPickerAndTriggers) {
  struct Case {
    const char* text;
    bool ok;
    ScriptOp op;
    const char* arg;
  };
  const Case cases[] = {
      {"pick /music/my song.flac", true, ScriptOp::Pick, "/music/my song.flac"},
      {"pick cancel", true, ScriptOp::Pick, ""},
      {"pick ./cancel", true, ScriptOp::Pick, "./cancel"},
      {"pick", false, ScriptOp::Quit, ""},
      {"trigger Record Clear", true, ScriptOp::Trigger, "Record Clear"},
      {"trigger next-preset", true, ScriptOp::Trigger, "next-preset"},
      {"trigger", false, ScriptOp::Quit, ""},
      {"trigger launch", false, ScriptOp::Quit, ""},
  };
  for (const Case& c : cases) {
    std::vector<ScriptCommand> commands;
    ScriptError error;
    EXPECT_EQ(parseScript(c.text, commands, error), c.ok) << c.text;
    if (!c.ok || commands.size() != 1) continue;
    EXPECT_EQ(commands[0].op, c.op) << c.text;
    EXPECT_EQ(commands[0].text, c.arg) << c.text;
  }
}

TEST(PlatformServices, ALoadClipThatCannotBeDecodedSaysSoOnTheStatusLineAndInTheAlert) {
  HeadlessRig rig;
  LAUNCH_OR_SKIP(rig);
  FourTrack* ft = mainFourTrack;
  ASSERT_TRUE(ft && ft->tracks[0]);
  AppDelegate& shell = rig.runner->delegate();
  rig.dir.write("Notes For Song.wav", "these are words, not a sound\n");
  // As the track menu's Load Clip does: the track waits for the import, the picker opens.
  ft->importTrack = ft->tracks[0];
  shellShowMediaPicker();
  shell.answerPicker(rig.dir.file("Notes For Song.wav"));
  rig.runner->runFrames(1);
  EXPECT_FALSE(songImport().running());
  EXPECT_EQ(ft->statusText, "import failed");
  EXPECT_EQ(ft->importTrack, nullptr);
  ASSERT_EQ(mainWindow->modalPopup(), sharedAlertPopup);
  EXPECT_EQ(sharedAlertPopup->_title->_text, "SORRY, THIS MEDIA COULD NOT BE IMPORTED.");
  // The file's name as it is written, and libsndfile's reason after it.
  const std::string message = sharedAlertPopup->_message->shownText();
  EXPECT_EQ(message.rfind("Notes For Song.wav: ", 0), 0u) << message;
  EXPECT_GT(message.size(), std::string("Notes For Song.wav: ").size()) << message;
}

// A documents folder the system mounted read-only: every copy and export into it says on the
// page that it failed and why (the alert, and the four-track's status line after a mix's
// hand-over, which had said "finished rendering, copied to clipboard"), and no line says it
// was copied or exported.
TEST(PlatformServices, CopiesAndExportsIntoAReadOnlyDocumentsFolderSayTheyFailedAndWhy) {
  HeadlessRig rig;
  SmallDisk disk(rig.dir.file("documents"), 64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  LAUNCH_OR_SKIP(rig);
  ASSERT_EQ(SR, 44100.0f);
  FourTrack* ft = mainFourTrack;
  ASSERT_TRUE(ft && mainPhraseRecorder && sharedAlertPopup);
  const std::string mix = cachesDir + "_clipboard.wav";
  writeToneFile(rig.dir.file("loop.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 4410, 440.0);
  std::string why;
  ASSERT_TRUE(disk.makeReadOnly(why)) << why;

  struct Case {
    const char* what;
    std::function<void()> act;
    const char* title;
    const char* status;  // the four-track's status line afterwards, before the reason (null: not asserted)
  };
  const auto mixThen = [&](int target) {
    return [&, target] {
      writeToneFile(mix, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 4410, 440.0);
      ft->setStatus("finished rendering, copied to clipboard");
      handOverMixToShell(target, mix, "Song");
    };
  };
  const Case cases[] = {
      {"Mix to AudioCopy", mixThen(2), "AUDIO COPY FAILED", "audio copy failed: "},
      {"Mix to AudioShare", mixThen(3), "EXPORT FAILED", "export failed: "},
      {"Mix to SoundCloud", mixThen(1), "UPLOAD IS NOT AVAILABLE IN THIS VERSION.", "export failed: "},
      {"the RECORD module's export",
       [&] {
         ASSERT_GT(mainPhraseRecorder->loadWav(rig.dir.file("loop.wav")), 0);
         EXPECT_TRUE(mainApp->exportRecorderLoop());
       },
       "AUDIO COPY FAILED", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (mainWindow->modalPopup()) togglePopup(mainWindow->modalPopup());
    ASSERT_EQ(mainWindow->modalPopup(), nullptr);
    testing::internal::CaptureStdout();
    c.act();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(mainWindow->modalPopup(), sharedAlertPopup) << out;
    EXPECT_EQ(sharedAlertPopup->_title->_text, c.title);
    const std::string message = sharedAlertPopup->_message->shownText();
    EXPECT_NE(message.find(std::strerror(EROFS)), std::string::npos) << message;
    if (c.status) {
      // The line says why in the system's words, and stays until it is read.
      EXPECT_EQ(ft->statusText, c.status + std::string(std::strerror(EROFS)));
      EXPECT_TRUE(ft->statusHeld());
    }
    EXPECT_EQ(out.find("copied to "), std::string::npos) << out;
    EXPECT_EQ(out.find("exported to "), std::string::npos) << out;
  }
  EXPECT_FALSE(pathExists(documentsDir + "clipboard"));
  EXPECT_FALSE(pathExists(documentsDir + "export"));
}

// The found fault: a documents folder holding nothing but the user's "clipboard" (files named
// like copies, and one more) was claimed at the first start, and 25 audio copies later the
// trim had deleted all of the user's files. Now such a folder is not Tessaro's: every file of
// the user's stays. In a folder that Tessaro owns the trim keeps the newest 20 of its own copies
// and still leaves a user's file that merely has a copy's name.
TEST(PlatformServices, TheClipboardTrimRemovesOnlyTheAppsOwnCopies) {
  struct Case {
    const char* what;
    bool usersFilesBeforeTheFirstStart;
  };
  for (Case c : {Case{"a documents folder holding only the user's clipboard", true},
                 Case{"Tessaro's own folder", false}}) {
    SCOPED_TRACE(c.what);
    HeadlessRig rig;
    const auto writeUsersFiles = [&] {
      for (int i = 0; i < 30; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "documents/clipboard/copy-20200101-0000%02d.wav", i);
        rig.dir.write(name, "a sound of the user's own " + std::to_string(i));
      }
      rig.dir.write("documents/clipboard/mine.wav", "the user's");
    };
    if (c.usersFilesBeforeTheFirstStart) writeUsersFiles();
    LAUNCH_OR_SKIP(rig);
    ASSERT_EQ(SR, 44100.0f);
    EXPECT_EQ(pathExists(documentsDir + kDocumentsMarkerName), !c.usersFilesBeforeTheFirstStart);
    if (!c.usersFilesBeforeTheFirstStart) writeUsersFiles();
    const auto users = fileSnapshot(documentsDir + "clipboard");
    writeToneFile(rig.dir.file("take.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 4410, 440.0);
    std::vector<std::string> own;
    for (int i = 0; i < 25; ++i) {
      testing::internal::CaptureStdout();
      appAudioCopy(rig.dir.file("take.wav"));
      const std::string out = testing::internal::GetCapturedStdout();
      const size_t at = out.find("copied to " + documentsDir + "clipboard/");
      ASSERT_NE(at, std::string::npos) << out;
      own.push_back(out.substr(at + 10, out.find('\n', at) - at - 10));
    }
    const auto after = fileSnapshot(documentsDir + "clipboard");
    for (const auto& [name, bytes] : users) {
      ASSERT_TRUE(after.count(name)) << name << " is gone";
      EXPECT_EQ(after.at(name), bytes) << name;
    }
    // In a folder of the user's own nothing is trimmed; in Tessaro's own only its own copies
    // were, to the newest 20 (the headless clock stands still, so a freed name is taken again).
    const size_t kept = c.usersFilesBeforeTheFirstStart ? own.size() : size_t(kClipboardCopiesKept);
    EXPECT_EQ(listClipboardCopies(documentsDir + "clipboard").size(), 30 + kept);
    EXPECT_TRUE(pathExists(own.back()));
    EXPECT_EQ(rig.runner->delegate().clipboard().text(), fileUriFor(own.back()));
  }
}
