// Library messages into the app's log.
#include "platform/LibraryLog.h"

#include "platform/SystemLog.h"

#include <SDL.h>
#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <sstream>

namespace {

// ALSA's handler gets the file, line and function of the report, then printf arguments.
void alsaHandler(const char* file, int line, const char* function, int err, const char* format, ...)
{
    // The report is cut to 511 characters and a terminator; vsnprintf truncates longer text rather
    // than writing past the buffer.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // A nonzero err appends ALSA's own text for that code after the message; a null file or
    // function is logged as "?".
    if (err != 0)
        systemLog("ALSA lib %s:%d:(%s) %s: %s", file ? file : "?", line, function ? function : "?", text,
                  snd_strerror(err));
    else
        systemLog("ALSA lib %s:%d:(%s) %s", file ? file : "?", line, function ? function : "?", text);
}

// JACK's error and info functions both land here under the same "JACK: " prefix; a null text logs
// as an empty message.
void jackErrorHandler(const char* text) { systemLog("JACK: %s", text ? text : ""); }

void sdlLogHandler(void*, int category, SDL_LogPriority priority, const char* text)
{
    systemLog("SDL (category %d, priority %d): %s", category, int(priority), text ? text : "");
}

} // namespace

// Each setter replaces whatever handler the library had, so a second call only installs the same
// functions again.
void routeLibraryMessagesToLog()
{
    snd_lib_error_set_handler(&alsaHandler);
    jack_set_error_function(&jackErrorHandler);
    jack_set_info_function(&jackErrorHandler);
    SDL_LogSetOutputFunction(&sdlLogHandler, nullptr);
}

void logLibraryText(const char* source, const std::string& text)
{
    // Splits on newlines; a line made only of spaces, tabs or carriage returns is skipped, so
    // "warn\n  \n" logs the single line "<source>: warn".
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (line.find_first_not_of(" \t\r") != std::string::npos)
            systemLog("%s: %s", source, line.c_str());
}

struct StandardErrorToLog::Capture {
    std::ostringstream text;
    std::streambuf* previous = nullptr;
    const char* source = "";
};

StandardErrorToLog::StandardErrorToLog(const char* source) : _capture(std::make_unique<Capture>())
{
    _capture->source = source;
    // rdbuf hands back the buffer std::cerr had, kept so the destructor can put it back; from here
    // on every write to std::cerr fills text.
    _capture->previous = std::cerr.rdbuf(_capture->text.rdbuf());
}

StandardErrorToLog::~StandardErrorToLog()
{
    // Restored before logging, so anything written to std::cerr while logging goes to the real
    // stream and not into the buffer being read.
    std::cerr.rdbuf(_capture->previous);
    logLibraryText(_capture->source, _capture->text.str());
}
