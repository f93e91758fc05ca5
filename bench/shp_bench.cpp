// SHP run-length frame decoding against a plain copy of the same number of
// decoded bytes (the floor any decoder pays to write its output).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "assets/formats/shp_decode.h"
#include "testsupport/asset_writers.h"

namespace {

struct Frame {
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> encoded;
};

// A sprite-like frame: a third transparent in runs, the rest literal indexes.
const Frame& frame() {
    static const Frame f = [] {
        Frame out;
        out.width = 256;
        out.height = 256;
        out.pixels.resize(out.width * out.height);
        std::mt19937 rng(6103);
        for (std::size_t r = 0; r < out.height; ++r) {
            for (std::size_t c = 0; c < out.width; ++c) {
                const bool body = (c > r / 4 && c < out.width - r / 4) && ((c / 16 + r / 16) % 3 != 0);
                out.pixels[r * out.width + c] = body ? static_cast<std::uint8_t>(1 + rng() % 255) : 0;
            }
        }
        out.encoded = zarnik::testsupport::encode_shp_rle(out.pixels, out.width, out.height);
        return out;
    }();
    return f;
}

void BM_ShpRleDecode(benchmark::State& state) {
    const Frame& f = frame();
    for (auto _ : state) {
        auto pixels = zarnik::assets::formats::shp_decode::decode_rle_frame(f.encoded, f.width, f.height);
        benchmark::DoNotOptimize(pixels->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.pixels.size()));
}
BENCHMARK(BM_ShpRleDecode);

void BM_ShpRleDecode_MemcpyBaseline(benchmark::State& state) {
    const Frame& f = frame();
    for (auto _ : state) {
        std::vector<std::uint8_t> pixels(f.pixels.size());
        std::memcpy(pixels.data(), f.pixels.data(), pixels.size());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.pixels.size()));
}
BENCHMARK(BM_ShpRleDecode_MemcpyBaseline);

}  // namespace
