// IMA ADPCM decoding against a reference decoder written from the standard's
// description: one call per nibble over the step and index tables, samples
// appended one at a time, stereo blocks walked group by group. No decoder of
// another project can be linked here (ffmpeg's is internal to libavcodec and
// reached only through a whole codec context, which measures the framework),
// so the reference loop is the peer: it is what a plain decoder does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "assets/media/ima_adpcm.h"
#include "testsupport/asset_writers.h"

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

constexpr std::size_t kBlockSize = 2048;

const std::vector<std::uint8_t>& stereo_blocks() {
    static const std::vector<std::uint8_t> blocks = [] {
        std::vector<std::int16_t> samples(2 * 1017 * 128);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            samples[i] = static_cast<std::int16_t>(8000 * std::sin(static_cast<double>(i) * 0.013));
        }
        return zarnik::testsupport::encode_ima_blocks(samples, 2, kBlockSize);
    }();
    return blocks;
}

void BM_ImaStereoBlocks(benchmark::State& state) {
    const auto& blocks = stereo_blocks();
    for (auto _ : state) {
        auto out = zarnik::assets::media::ima_adpcm::decode_blocks(blocks, 2, kBlockSize);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * blocks.size()));
}
BENCHMARK(BM_ImaStereoBlocks);


// The reference block walk: per block a header per channel (sample, index),
// then groups of four bytes per channel, eight samples each, interleaved.
std::vector<std::int16_t> reference_stereo_blocks(std::span<const std::uint8_t> data) {
    std::vector<std::int16_t> out;
    for (std::size_t at = 0; at + kBlockSize <= data.size(); at += kBlockSize) {
        const std::uint8_t* block = data.data() + at;
        int predictor[2], index[2];
        for (int c = 0; c < 2; ++c) {
            predictor[c] = static_cast<std::int16_t>(block[4 * c] | (block[4 * c + 1] << 8));
            index[c] = block[4 * c + 2];
            out.push_back(static_cast<std::int16_t>(predictor[c]));
        }
        for (std::size_t g = 8; g + 8 <= kBlockSize; g += 8) {
            std::int16_t group[16];
            for (int c = 0; c < 2; ++c) {
                for (int k = 0; k < 4; ++k) {
                    const std::uint8_t b = block[g + 4 * c + k];
                    group[(2 * k) * 2 + c] = reference_nibble(b & 15, index[c], predictor[c]);
                    group[(2 * k + 1) * 2 + c] = reference_nibble(b >> 4, index[c], predictor[c]);
                }
            }
            for (const std::int16_t s : group) out.push_back(s);
        }
    }
    return out;
}

void BM_ImaStereoBlocks_NaiveReference(benchmark::State& state) {
    const auto& blocks = stereo_blocks();
    if (reference_stereo_blocks(blocks) != zarnik::assets::media::ima_adpcm::decode_blocks(blocks, 2, kBlockSize)) {
        state.SkipWithError("the reference decoder disagrees with ours");
        return;
    }
    for (auto _ : state) {
        auto out = reference_stereo_blocks(blocks);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * blocks.size()));
}
BENCHMARK(BM_ImaStereoBlocks_NaiveReference);

}  // namespace
