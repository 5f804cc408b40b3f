// Song import: decodes a sound file of any format libsndfile reads (WAV, AIFF, FLAC, Ogg,
// MP3), resamples it to the engine's rate and writes it as a 16-bit stereo WAV, on a worker
// thread. The worker never touches the four-track or the interface: it posts status texts and
// its outcome to a queue that the main thread drains once per frame (App::frame).
//
// The source is only ever read where it lies; it is never changed, moved or deleted. The
// output is written under a temporary name beside the target and renamed over it when
// complete, so a failed import leaves no partial file and the target keeps its old content.
#pragma once

#include <sndfile.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

// Source frames per read; one progress text is posted per chunk.
constexpr int kImportChunkFrames = 16384;
// Highest source rate accepted.
constexpr int kImportMaxSourceRate = 768000;
// Largest data chunk a WAV file can describe with a signed 32-bit reader.
constexpr int64_t kImportMaxDataBytes = 2147483647;

// Receives converted stereo frames (interleaved, -1..1). False stops the conversion.
using ImportFrameSink = std::function<bool(const float* stereo, int frames, std::string& reason)>;
// Receives the progress texts ("transcoding file: N%").
using ImportStatusSink = std::function<void(const std::string& text)>;

// Converts an open libsndfile reader to stereo at `targetRate`: mono goes to both channels, of
// more channels the first two are kept. Stops at the first failure with a reason: a refused
// format (rate 0 or above 768 kHz, no channels, an output past the WAV size limit), a read
// error, or a sink that stops. Any thread.
bool transcodeOpenFile(SNDFILE* in, const SF_INFO& info, int targetRate,
                       const ImportStatusSink& status, const ImportFrameSink& sink,
                       std::string& reason);

// Converts the file at `source` into a 16-bit stereo WAV at `target` (written as target's
// temporary sibling and renamed). False with a reason; no partial output is left. Any thread.
bool transcodeToWav(const std::string& source, const std::string& target, int targetRate,
                    const ImportStatusSink& status, std::string& reason);

// What happens to the converted file on the main thread.
enum class ImportPurpose {
  FourTrackClip,   // the track's Load Clip: "done" to the four-track's display
  PasteFourTrack,  // a paste from the track menu: appPasteToFourTrack
  PasteRecorder,   // a paste from the RECORD module: appLoadRecorderWav
};

// One message of the worker for the main thread.
struct ImportEvent {
  enum Kind { Status, Done, Failed } kind = Status;
  ImportPurpose purpose = ImportPurpose::FourTrackClip;
  std::string text;    // Status: the display text; Done: the output path; Failed: the reason
  std::string source;  // the file that was imported
};

// Runs one import at a time on its own thread. start and drain on the main thread.
class SongImport {
 public:
  SongImport() = default;
  ~SongImport();
  SongImport(const SongImport&) = delete;
  SongImport& operator=(const SongImport&) = delete;

  // Starts converting `source` into `target` at `targetRate`. False (nothing started) while
  // another import runs.
  bool start(const std::string& source, const std::string& target, int targetRate,
             ImportPurpose purpose);
  bool running() const { return _running.load(); }
  // Waits until the running import has posted its outcome (a headless run calls it before
  // each frame, so every run sees the same frames).
  void waitUntilIdle();
  // Hands every queued event to `handle`, in the order posted. Main thread.
  void drain(const std::function<void(const ImportEvent&)>& handle);

  // The conversion the worker runs (transcodeToWav's arguments and result).
  using Transcoder = std::function<bool(const std::string& source, const std::string& target, int targetRate,
                                        const ImportStatusSink& status, std::string& reason)>;
  // Main thread, while no import runs: replaces the conversion (an empty function restores
  // transcodeToWav). Lets a test hold an import while it runs.
  void setTranscoder(Transcoder transcode) { _transcode = std::move(transcode); }

 private:
  void post(ImportEvent event);
  void join();

  std::thread _worker;
  std::atomic<bool> _running{false};
  std::mutex _mutex;
  std::condition_variable _idle;
  std::deque<ImportEvent> _queue;
  Transcoder _transcode;
};

// The program's importer; the app starts imports and drains their events (AppImports.h).
SongImport& songImport();
