// Reading and writing the private wavetable cache files, with size check and atomic rename.
#include "dsp/TimbreCache.h"

#include "dsp/TimbreTable.h"

#include <cstdio>
#include <filesystem>
#include <memory>

const char* const kUncategorizedTimbres = "<uncategorized>";

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

std::string timbreCacheFileName(const std::string& category, const std::string& name)
{
    std::string out;
    if (category != kUncategorizedTimbres) {
        for (char c : category) {
            if (c == '%')
                out += "%25";
            else if (c == '_')
                out += "%5F";
            else
                out += c;
        }
    }
    out += '_';
    out += name;
    out += ".tbl";
    return out;
}

TimbreCacheStatus readTimbreCache(const std::string& path, int16_t* levels)
{
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status))
        return TimbreCacheStatus::Missing;
    if (!std::filesystem::is_regular_file(status))
        return TimbreCacheStatus::Damaged;
    FilePtr f(std::fopen(path.c_str(), "rb"));
    if (!f)
        return TimbreCacheStatus::Missing;
    if (std::fseek(f.get(), 0, SEEK_END) != 0 || std::ftell(f.get()) != kTimbreCacheBytes ||
        std::fseek(f.get(), 0, SEEK_SET) != 0)
        return TimbreCacheStatus::Damaged;
    const size_t got = std::fread(levels, sizeof(int16_t), kTimbreSlotSamples, f.get());
    if (got != size_t(kTimbreSlotSamples))
        return TimbreCacheStatus::Damaged;
    return TimbreCacheStatus::Loaded;
}

bool writeTimbreCache(const std::string& path, const int16_t* levels)
{
    const std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    const size_t put = std::fwrite(levels, sizeof(int16_t), kTimbreSlotSamples, f);
    const bool flushed = std::fflush(f) == 0;
    const bool closed = std::fclose(f) == 0;
    if (put != size_t(kTimbreSlotSamples) || !flushed || !closed ||
        std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

void discardTimbreCache(const std::string& path)
{
    std::error_code ec;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec)))
        std::filesystem::remove(path, ec);
}
