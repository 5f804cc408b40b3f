// Song import: libsndfile decode, libsamplerate resample, 16-bit stereo WAV out, on a worker.
#include "platform/SongImport.h"

#include "dsp/EngineRates.h"
#include "dsp/wavFile.h"
#include "util/AtomicWrite.h"
#include "util/PlainFile.h"

#include <samplerate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

struct SrcDeleter {
  void operator()(SRC_STATE* s) const { src_delete(s); }
};

// Output frames for `frames` source frames, rounded up.
int64_t outputFramesFor(int64_t frames, int sourceRate, int targetRate) {
  return (frames * int64_t(targetRate) + sourceRate - 1) / sourceRate;
}

}  // namespace

bool transcodeOpenFile(SNDFILE* in, const SF_INFO& info, int targetRate,
                       const ImportStatusSink& status, const ImportFrameSink& sink,
                       std::string& reason) {
  if (info.samplerate <= 0 || info.samplerate > kImportMaxSourceRate) {
    reason = "unsupported sample rate " + std::to_string(info.samplerate) + " Hz";
    return false;
  }
  if (info.channels <= 0) {
    reason = "the file has no channels";
    return false;
  }
  if (targetRate <= 0) {
    reason = "no engine rate";
    return false;
  }
  const double ratio = double(targetRate) / double(info.samplerate);
  const bool resample = info.samplerate != targetRate;
  if (resample && !src_is_valid_ratio(ratio)) {
    reason = "cannot convert " + std::to_string(info.samplerate) + " Hz to " +
             std::to_string(targetRate) + " Hz";
    return false;
  }
  const int64_t totalFrames = info.frames > 0 ? int64_t(info.frames) : 0;
  // Refused before anything is written: an output that a WAV header cannot describe.
  const int64_t maxOutputFrames = kImportMaxDataBytes / 4;
  if (totalFrames > maxOutputFrames ||
      outputFramesFor(totalFrames, info.samplerate, targetRate) > maxOutputFrames) {
    reason = "the converted sound would be larger than a WAV file can hold";
    return false;
  }

  std::unique_ptr<SRC_STATE, SrcDeleter> converter;
  if (resample) {
    int error = 0;
    converter.reset(src_new(SRC_SINC_MEDIUM_QUALITY, 2, &error));
    if (!converter) {
      reason = std::string("resampler: ") + src_strerror(error);
      return false;
    }
  }

  const int channels = info.channels;
  std::vector<float> readBuffer(size_t(kImportChunkFrames) * size_t(channels));
  std::vector<float> stereo(size_t(kImportChunkFrames) * 2);
  // Room for one chunk's output plus what the resampler holds back.
  const size_t outCapacity = size_t(std::ceil(kImportChunkFrames * ratio)) + 4096;
  std::vector<float> converted(resample ? outCapacity * 2 : 0);
  int64_t framesRead = 0;
  int64_t framesWritten = 0;

  auto emit = [&](const float* frames, int64_t count) {
    if (count <= 0) return true;
    framesWritten += count;
    if (framesWritten > maxOutputFrames) {
      reason = "the converted sound would be larger than a WAV file can hold";
      return false;
    }
    return sink(frames, int(count), reason);
  };

  for (;;) {
    if (status) {
      // Below 100 until "done": the share of the source read before this chunk.
      int64_t percent = totalFrames > 0 ? framesRead * 100 / totalFrames : 0;
      if (percent > 99) percent = 99;
      status("transcoding file: " + std::to_string(percent) + "%");
    }
    const sf_count_t got = sf_readf_float(in, readBuffer.data(), kImportChunkFrames);
    if (got < 0 || sf_error(in) != SF_ERR_NO_ERROR) {
      reason = std::string("read error: ") + sf_strerror(in);
      return false;
    }
    framesRead += got;
    const bool last = got == 0;
    for (sf_count_t f = 0; f < got; ++f) {
      const float* frame = &readBuffer[size_t(f) * size_t(channels)];
      stereo[size_t(f) * 2] = frame[0];
      stereo[size_t(f) * 2 + 1] = channels > 1 ? frame[1] : frame[0];
    }
    if (!resample) {
      if (!emit(stereo.data(), got)) return false;
    } else {
      SRC_DATA data{};
      data.data_in = stereo.data();
      data.input_frames = long(got);
      data.src_ratio = ratio;
      data.end_of_input = last ? 1 : 0;
      // The resampler may hand out its output in several pieces, the flush at the end above all.
      do {
        data.data_out = converted.data();
        data.output_frames = long(outCapacity);
        const int error = src_process(converter.get(), &data);
        if (error != 0) {
          reason = std::string("resampler: ") + src_strerror(error);
          return false;
        }
        if (!emit(converted.data(), data.output_frames_gen)) return false;
        if (data.input_frames_used == 0 && data.output_frames_gen == 0) break;
        data.data_in += data.input_frames_used * 2;
        data.input_frames -= data.input_frames_used;
      } while (data.input_frames > 0 || (last && data.output_frames_gen > 0));
    }
    if (last) return true;
  }
}

bool transcodeToWav(const std::string& source, const std::string& target, int targetRate,
                    const ImportStatusSink& status, std::string& reason) {
  // Only a regular file: a pipe or a device could block the worker for good.
  struct stat st {};
  if (::stat(source.c_str(), &st) != 0) {
    reason = "the file cannot be found";
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    reason = "not a regular file";
    return false;
  }
  SF_INFO info{};
  std::string openError;
  // Non-blocking and plain files only (the name may have changed since the check above);
  // sndfile closes the descriptor with the file.
  const int fd = openPlainFile(source, nullptr, &openError);
  SNDFILE* in = fd < 0 ? nullptr : sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
  if (!in) {
    reason = fd < 0 ? openError : std::string("cannot open: ") + sf_strerror(nullptr);
    return false;
  }
  // A temporary of the atomic writer's pattern, locked until it is renamed: an import killed
  // midway leaves a file the next start removes, and never one another run could be writing.
  std::string temporary = atomicTemporaryTemplate(target);
  const int lock = createLockedTemporary(temporary);
  if (lock < 0) {
    reason = "cannot write beside " + target + ": " + std::strerror(errno);
    sf_close(in);
    return false;
  }
  bool ok = false;
  try {
    WavOutFile out(temporary, targetRate, 16, 2);
    ok = transcodeOpenFile(in, info, targetRate, status,
                           [&out](const float* stereo, int frames, std::string&) {
                             out.writeFloats(stereo, frames * 2);
                             return true;
                           },
                           reason);
    if (ok) out.close();  // the last samples reach the file here, or the import fails
  } catch (const std::exception& e) {
    reason = e.what();
    ok = false;
  }
  sf_close(in);
  if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) {
    reason = "cannot write " + target;
    ok = false;
  }
  if (!ok) ::unlink(temporary.c_str());
  ::close(lock);
  return ok;
}

// ---- SongImport ----------------------------------------------------------------------------

SongImport::~SongImport() { join(); }

void SongImport::join() {
  if (_worker.joinable()) _worker.join();
}

bool SongImport::start(const std::string& source, const std::string& target, int targetRate,
                       ImportPurpose purpose) {
  if (_running.load()) return false;
  join();
  _running.store(true);
  post({ImportEvent::Status, purpose, "importing file from music library", source});
  const Transcoder transcode = _transcode ? _transcode : Transcoder(transcodeToWav);
  _worker = std::thread([this, source, target, targetRate, purpose, transcode] {
    post({ImportEvent::Status, purpose, "import complete", source});
    std::string reason;
    const bool ok = transcode(
        source, target, targetRate,
        [&](const std::string& text) { post({ImportEvent::Status, purpose, text, source}); },
        reason);
    std::lock_guard<std::mutex> lock(_mutex);
    _queue.push_back(ok ? ImportEvent{ImportEvent::Done, purpose, target, source}
                        : ImportEvent{ImportEvent::Failed, purpose, reason, source});
    _running.store(false);
    _idle.notify_all();
  });
  return true;
}

void SongImport::waitUntilIdle() {
  {
    std::unique_lock<std::mutex> lock(_mutex);
    _idle.wait(lock, [this] { return !_running.load(); });
  }
  join();
}

void SongImport::post(ImportEvent event) {
  std::lock_guard<std::mutex> lock(_mutex);
  _queue.push_back(std::move(event));
}

void SongImport::drain(const std::function<void(const ImportEvent&)>& handle) {
  // Called every frame: with nothing posted it builds nothing (an empty deque allocates).
  std::unique_lock<std::mutex> lock(_mutex);
  if (_queue.empty()) return;
  std::deque<ImportEvent> events;
  events.swap(_queue);
  lock.unlock();
  for (const ImportEvent& e : events) handle(e);
}

// ---- The program's importer ----------------------------------------------------------------

SongImport& songImport() {
  static SongImport importer;
  return importer;
}
