// Bink video decoding of a 640x480 movie from the test writer (every block
// type, DCT blocks at every quantiser), frames per second; beside it ffmpeg's
// Bink decoder on the same file when the binary is installed (its time
// includes starting the process, so it is an upper bound on its cost).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "assets/media/bink_decode.h"
#include "assets/media/bink_file.h"
#include "testsupport/bink_writer.h"
#include "testsupport/ffmpeg_oracle.h"
#include "testsupport/temp_dir.h"

namespace {

namespace bw = zarnik::testsupport::bink;
constexpr int frame_count = 30;

const std::vector<std::uint8_t>& movie() {
    static const std::vector<std::uint8_t> bytes = [] {
        bw::Movie m;
        m.width = 640;
        m.height = 480;
        bw::RandomFrameOptions o;
        o.max_q = 15;
        // Mostly skip, motion, inter and fill, as in typical movie frames.
        o.weights = {6, 1, 5, 1, 2, 2, 3, 4, 1, 1};
        for (int i = 0; i < frame_count; ++i) {
            o.intra_only = i == 0;
            bw::Frame f;
            f.video = bw::write_video_packet(640, 480, false, bw::random_frame(640, 480, o, 77 + static_cast<std::uint32_t>(i)));
            m.frames.push_back(std::move(f));
        }
        return bw::write_movie(m);
    }();
    return bytes;
}

void BM_BinkDecode640x480(benchmark::State& state) {
    using namespace zarnik::assets::media;
    using zarnik::assets::store::SharedBytes;
    auto file = BinkFile::parse(SharedBytes::copy_of(movie())).value();
    auto decoder = BinkDecoder::create(file.header()).value();
    std::size_t frame = 0;
    for (auto _ : state) {
        auto f = decoder.decode_frame(file.video_packet(frame).value());
        if (!f) state.SkipWithError(f.error().display().c_str());
        benchmark::DoNotOptimize(f);
        if (++frame == file.frames().size()) {
            frame = 0;
            decoder.frame_count = 0;
            decoder.decoded = false;
        }
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BinkDecode640x480);

void BM_FfmpegBinkDecode640x480(benchmark::State& state) {
    if (!zarnik::testsupport::ffmpeg_available()) {
        state.SkipWithError("ffmpeg not installed");
        return;
    }
    zarnik::testsupport::TempDir dir("zarnik-bink-bench");
    const auto& bytes = movie();
    const auto path = dir.write("movie.bik", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const std::string command = "ffmpeg -nostdin -v error -threads 1 -i '" + path.string() + "' -f null - >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("ffmpeg failed");
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * frame_count, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FfmpegBinkDecode640x480)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
