// The audio and MIDI libraries' own messages ("ALSA lib ...", JACK's client messages, SDL's log,
// RtMidi's warnings) go to the app's log (systemLog) instead of standard error, so a user sees
// the app's own one-line reports and whoever debugs still finds the library's text in the log.
#pragma once

#include <memory>
#include <string>

// Installs ALSA's, JACK's and SDL's error and log handlers. Main thread, before the libraries
// are first used; idempotent. The handlers themselves may be called from any thread.
void routeLibraryMessagesToLog();

// While one exists, text written to std::cerr (RtMidi prints there while its clients are being
// made, before an error callback can be given) is collected; the destructor restores std::cerr
// and writes each collected line to the log prefixed with `source`. Main thread; nothing else
// may write to std::cerr meanwhile.
class StandardErrorToLog {
public:
    explicit StandardErrorToLog(const char* source);
    ~StandardErrorToLog();
    StandardErrorToLog(const StandardErrorToLog&) = delete;
    StandardErrorToLog& operator=(const StandardErrorToLog&) = delete;

private:
    struct Capture;
    std::unique_ptr<Capture> _capture;
};

// Writes each non-empty line of text to the log as "<source>: <line>". Any thread.
void logLibraryText(const char* source, const std::string& text);
