// Where a user taps on the four-track page to record a take on track 1 or 2, turn snap over, save
// the project, load the only one there is, delete the current one and mix it down, read from the
// app launched in the test process (default screen), for scripts that drive the built program the
// same way.
#pragma once

#include "HeadlessRig.h"

#include "fourtrack/FourTrack.h"
#include "fourtrack/FourTrackMenus.h"
#include "fourtrack/Track.h"
#include "ui/AlertPopup.h"
#include "ui/Button.h"
#include "ui/FilePopup.h"
#include "ui/Popup.h"
#include "ui/Table.h"

#include <filesystem>
#include <string>

struct FourTrackRunTaps {
  Point tab, arm, arm2, record, stop, snap, options, saveItem, mixToAudioCopy, ok;
  // The project browser: "Load project", its first row, its LOAD button, its DELETE button. The
  // alert that asks before a delete has its "Delete" where `ok` is.
  Point loadItem, firstProject, loadOk, deleteProject;
  // Frames the page takes to build after its tab is chosen.
  long long buildFrames = 0;

  // False with the reason when the app cannot be launched here or the page is not as expected.
  bool read(std::string& why) {
    HeadlessRig rig;
    if (!rig.launch()) {
      why = "no headless OpenGL ES here: " + rig.error;
      return false;
    }
    HTabGroup* bar = rigTabBar();
    FourTrack* ft = mainFourTrack;
    if (!bar || !ft || !ft->snapToggle) {
      why = "the four-track page is not there";
      return false;
    }
    tab = rigTabCentre(bar, 4);
    rig.runScript(rigTouchAndRelease(tab));
    while (!ft->pageBuilt && buildFrames < 600) {
      rig.runner->runFrames(1);
      ++buildFrames;
    }
    if (!ft->pageBuilt) {
      why = "the four-track page never finished building";
      return false;
    }
    arm = windowCentre(ft->tracks[0]->armSwitch);
    arm2 = windowCentre(ft->tracks[1]->armSwitch);
    record = windowCentre(ft->buttons[kRecordButton]);
    stop = windowCentre(ft->buttons[kStopButton]);
    snap = windowCentre(ft->snapToggle);
    options = windowCentre(mainWindow->findView("4trk:options"));
    rig.runScript(rigTouchAndRelease(options));
    Popup* menu = fourTrackMenus.projectMenu;
    if (!menu->_open || menu->_items.size() < 6 || menu->_items[5] != "Mix to AudioCopy") {
      why = "the project menu is not as expected";
      return false;
    }
    const Point origin = menu->absoluteOrigin();
    loadItem = {origin.x + 90.0f, origin.y + 30.0f * 2.0f + 15.0f};
    rig.runScript(rigTouchAndRelease(loadItem));
    if (mainWindow->modalPopup() != sharedFilePopup || !sharedFilePopup->_projects) {
      why = "the project browser did not open";
      return false;
    }
    const Point rows = sharedFilePopup->_projects->absoluteOrigin();
    firstProject = {rows.x + 40.0f, rows.y + 10.0f};
    loadOk = windowCentre(sharedFilePopup->_ok);
    // LOAD with no project chosen closes the browser and loads nothing.
    rig.runScript(rigTouchAndRelease(loadOk));
    rig.runScript(rigTouchAndRelease(options));
    saveItem = {origin.x + 90.0f, origin.y + 30.0f * 3.0f + 15.0f};
    mixToAudioCopy = {origin.x + 90.0f, origin.y + 30.0f * 5.0f + 15.0f};
    rig.runScript(rigTouchAndRelease(saveItem));
    if (mainWindow->modalPopup() != sharedAlertPopup) {
      why = "the save prompt did not open";
      return false;
    }
    ok = windowCentre(sharedAlertPopup->_ok);
    // DELETE in the browser with a project chosen, and the question's "Delete": the project goes.
    rig.runScript(rigTouchAndRelease(windowCentre(sharedAlertPopup->_cancel)));
    const std::string project = documentsDir + "projects/Old";
    std::filesystem::create_directories(project);
    rig.runScript(rigTouchAndRelease(options));
    rig.runScript(rigTouchAndRelease(loadItem));
    if (mainWindow->modalPopup() != sharedFilePopup || FilePopup::currentProject != "Old") {
      why = "the project browser did not offer the project";
      return false;
    }
    deleteProject = windowCentre(sharedFilePopup->_delete);
    rig.runScript(rigTouchAndRelease(deleteProject));
    if (mainWindow->modalPopup() != sharedAlertPopup || windowCentre(sharedAlertPopup->_ok).x != ok.x ||
        windowCentre(sharedAlertPopup->_ok).y != ok.y) {
      why = "the browser's DELETE did not ask with its button where OK is";
      return false;
    }
    rig.runScript(rigTouchAndRelease(ok));
    if (std::filesystem::exists(project)) {
      why = "the browser's DELETE did not delete the project";
      return false;
    }
    return true;
  }

  // Script lines: the page chosen and built.
  std::string pageLines(RigTaps& taps) const {
    return "frames 2\n" + taps.tap(tab) + "frames " + std::to_string(buildFrames + 10) + "\n";
  }
  // Script lines: the page chosen and built, track 1 (or `armed`) armed, Record, the count-in
  // (four beats, two seconds), one held note (a hex MIDI note number), Stop.
  std::string takeLines(RigTaps& taps, const std::string& note) const { return takeLines(taps, note, arm); }
  std::string takeLines(RigTaps& taps, const std::string& note, Point armed) const {
    return takeLines(taps, note, armed, 90, 20);
  }
  // The same with the note held `held` frames and `after` more before Stop: a run that looks at
  // the take's files, not at its sound, holds it briefly.
  std::string takeLines(RigTaps& taps, const std::string& note, Point armed, int held, int after) const {
    std::string s = pageLines(taps);
    s += taps.tap(armed) + taps.tap(record) + "frames 130\n";
    s += "midi 90 " + note + " 70\nframes " + std::to_string(held) + "\nmidi 80 " + note + " 00\nframes " +
         std::to_string(after) + "\n";
    return s + taps.tap(stop) + "frames 5\n";
  }
  // Script lines: "Save project as", the name typed over "Untitled", OK.
  std::string saveLines(RigTaps& taps, const std::string& name) const {
    std::string s = taps.tap(options) + taps.tap(saveItem);
    for (int i = 0; i < 8; ++i) s += "backspace\n";
    return s + "text " + name + "\nframes 2\n" + taps.tap(ok) + "frames 2\n";
  }
  // Script lines: "Load project", the first project in the browser chosen, LOAD.
  std::string loadLines(RigTaps& taps) const {
    return taps.tap(options) + taps.tap(loadItem) + "frames 2\n" + taps.tap(firstProject) + taps.tap(loadOk) +
           "frames 2\n";
  }
  // Script lines: the project browser opened (the current project chosen in it), DELETE, and
  // "Delete" where the question asks.
  std::string deleteLines(RigTaps& taps) const {
    return taps.tap(options) + taps.tap(loadItem) + "frames 2\n" + taps.tap(deleteProject) + "frames 2\n" +
           taps.tap(ok) + "frames 2\n";
  }
  // Script lines: "Mix to AudioCopy", and time for the render and the copy.
  std::string mixLines(RigTaps& taps) const { return taps.tap(options) + taps.tap(mixToAudioCopy) + "frames 60\n"; }
};
