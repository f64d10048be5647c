// Decoding cost of the video player's worker: the sample videos decoded and converted to RGBA
// from start to end, every picture taken (frames per second in the counters).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <thread>

#include "platform/io/Http.h"
#include "platform/render/VideoPlayerDecoder.h"

namespace {

void DecodeSample(benchmark::State& state, const char* file) {
    const std::string url = platform::Http::FileUrl(std::filesystem::path(SLOWFIRE_SOURCE_ASSETS) / ".." / "tests" /
                                                    "data" / "video" / file);
    int64_t frames = 0;
    for (auto _ : state) {
        platform::VideoDecoder decoder(url, false);
        platform::VideoFrame frame;
        int dropped = 0;
        while (!decoder.Drained() && decoder.Error().empty()) {
            const double next = decoder.NextTime();
            if (next >= 0 && decoder.TakeDue(next, frame, dropped))
                ++frames;
            else
                std::this_thread::yield();
        }
        if (!decoder.Error().empty()) state.SkipWithError(decoder.Error().c_str());
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK_CAPTURE(DecodeSample, h264_mp4, "sample.mp4")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(DecodeSample, vp9_webm, "sample.webm")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
