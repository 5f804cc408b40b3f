// MIDI sender latency: how long a message waits between its due time and the moment the sender
// thread hands it to the back end, for pushes from the main thread (which wake the sender) and
// from another thread standing in for the audio thread (which the sender finds by polling), and
// the cost of one push on that thread.
//
//     build/bench/midi_sender_bench [messages per thread]
#include "platform/MidiOutput.h"
#include "util/Clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Keeps the lateness of every message it is given (its data bytes carry the due time's index).
class LatencyOut : public MidiOutBackend {
public:
    explicit LatencyOut(std::size_t capacity) { _sentAt.reserve(capacity); }
    const char* apiName() const override { return "bench"; }
    std::vector<std::string> portNames(std::string&) override { return {}; }
    bool openPort(unsigned, const std::string&, std::string&) override { return true; }
    bool openVirtualPort(const std::string&, std::string&) override { return true; }
    void closePort() override {}
    bool isPortOpen() const override { return true; }
    bool send(const uint8_t* bytes, std::size_t, std::string&) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _sentAt.push_back({bytes[0], hostNanoseconds()});
        return true;
    }
    struct Sent {
        uint8_t status;
        std::uint64_t at;
    };
    std::vector<Sent> sent()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _sentAt;
    }

private:
    std::mutex _mutex;
    std::vector<Sent> _sentAt;
};

void report(const char* what, std::vector<double> us)
{
    if (us.empty())
        return;
    std::sort(us.begin(), us.end());
    double sum = 0.0;
    for (double u : us)
        sum += u;
    std::printf("%-28s n=%zu  mean %7.1f us  median %7.1f us  p99 %7.1f us  max %7.1f us\n", what, us.size(),
                sum / double(us.size()), us[us.size() / 2], us[us.size() * 99 / 100], us.back());
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    auto backend = std::make_unique<LatencyOut>(std::size_t(2 * count));
    LatencyOut* out = backend.get();
    MidiOutput output(std::move(backend), "");

    std::vector<std::uint64_t> audioQueued(static_cast<std::size_t>(count));
    std::vector<std::uint64_t> mainQueued(static_cast<std::size_t>(count));
    std::vector<double> pushNs;
    pushNs.reserve(std::size_t(count));
    std::thread audio([&] {
        for (int i = 0; i < count; ++i) {
            const std::uint64_t before = hostNanoseconds();
            audioQueued[std::size_t(i)] = before;
            output.sendControlChange(1, i & 127, 0);
            pushNs.push_back(double(hostNanoseconds() - before));
            std::this_thread::sleep_for(std::chrono::microseconds(700)); // a few per audio block
        }
    });
    for (int i = 0; i < count; ++i) {
        mainQueued[std::size_t(i)] = hostNanoseconds();
        output.sendChannelMessage(0xE0, i & 127, 0, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(900));
    }
    audio.join();
    output.flush();

    std::vector<double> audioLate;
    std::vector<double> mainLate;
    std::size_t a = 0;
    std::size_t m = 0;
    for (const LatencyOut::Sent& s : out->sent()) {
        if (s.status == 0xB0 && a < audioQueued.size())
            audioLate.push_back(double(s.at - audioQueued[a++]) / 1000.0);
        else if (s.status == 0xE0 && m < mainQueued.size())
            mainLate.push_back(double(s.at - mainQueued[m++]) / 1000.0);
    }
    std::printf("MIDI sender, %d messages per thread, dropped %llu\n", count,
                static_cast<unsigned long long>(output.droppedCount()));
    report("audio thread: push to send", audioLate);
    report("main thread: push to send", mainLate);
    for (double& ns : pushNs)
        ns /= 1000.0;
    report("audio thread: one push", pushNs);
    return 0;
}
