// What the four-track asks of the app and the shell: the upload page, the audio clipboard, the
// sharing export and the media picker. The app installs them (installAppHooks, AppHooks.h)
// before the page is used; a hook left null does nothing. Main thread.
#pragma once

#include <string>

struct FourTrackHooks {
    void (*showUpload)() = nullptr;
    // Offers the file at `path` to the audio clipboard.
    void (*audioCopy)(const std::string& path) = nullptr;
    // Hands a finished file to the sharing app under `name`.
    void (*audioShareExport)(const std::string& path, const std::string& name) = nullptr;
    // A track's Import: the shell's file picker; its choice comes back as an import.
    void (*showMediaPicker)() = nullptr;
    // A track's Paste from the audio clipboard (FourTrack::pasteTargetTrack is the target).
    void (*audioPasteToFourTrack)() = nullptr;
};

extern FourTrackHooks fourTrackHooks;
