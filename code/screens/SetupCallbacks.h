// The setup page's widget callbacks: MIDI channels and output options, bend range, audio rate
// and buffer size, background audio, scope, count-in beep, the mod strips, MIDI learn, panic,
// the manual, the port buttons and the sub-page tabs. Each is a plain ViewCallback; the
// settings callbacks end by saving the configuration. Main thread.
#pragma once

// The settings these callbacks set outside the widgets (midiChanIn, midiChanOut, scopeEnabled,
// beepEnabled) are the settings file's.
#include "patches/SetupSettings.h"

#include <string>

class View;

// The setup page's four sub-pages and their tab buttons, index k of one belonging to index k of
// the other; filled by the setup page's builder.
inline constexpr int kSetupSubPages = 4;
extern View* setupSubPages[kSetupSubPages];
extern View* setupTabButtons[kSetupSubPages];

// The rate and buffer-size tables behind "audio:samplerate" and "audio:buffersize"; an index
// outside them gives the first rate and the second size.
int sampleRateForIndex(int index);
int bufferSizeForIndex(int index);

void midiChannelInCallback(View* view, const std::string& arg);
void midiChannelOutCallback(View* view, const std::string& arg);
void sendVelocityCallback(View* view, const std::string& arg);
void sendChannelPressureCallback(View* view, const std::string& arg);
void sendPolyPressureCallback(View* view, const std::string& arg);
void bendFromPresetCallback(View* view, const std::string& arg);
void bendRangeCallback(View* view, const std::string& arg);
void backgroundAudioCallback(View* view, const std::string& arg);
void scopeCallback(View* view, const std::string& arg);
void beepCallback(View* view, const std::string& arg);
void sampleRateCallback(View* view, const std::string& arg);
void bufferSizeCallback(View* view, const std::string& arg);
void mapCcsCallback(View* view, const std::string& arg);
void setupTabCallback(View* view, const std::string& arg);
void toggleModStrips(View* view, const std::string& arg);

// Without saving.
void panicCallback(View* view, const std::string& arg);
void viewManualCallback(View* view, const std::string& arg);
void refreshPortsCallback(View* view, const std::string& arg);
void bluetoothMidiCallback(View* view, const std::string& arg);
