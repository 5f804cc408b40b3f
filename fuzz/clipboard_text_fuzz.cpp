// Fuzzes the desktop clipboard's text as a paste reads it: any bytes as the clipboard text,
// given to audioPathFromClipboardText and chooseAudioToPaste. Every "@" in the input stands
// for a private folder that holds a few audio files (one with a space and a "%" in its name),
// a text file, a folder named like a WAV file and a documents folder with two clipboard copies,
// so the fuzzer reaches files that exist. Checks: a path taken from the text is absolute, names
// a regular file, is no longer than the text, and survives the app's own URI writer; a paste
// takes exactly that path, or else the newest copy of the documents given, or nothing.
#include "ScratchFolder.h"
#include "dsp/wavFile.h"
#include "platform/AudioClipboard.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string sandbox;

void writeWav(const std::string& path)
{
    WavOutFile out(path, 44100, 16, 1);
    const int16_t samples[64] = {0, 1000, -1000, 2000};
    out.write(samples, 64);
}

void makeSandbox()
{
    sandbox = scratchFolder("tessaro-clipboard-fuzz");
    writeWav(sandbox + "/a.wav");
    writeWav(sandbox + "/sp ace%.wav");
    FILE* text = std::fopen((sandbox + "/notes.txt").c_str(), "wb");
    if (!text)
        std::abort();
    std::fputs("not a sound\n", text);
    std::fclose(text);
    ::mkdir((sandbox + "/folder.wav").c_str(), 0700);
    ::mkdir((sandbox + "/docs").c_str(), 0700);
    ::mkdir((sandbox + "/docs/clipboard").c_str(), 0700);
    writeWav(sandbox + "/docs/clipboard/copy-20260101-120000.wav");
    writeWav(sandbox + "/docs/clipboard/copy-20260101-120000-2.wav");
    ::mkdir((sandbox + "/empty").c_str(), 0700);
}

bool isRegularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    makeSandbox();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the documents folder: one with copies, or one without.
    const bool withCopies = (data[0] & 1) == 0;
    const std::string documents = sandbox + (withCopies ? "/docs/" : "/empty/");
    std::string text;
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == '@')
            text += sandbox;
        else
            text += char(data[i]);
    }

    const std::string path = audioPathFromClipboardText(text);
    if (!path.empty()) {
        if (path[0] != '/' || path.size() > text.size() || path.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            std::abort();
        if (!isRegularFile(path))
            std::abort();
        // What the text named is what the app's own copy would put on the clipboard.
        if (audioPathFromClipboardText(fileUriFor(path)) != path)
            std::abort();
        const bool uri = text.compare(0, 7, "file://") == 0;
        std::string line = text;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!uri && line != path)
            std::abort();
    }

    const std::string chosen = chooseAudioToPaste(text, documents);
    const std::string newestCopy = clipboardFolder(documents) + "/copy-20260101-120000-2.wav";
    if (!path.empty() ? chosen != path : chosen != (withCopies ? newestCopy : std::string()))
        std::abort();
    return 0;
}
