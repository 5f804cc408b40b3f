// Bluetooth MIDI on Linux: devices are paired in the system's Bluetooth settings and then show
// up as ordinary MIDI ports, so the setup page's Bluetooth button only says so; closing that
// message re-reads the MIDI ports.
#pragma once

// The message shown by the Bluetooth button.
extern const char* const kBluetoothMidiText;

// Re-reads the MIDI port lists; the setup page sets it to refresh what it shows. When unset,
// the port lists are read and their sizes printed. Main thread.
extern void (*refreshMidiPortsHook)();

// Shows the message; the port refresh runs when it is closed (at once without the alert).
void showBluetoothMidiPairing();
