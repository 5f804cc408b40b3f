// What the pages' callbacks ask of the app and the shell: the RECORD module and the switches the
// host triggers also reach, preset stepping, background audio, the audio restart, the manual,
// Bluetooth MIDI pairing and the version text. The app installs them (installAppHooks,
// AppHooks.h) before the pages are built; a hook left null does nothing (the version text is
// then empty). Main thread.
#pragma once

#include <string>

struct PageHooks {
    // The RECORD module.
    void (*recorderTogglePlay)() = nullptr;
    void (*recorderToggleRecord)() = nullptr;
    void (*setRecorderOverdub)(bool on) = nullptr;
    void (*recorderClear)() = nullptr;
    // Writes the loop to the audio clipboard file and offers it there; nothing with no loop.
    void (*exportRecorderLoop)() = nullptr;
    // The audio clipboard's paste screen for the phrase recorder.
    void (*audioPasteToRecorder)() = nullptr;
    // "scl:hold", "scl:lock", "<<" and ">>".
    void (*setHold)(bool on) = nullptr;
    void (*setScaleLock)(bool on) = nullptr;
    void (*previousPreset)() = nullptr;
    void (*nextPreset)() = nullptr;
    // The setup page.
    void (*setBackgroundAudio)(bool on) = nullptr;
    // Restarts audio at the preferred rate and buffer size; nothing before start-up is done (the
    // settings file setting the lists).
    void (*resetAudio)() = nullptr;
    void (*openManual)() = nullptr;
    void (*configureBluetoothMidi)() = nullptr;
    // "Version: " and the program's version.
    std::string (*versionText)() = nullptr;
};

extern PageHooks pageHooks;
