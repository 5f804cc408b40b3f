// Fuzzes the song import: any byte string as a sound file, opened by libsndfile through its
// virtual input and converted to stereo at 44.1 kHz, with the output counted but not kept.
#include "platform/SongImport.h"

#include <sndfile.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

struct Memory {
  const uint8_t* data;
  sf_count_t size;
  sf_count_t pos;
};

sf_count_t length(void* user) { return static_cast<Memory*>(user)->size; }

sf_count_t seek(sf_count_t offset, int whence, void* user) {
  Memory* m = static_cast<Memory*>(user);
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : m->size;
  sf_count_t to = base + offset;
  if (to < 0 || to > m->size) return -1;
  m->pos = to;
  return to;
}

sf_count_t read(void* out, sf_count_t count, void* user) {
  Memory* m = static_cast<Memory*>(user);
  sf_count_t n = count < m->size - m->pos ? count : m->size - m->pos;
  if (n <= 0) return 0;
  std::memcpy(out, m->data + m->pos, size_t(n));
  m->pos += n;
  return n;
}

sf_count_t write(const void*, sf_count_t, void*) { return 0; }
sf_count_t tell(void* user) { return static_cast<Memory*>(user)->pos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Memory memory{data, sf_count_t(size), 0};
  SF_VIRTUAL_IO io{length, seek, read, write, tell};
  SF_INFO info{};
  SNDFILE* in = sf_open_virtual(&io, SFM_READ, &info, &memory);
  if (!in) return 0;
  // Bounded work per input: a header may claim billions of frames.
  if (info.frames > (int64_t(1) << 22)) {
    sf_close(in);
    return 0;
  }
  long long frames = 0;
  std::string reason;
  transcodeOpenFile(
      in, info, 44100, [](const std::string& text) { (void)text; },
      [&](const float* stereo, int n, std::string&) {
        (void)stereo;
        frames += n;
        return frames < (1 << 24);
      },
      reason);
  sf_close(in);
  return 0;
}
