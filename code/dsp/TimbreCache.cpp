// Reading and writing the private wavetable cache files, with size check and atomic rename.
#include "dsp/TimbreCache.h"

#include "dsp/TimbreTable.h"
#include "util/AtomicWrite.h"

#include <cerrno>
#include <unistd.h>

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
    // A temporary of its own, held under the atomic writer's lock until it is renamed: another
    // instance sharing the caches folder may convert the same timbre at the same moment, and
    // its start-up clean-up leaves a live temporary alone.
    std::string temp = atomicTemporaryTemplate(path);
    const int fd = createLockedTemporary(temp);
    if (fd < 0)
        return false;
    const char* bytes = reinterpret_cast<const char*>(levels);
    const size_t total = size_t(kTimbreCacheBytes);
    size_t done = 0;
    while (done < total) {
        const ssize_t n = ::write(fd, bytes + done, total - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    const bool written = done == total && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!written)
        ::unlink(temp.c_str());
    ::close(fd);
    return written;
}

void discardTimbreCache(const std::string& path)
{
    std::error_code ec;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec)))
        std::filesystem::remove(path, ec);
}
