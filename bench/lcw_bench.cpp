// LCW overlay packs: decoding a 512x512 overlay plane in the writer's
// 8192-byte chunks, and writing it. No other LCW implementation is at hand:
// memcpy of the same bytes is the ceiling beside the decoder, and liblzo2's
// LZO1X-1, the fastest ordinary coder of the same kind (byte-oriented LZ, no
// entropy stage), packs the same chunks beside the encoder.
#include <benchmark/benchmark.h>

#include <lzo/lzo1x.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "util/codecs/lcw.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes overlay_plane() {
    Bytes overlay(512 * 512, 0xFF);
    std::mt19937 rng(3);
    for (int patch = 0; patch < 400; ++patch) {
        const std::size_t at = rng() % (overlay.size() - 60);
        for (std::size_t k = 0; k < 60; ++k) overlay[at + k] = static_cast<std::uint8_t>(rng() % 3 ? 0x66 : rng());
    }
    return overlay;
}

void BM_LcwDecodeChunks(benchmark::State& state) {
    const Bytes raw = overlay_plane();
    const Bytes framed = zarnik::util::codecs::lcw::compress_chunks(raw, 8192);
    Bytes out(raw.size());
    for (auto _ : state) {
        std::size_t pos = 0, at = 0;
        while (pos + 4 <= framed.size()) {
            const std::size_t packed = framed[pos] | (std::size_t{framed[pos + 1]} << 8);
            const std::size_t unpacked = framed[pos + 2] | (std::size_t{framed[pos + 3]} << 8);
            auto n = zarnik::util::codecs::lcw::lcw_decompress(std::span(framed).subspan(pos + 4, packed),
                                                       std::span(out).subspan(at, unpacked));
            if (!n) state.SkipWithError("decode failed");
            at += unpacked;
            pos += 4 + packed;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw.size()));
}
BENCHMARK(BM_LcwDecodeChunks);

void BM_LcwMemcpyCeiling(benchmark::State& state) {
    const Bytes raw = overlay_plane();
    Bytes out(raw.size());
    for (auto _ : state) {
        std::memcpy(out.data(), raw.data(), raw.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw.size()));
}
BENCHMARK(BM_LcwMemcpyCeiling);

void BM_LcwEncodeChunks(benchmark::State& state) {
    const Bytes raw = overlay_plane();
    for (auto _ : state) benchmark::DoNotOptimize(zarnik::util::codecs::lcw::compress_chunks(raw, 8192));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw.size()));
}
BENCHMARK(BM_LcwEncodeChunks);

void BM_Lzo1x1EncodeChunks(benchmark::State& state) {
    if (lzo_init() != LZO_E_OK) {
        state.SkipWithError("liblzo2 did not initialise");
        return;
    }
    const Bytes raw = overlay_plane();
    constexpr std::size_t kChunk = 8192;
    Bytes out(kChunk + kChunk / 16 + 64 + 3);
    std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
    for (auto _ : state) {
        std::size_t total = 0;
        for (std::size_t at = 0; at < raw.size(); at += kChunk) {
            lzo_uint packed = 0;
            lzo1x_1_compress(raw.data() + at, std::min(kChunk, raw.size() - at), out.data(), &packed, work.data());
            total += packed + 4;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw.size()));
}
BENCHMARK(BM_Lzo1x1EncodeChunks);

}  // namespace
