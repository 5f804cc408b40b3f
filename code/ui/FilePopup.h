// FilePopup: the shared project and sample browser of the four-track. The left list holds
// the project folders under the documents' "projects" folder whose names a load opens
// (isProjectName), the right list the ".wav"
// files of the chosen project; OK loads the project ("LOAD") or hands the chosen sample to
// the platform's audio copy ("AUDIOCOPY"); DELETE removes the chosen sample, or, after the
// user confirms it in the shared prompt, the whole chosen project.
//
// Removal only ever reaches entries directly under "projects": names must be single path
// components, and a project that is a link is unlinked as itself, never followed.
#pragma once

#include <string>

#include "ui/View.h"

class Label;
class SimpleButton;
class Table;

class FilePopup : public View {
public:
    static constexpr int kPanelRect = 160;

    // frame: the whole screen. documentsRoot ends in "/".
    FilePopup(const ViewRect& frame, const std::string& documentsRoot);

    // Hides the browser (when another popup takes its place or a touch falls outside it).
    void close() override;

    // Refreshes the lists and shows the browser. The mode and the text are not used.
    // callback (when given) is what OK does as "LOAD".
    static void show(FilePopup* popup, int mode, const std::string& text, const std::string& title,
                     const std::string& okCaption, ViewCallback callback);

    void refresh();
    void listSamples();
    // What DELETE does; with no sample chosen, asks before removing the project.
    void deleteSelected();
    // OK as "AUDIOCOPY".
    void exportSample();
    // The project folder, after the user confirmed (what else of it must go first, through
    // widgetHooks.beforeProjectDelete). False when nothing was removed, with the reason in `why`
    // when given.
    bool deleteProject(const std::string& name, std::string* why = nullptr);

    std::string projectsFolder() const { return _documentsRoot + "projects"; }

    Label* _title = nullptr;
    Table* _projects = nullptr;
    Table* _samples = nullptr;
    SimpleButton* _ok = nullptr;
    SimpleButton* _close = nullptr;
    SimpleButton* _delete = nullptr;

    // The browser's program-wide state: what is chosen, and what OK does as "LOAD".
    static std::string currentProject;
    static std::string currentSample;
    static ViewCallback loadCallback;

private:
    std::string _documentsRoot;
};

// The shared browser, set by the main page's builder (null until then).
extern FilePopup* sharedFilePopup;
