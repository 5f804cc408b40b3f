// PCM WAV reader and writer. The reader bounds every read by the data chunk and by the
// file's real size, whatever the header claims; the writer's header counts only the sample
// bytes the file really took.
#include "dsp/wavFile.h"

#include "util/PlainFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector> // byte-swapping on big-endian hosts only

namespace {

// Assembles the four bytes least significant first; the top byte is widened to uint32_t before its
// shift by 24, so a byte of 0x80 or more cannot land in an int's sign bit. For example, bytes 10
// 00 00 00 give 16.
uint32_t readLE32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t readLE16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Stores v least significant byte first, the inverse of readLE32: 36 becomes the bytes 0x24, 0, 0,
// 0.
void writeLE32(unsigned char* p, uint32_t v) { p[0] = v & 0xFF; p[1] = (v >> 8) & 0xFF; p[2] = (v >> 16) & 0xFF; p[3] = (v >> 24) & 0xFF; }
void writeLE16(unsigned char* p, uint16_t v) { p[0] = v & 0xFF; p[1] = (v >> 8) & 0xFF; }

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

struct CorruptFile {};

// True only when every one of size bytes arrived; end of file and a read error both give false.
bool readExact(FILE* file, void* buffer, size_t size) { return std::fread(buffer, 1, size, file) == size; }

// Skips size bytes forward; false when that passes the end of the file.
bool skipBytes(FILE* file, uint64_t size, long fileSize)
{
    // A failing ftell (-1), or a skip that would pass fileSize, returns false before any seek.
    // From position 20 in a 100-byte file, a skip of 80 lands exactly at the end and is allowed; a
    // skip of 81 is refused.
    const long here = std::ftell(file);
    if (here < 0 || static_cast<uint64_t>(here) + size > static_cast<uint64_t>(fileSize))
        return false;
    return std::fseek(file, static_cast<long>(here + static_cast<long>(size)), SEEK_SET) == 0;
}

// Writes count bytes at offset `at`, going on after short writes; false at the first
// failure. *written (when given) gets the bytes the file took.
bool writeAll(int fd, const unsigned char* bytes, size_t count, int64_t at, size_t* written = nullptr)
{
    // done counts the bytes taken so far; each pwrite resumes at at + done, so a short write goes
    // on where it stopped without moving the descriptor's own offset.
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pwrite(fd, bytes + done, count - done, static_cast<off_t>(at + int64_t(done)));
        // Interrupted before writing anything: the same range is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        // Any other error, or zero bytes taken, ends the loop; errno is left for the caller's
        // noteError.
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;  // a write that takes nothing and names no error: no room
            break;
        }
        done += size_t(n);
    }
    // Partial progress is reported even on failure, so that writeToFile can count the bytes that
    // did reach the file.
    if (written)
        *written = done;
    return done == count;
}

bool isHostLittleEndian()
{
    // Reads the first byte in memory of the value 1: it is 1 on little-endian hosts and 0 on
    // big-endian ones.
    const uint16_t probe = 1;
    unsigned char first;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

} // namespace

WavReadFile::WavReadFile(const std::string& path)
{
    // Through openPlainFile: a FIFO named like a sound would block a plain open for ever.
    PlainFileStatus status = PlainFileStatus::Failed;
    std::string reason;
    // Only a NotPlain status gets its own message (the reason openPlainFile gave); every other
    // failure gets the generic message below.
    const int fd = openPlainFile(path, &status, &reason);
    if (fd < 0 && status == PlainFileStatus::NotPlain)
        throw std::runtime_error(reason);
    // On success fdopen takes over fd; when it fails the descriptor is still open and is closed
    // below.
    _file = fd < 0 ? nullptr : ::fdopen(fd, "rb");
    if (!_file) {
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error("Error : Unable to open file " + quoted(path) + " for reading.");
    }
    // A destructor does not run for an object whose constructor throws, so the stream is closed
    // here before the exception goes on.
    try {
        readHeader(path);
    } catch (...) {
        std::fclose(_file);
        _file = nullptr;
        throw;
    }
}

WavReadFile::~WavReadFile()
{
    if (_file)
        std::fclose(_file);
}

void WavReadFile::readHeader(const std::string& path)
{
    const std::string corrupt = "File " + quoted(path) + " is corrupt or not a WAV file";
    struct stat info{};
    // The size on disk bounds every skip and the data size, whatever lengths the header claims.
    if (fstat(fileno(_file), &info) != 0)
        throw std::runtime_error(corrupt);
    const long fileSize = static_cast<long>(info.st_size);

    // Twelve bytes: "RIFF", the RIFF size (kept but never checked) and "WAVE".
    unsigned char riff[12];
    if (!readExact(_file, riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        throw std::runtime_error(corrupt);
    std::memcpy(_riffId, riff, 4);
    _riffSize = readLE32(riff + 4);
    std::memcpy(_waveId, riff + 8, 4);

    bool haveFormat = false;
    // Walks the chunks in file order until "data"; each chunk starts with a 4-byte id and a 4-byte
    // little-endian length.
    for (;;) {
        unsigned char id[4];
        if (!readExact(_file, id, 4))
            throw std::runtime_error(corrupt);
        // Id bytes must lie in 0x20..0x7A; a zero byte ends the check, so an id padded with zeros
        // passes.
        for (unsigned char c : id) {
            if (c == 0)
                break;
            if (c < 0x20 || c > 0x7A)
                throw std::runtime_error(corrupt);
        }
        unsigned char lengthBytes[4];
        if (!readExact(_file, lengthBytes, 4))
            throw std::runtime_error(corrupt);
        const uint32_t length = readLE32(lengthBytes);

        if (std::memcmp(id, "fmt ", 4) == 0) {
            // Zero-filled, so a fmt chunk shorter than 16 bytes leaves the missing fields at 0,
            // and the format checks after the loop then reject the file.
            unsigned char format[16]{};
            const uint32_t take = std::min<uint32_t>(length, 16);
            if (!readExact(_file, format, take))
                throw std::runtime_error(corrupt);
            // Extension bytes beyond the 16 standard ones are skipped.
            if (length > 16 && !skipBytes(_file, uint64_t(length) - 16, fileSize))
                throw std::runtime_error(corrupt);
            std::memcpy(_formatId, id, 4);
            _formatLength = length;
            _formatTag = readLE16(format);
            _channels = readLE16(format + 2);
            _sampleRate = readLE32(format + 4);
            _byteRate = readLE32(format + 8);
            _blockAlign = readLE16(format + 12);
            _bitsPerSample = readLE16(format + 14);
            haveFormat = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            // A data chunk before any fmt chunk has no known sample layout and is rejected.
            if (!haveFormat)
                throw std::runtime_error(corrupt);
            std::memcpy(_dataId, id, 4);
            _dataOffset = std::ftell(_file);
            // The data can never extend past the end of the file.
            const long available = std::max(0L, fileSize - _dataOffset);
            // A header claiming 1,000,000 bytes when only 5,000 follow the data offset gives a
            // _dataSize of 5,000. The loop stops here, so chunks after the data are never read.
            _dataSize = static_cast<uint32_t>(std::min<uint64_t>(length, static_cast<uint64_t>(available)));
            break;
        } else {
            // Chunk bodies are padded to an even length: a 7-byte chunk takes 8 bytes.
            if (!skipBytes(_file, uint64_t(length) + (length & 1u), fileSize))
                throw std::runtime_error(corrupt);
        }
    }

    // Only PCM (format tag 1) at 8 or 16 bits is accepted.
    if (_formatTag != 1 || (_bitsPerSample != 8 && _bitsPerSample != 16))
        throw std::runtime_error("File " + quoted(path) + " uses unsupported encoding.");
    // A block align of 0 (or one that disagrees with the sample size) cannot be read.
    if (_channels == 0 || _blockAlign == 0 || _blockAlign != _channels * (_bitsPerSample / 8))
        throw std::runtime_error(corrupt);
}

// Whole frames only: 1001 data bytes of 16-bit stereo (block align 4) give 250 frames.
int WavReadFile::frameCount() const { return _blockAlign == 0 ? 0 : static_cast<int>(_dataSize / _blockAlign); }

int WavReadFile::read(int16_t* buffer, int count, int start)
{
    if (count <= 0)
        return 0;
    if (_bitsPerSample == 8) {
        // The 8-bit path bounds the read by _bytesRead rather than by the stream position, and
        // does not use start.
        const int left = static_cast<int>(_dataSize) - _bytesRead;
        const int want = std::max(0, std::min(count, left));
        unsigned char bytes[1024];
        int done = 0;
        while (done < want) {
            const int n = std::min(want - done, 1024);
            const int got = static_cast<int>(std::fread(bytes, 1, static_cast<size_t>(n), _file));
            for (int i = 0; i < got; ++i)
                buffer[done + i] = static_cast<int16_t>((bytes[i] - 128) * 256);
            done += got;
            if (got < n)
                break;
        }
        _bytesRead += done;
        return done;
    }

    if (start >= 0) {
        // start counts 16-bit samples, so the byte offset is twice it; an offset exactly at the
        // data's end is allowed and reads nothing.
        const uint64_t offset = 2ull * static_cast<uint64_t>(start);
        if (offset > _dataSize)
            return 0;
        std::fseek(_file, _dataOffset + static_cast<long>(offset), SEEK_SET);
    }
    const long position = std::ftell(_file);
    const long dataEnd = _dataOffset + static_cast<long>(_dataSize);
    // The bytes left are measured from the stream's real position, so a read after a seek still
    // stops at the data's end. With 10 bytes left and count 8, want is 5.
    const long leftBytes = position < 0 ? 0 : std::max(0L, dataEnd - position);
    const int want = static_cast<int>(std::min<long>(count, leftBytes / 2));
    const int got = static_cast<int>(std::fread(buffer, 2, static_cast<size_t>(want), _file));
    // The file's samples are little-endian; on a big-endian host the bytes of each sample are
    // swapped in place.
    if (!isHostLittleEndian()) {
        for (int i = 0; i < got; ++i) {
            const auto v = static_cast<uint16_t>(buffer[i]);
            buffer[i] = static_cast<int16_t>((v >> 8) | (v << 8));
        }
    }
    _bytesRead += got * 2;
    return got;
}

int WavReadFile::readFloats(float* buffer, int count)
{
    int done = 0;
    int16_t chunk[1024];
    while (done < count) {
        // At most 1024 samples per pass; a return of 0 (the end of the data) ends the loop, so
        // done can be less than count.
        const int got = read(chunk, std::min(count - done, 1024));
        if (got <= 0)
            break;
        for (int i = 0; i < got; ++i)
            buffer[done + i] = chunk[i] / 32768.0f;
        done += got;
    }
    return done;
}

WavOutFile::WavOutFile(const std::string& path, int sampleRate, int bitsPerSample, int channels)
    : _buffer(new unsigned char[kBufferBytes]), _bitsPerSample(bitsPerSample)
{
    // O_TRUNC drops any earlier content; the mode 0666 is further narrowed by the process umask.
    _fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (_fd < 0) {
        const int code = errno;
        throw WavWriteError("Error : Unable to open file " + quoted(path) + " for writing.", code);
    }
    // For 16-bit stereo this is 16 x 2 / 8 = 4 bytes per frame. _blockAlign is kept at 1 or more,
    // so markFailed's modulo never divides by zero.
    const auto blockAlign = static_cast<uint16_t>(bitsPerSample * channels / 8);
    _blockAlign = std::max<int>(1, blockAlign);
    std::memcpy(_header, "RIFF", 4);
    // The two size fields start at 0; close() rewrites them with the real counts.
    writeLE32(_header + 4, 0);
    std::memcpy(_header + 8, "WAVE", 4);
    std::memcpy(_header + 12, "fmt ", 4);
    writeLE32(_header + 16, 16);
    writeLE16(_header + 20, 1);
    writeLE16(_header + 22, static_cast<uint16_t>(channels));
    writeLE32(_header + 24, static_cast<uint32_t>(sampleRate));
    // The byte rate is the sample rate times the block align: 44100 x 4 = 176400.
    writeLE32(_header + 28, static_cast<uint32_t>(sampleRate) * blockAlign);
    writeLE16(_header + 32, blockAlign);
    writeLE16(_header + 34, static_cast<uint16_t>(bitsPerSample));
    std::memcpy(_header + 36, "data", 4);
    writeLE32(_header + 40, 0);
    // The header goes to the file at once: a file that cannot hold even that is no WAV file.
    if (!writeAll(_fd, _header, sizeof _header, 0)) {
        const int code = errno;
        ::close(_fd);
        _fd = -1;
        ::unlink(path.c_str());
        throw WavWriteError("Error while writing to a wav file.", code);
    }
}

WavOutFile::~WavOutFile()
{
    try {
        close();
    } catch (const std::exception&) {
        // Reported only to a caller of close().
    }
}

void WavOutFile::close()
{
    if (_fd < 0)
        return;
    // After a failure markFailed has already emptied the buffer, so nothing more is written, yet
    // the header below is still rewritten to count the bytes the file holds.
    bool ok = !_failed && flushBuffer();
    // The RIFF size counts everything after its own field: 36 header bytes plus the data, so 1000
    // data bytes give 1036.
    writeLE32(_header + 4, static_cast<uint32_t>(_bytesInFile) + 36);
    writeLE32(_header + 40, static_cast<uint32_t>(_bytesInFile));
    if (!writeAll(_fd, _header, sizeof _header, 0)) {
        noteError(errno);
        ok = false;
    }
    // The descriptor is closed even when an earlier step failed; the first error code noted is the
    // one thrown.
    if (::close(_fd) != 0) {
        noteError(errno);
        ok = false;
    }
    _fd = -1;
    if (!ok)
        throw WavWriteError("Error while writing to a wav file.", _errorCode);
}

bool WavOutFile::writeToFile(const unsigned char* bytes, size_t count)
{
    // Sample bytes begin after the 44-byte header; each positioned write lands just after the
    // bytes already counted, which keeps the samples in order.
    const int64_t at = 44 + _bytesInFile;
    size_t done = 0;
    const bool ok = writeAll(_fd, bytes, count, at, &done);
    if (!ok)
        noteError(errno);
    // Counted even after a short write, so _bytesInFile matches the disk, and markFailed can then
    // trim it to whole frames.
    _bytesInFile += int64_t(done);
    return ok;
}

std::string wavWriteReason(const std::exception& e)
{
    const auto* write = dynamic_cast<const WavWriteError*>(&e);
    return write && write->code() != 0 ? std::string(std::strerror(write->code())) : std::string(e.what());
}

void WavOutFile::noteError(int code)
{
    // Only the first code is kept, so later failures (the header rewrite or the close) do not
    // replace it; a code of 0 becomes EIO, so the error always names a reason.
    if (_errorCode == 0)
        _errorCode = code != 0 ? code : EIO;
}

bool WavOutFile::flushBuffer()
{
    const size_t n = _buffered;
    // Cleared before the write, so a failed flush never sends the same bytes again.
    _buffered = 0;
    return n == 0 || writeToFile(_buffer.get(), n);
}

void WavOutFile::markFailed()
{
    _failed = true;
    _buffered = 0;
    // Whole frames only: a frame cut in two would shift every channel after it.
    const int64_t whole = _bytesInFile - _bytesInFile % _blockAlign;
    if (whole != _bytesInFile && ::ftruncate(_fd, static_cast<off_t>(44 + whole)) == 0)
        _bytesInFile = whole;
}

bool WavOutFile::append(const unsigned char* bytes, size_t count)
{
    if (_failed || _fd < 0)
        return false;
    while (count > 0) {
        // A piece of 16384 bytes or more bypasses the buffer only while the buffer is empty, which
        // keeps the bytes in order.
        if (_buffered == 0 && count >= kBufferBytes) {
            // A large piece goes straight to the file.
            if (!writeToFile(bytes, count)) {
                markFailed();
                return false;
            }
            return true;
        }
        // Takes as much as fits; a full buffer is flushed and the loop goes on with the rest.
        const size_t n = std::min(count, kBufferBytes - _buffered);
        std::memcpy(_buffer.get() + _buffered, bytes, n);
        _buffered += n;
        bytes += n;
        count -= n;
        if (_buffered == kBufferBytes && !flushBuffer()) {
            markFailed();
            return false;
        }
    }
    return true;
}

void WavOutFile::write(const int16_t* samples, int count)
{
    if (count <= 0)
        return;
    if (_bitsPerSample == 8) {
        char bytes[1024];
        for (int done = 0; done < count;) {
            const int n = std::min(count - done, 1024);
            for (int i = 0; i < n; ++i)
                bytes[i] = static_cast<char>((samples[done + i] >> 8) + 128);
            writeBytes(bytes, n);
            done += n;
        }
        return;
    }
    bool ok;
    if (isHostLittleEndian()) {
        ok = append(reinterpret_cast<const unsigned char*>(samples), 2 * static_cast<size_t>(count));
    } else {
        // The swap works on a copy, so the caller's samples stay as they were.
        std::vector<int16_t> swapped(samples, samples + count);
        for (auto& s : swapped) {
            const auto v = static_cast<uint16_t>(s);
            s = static_cast<int16_t>((v >> 8) | (v << 8));
        }
        ok = append(reinterpret_cast<const unsigned char*>(swapped.data()), 2 * swapped.size());
    }
    if (!ok)
        throw WavWriteError("Error while writing to a wav file.", _errorCode);
}

void WavOutFile::writeBytes(const char* bytes, int count)
{
    if (_bitsPerSample != 8)
        throw std::runtime_error("Error: WavOutFile::write(const char*, int) accepts only 8bit samples.");
    if (count <= 0)
        return;
    if (!append(reinterpret_cast<const unsigned char*>(bytes), static_cast<size_t>(count)))
        throw WavWriteError("Error while writing to a wav file.", _errorCode);
}

void WavOutFile::writeFloats(const float* samples, int count)
{
    int16_t chunk[1024];
    for (int done = 0; done < count;) {
        const int n = std::min(count - done, 1024);
        for (int i = 0; i < n; ++i) {
            // 0.5 becomes 16384, while 1.0 becomes 32768 and is clamped to 32767.
            const float scaled = samples[done + i] * 32768.0f;
            // NaN maps to 0; out-of-range values clamp.
            const float clamped = scaled >= 32767.0f ? 32767.0f : (scaled <= -32768.0f ? -32768.0f : (scaled == scaled ? scaled : 0.0f));
            // The conversion truncates toward zero: 100.9 becomes 100 and -100.9 becomes -100.
            chunk[i] = static_cast<int16_t>(clamped);
        }
        write(chunk, n);
        done += n;
    }
}

void WavOutFile::writeRaw(const int16_t* samples, int count)
{
    if (count <= 0)
        return;
    // A failure is kept (failed()) and reported by close().
    append(reinterpret_cast<const unsigned char*>(samples), 2 * static_cast<size_t>(count));
}
