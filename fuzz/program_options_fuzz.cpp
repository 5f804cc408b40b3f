// Fuzzes the command line: the input's bytes cut at NUL into arguments after the program's
// name, read as main() reads them. Every value an accepted command line sets must lie in its
// documented range, a refusal must say why, and each argument read alone by the strict number
// readers must be nothing but a number when it is accepted.
#include "shell/ProgramOptions.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// An optional "-" and one or more digits, nothing else (no space, sign "+" or other text).
bool isPlainInteger(const std::string& text)
{
    const size_t from = !text.empty() && text[0] == '-' ? 1 : 0;
    if (from == text.size())
        return false;
    for (size_t i = from; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

void checkNumbers(const std::string& text)
{
    long long n = -1;
    if (parseIntStrict(text, 16, 4096, n) && (n < 16 || n > 4096 || !isPlainInteger(text)))
        std::abort();
    if (parseIntStrict(text, 0, 0xFFFFFFFFll, n) && (n < 0 || n > 0xFFFFFFFFll || !isPlainInteger(text)))
        std::abort();
    float f = 0.0f;
    if (parseFloatStrict(text, f)) {
        // A strict reader accepts no leading blank of any kind, and only finite values it bounds.
        const unsigned char first = static_cast<unsigned char>(text[0]);
        if (!std::isfinite(f) || std::fabs(f) > 1e9f || first <= ' ')
            std::abort();
    }
}

void checkOptions(const ProgramOptions& o)
{
    if (o.frames < 0 || o.frames > 100000000)
        std::abort();
    if (!((o.widthPoints == 1024 && o.heightPoints == 768) || (o.widthPoints == 1366 && o.heightPoints == 1024)))
        std::abort();
    if (o.scale < 1 || o.scale > 2)
        std::abort();
    if (o.rateHz != 0 && (o.rateHz < 8000 || o.rateHz > 192000))
        std::abort();
    if (o.bufferFrames != 0 && (o.bufferFrames < 16 || o.bufferFrames > 4096))
        std::abort();
    if (!o.seedGiven && o.seed != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> words(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            words.emplace_back();
        else
            words.back() += char(data[i]);
    }
    if (words.size() > 64)
        return 0;
    std::vector<const char*> argv{"tessaro"};
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    argv.push_back(nullptr); // as main() gets it: argv[argc] is null

    ProgramOptions options;
    std::string error;
    switch (parseProgramOptions(int(argv.size()) - 1, argv.data(), options, error)) {
    case OptionsResult::Run:
        if (!error.empty())
            std::abort();
        checkOptions(options);
        break;
    case OptionsResult::Error:
        if (error.empty())
            std::abort();
        break;
    case OptionsResult::Help:
    case OptionsResult::Version:
        break;
    }
    for (const std::string& w : words)
        checkNumbers(w);
    return 0;
}
