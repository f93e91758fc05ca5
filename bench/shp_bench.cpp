// SHP run-length frame decoding against a plain copy of the same number of
// decoded bytes (the floor any decoder pays to write its output), and IMA ADPCM
// decoding against a naive reference decoder.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>

#include "assets/media/ima_adpcm.h"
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

// IMA ADPCM nibble decoding against a plain reference decoder written from the
// standard's description (a per-nibble function over the tables, no batching).
namespace {

std::int16_t reference_nibble(int nibble, int& index, int& predictor) {
    static const int steps[89] = {
        7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
        31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
        130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
        544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
        2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
        9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
    static const int adjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
    const int step = steps[index];
    int diff = step >> 3;
    if (nibble & 4) diff += step;
    if (nibble & 2) diff += step >> 1;
    if (nibble & 1) diff += step >> 2;
    predictor += (nibble & 8) ? -diff : diff;
    if (predictor > 32767) predictor = 32767;
    if (predictor < -32768) predictor = -32768;
    index += adjust[nibble & 7];
    if (index < 0) index = 0;
    if (index > 88) index = 88;
    return static_cast<std::int16_t>(predictor);
}

const std::vector<std::uint8_t>& ima_input() {
    static const std::vector<std::uint8_t> data = [] {
        std::vector<std::int16_t> samples(1 << 18);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            samples[i] = static_cast<std::int16_t>(10000 * std::sin(static_cast<double>(i) * 0.01) +
                                                   static_cast<double>(i * 7919 % 2000) - 1000);
        }
        zarnik::testsupport::ImaEncoderState state;
        return zarnik::testsupport::encode_ima_nibbles(samples, state);
    }();
    return data;
}

void BM_ImaNibbleDecode(benchmark::State& state) {
    const auto& data = ima_input();
    std::vector<std::int16_t> out;
    out.reserve(2 * data.size());
    for (auto _ : state) {
        out.clear();
        zarnik::assets::media::ImaChannelState channel;
        zarnik::assets::media::ima_adpcm::decode_nibbles(data, channel, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_ImaNibbleDecode);

void BM_ImaNibbleDecode_NaiveReference(benchmark::State& state) {
    const auto& data = ima_input();
    std::vector<std::int16_t> out;
    out.reserve(2 * data.size());
    for (auto _ : state) {
        out.clear();
        int index = 0, predictor = 0;
        for (const std::uint8_t b : data) {
            out.push_back(reference_nibble(b & 15, index, predictor));
            out.push_back(reference_nibble(b >> 4, index, predictor));
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_ImaNibbleDecode_NaiveReference);

void BM_ImaStereoBlocks(benchmark::State& state) {
    static const std::vector<std::uint8_t> blocks = [] {
        std::vector<std::int16_t> samples(2 * 1017 * 128);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            samples[i] = static_cast<std::int16_t>(8000 * std::sin(static_cast<double>(i) * 0.013));
        }
        return zarnik::testsupport::encode_ima_blocks(samples, 2, 2048);
    }();
    for (auto _ : state) {
        auto out = zarnik::assets::media::ima_adpcm::decode_blocks(blocks, 2, 2048);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * blocks.size()));
}
BENCHMARK(BM_ImaStereoBlocks);

}  // namespace
