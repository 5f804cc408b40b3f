// The Bluetooth MIDI button: where pairing happens, then a port refresh.
#include "platform/BluetoothMidi.h"

#include "platform/MidiInput.h"
#include "platform/MidiOutput.h"
#include "platform/ServiceAlert.h"

#include <cstdio>

const char* const kBluetoothMidiText =
    "Bluetooth MIDI devices are paired\nin the system's Bluetooth settings;\n"
    "they then appear in the port lists.";

// Null until the setup page installs its refresh.
void (*refreshMidiPortsHook)() = nullptr;

namespace {
void refreshMidiPorts() {
  // An installed hook replaces the default report entirely.
  if (refreshMidiPortsHook) {
    refreshMidiPortsHook();
    return;
  }
  // A missing MIDI input or output object counts as zero ports.
  const size_t inputs = midiIn ? midiIn->portNames().size() : 0;
  const size_t outputs = midiOut ? midiOut->portNames().size() : 0;
  std::printf("Tessaro: MIDI ports refreshed: %zu in, %zu out\n", inputs, outputs);
}
}  // namespace

// The refresh is the alert's close action.
void showBluetoothMidiPairing() { showServiceAlert(kBluetoothMidiText, refreshMidiPorts); }
