// The IsoMapPack5 decode of a 1024-grid map (512 x 512 cells, about 520,000
// records in 8 KiB LZO1X blocks from liblzo2, as base64 text) against the same
// work done with liblzo2's decoder: base64, block framing, LZO1X and the
// 11-byte record walk into cells.
#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>

#include <random>
#include <string>
#include <vector>

#include "map/files/map_log.h"
#include "map/files/packed.h"
#include "util/codecs/base64.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace mf = zarnik::map::files;

struct Sample {
    std::string text;  // the joined packed text of the section
    std::size_t records = 0;
};

const Sample& sample() {
    static const Sample s = [] {
        const bool ready = lzo_init() == LZO_E_OK;
        (void)ready;
        std::mt19937 rng(11);
        Bytes raw;
        const int w = 512, h = 512;
        std::size_t records = 0;
        for (int y = 0; y <= w + h; ++y) {
            for (int x = 0; x <= w + h; ++x) {
                if (!(y - x < w && w < x + y && x - y < w && x + y <= w + 2 * h)) continue;
                const std::int32_t tile = (x / 7 + y / 5) % 40 == 0 ? static_cast<std::int32_t>(rng() % 300) : 0;
                const std::uint8_t rec[11] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8),
                                              static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(y >> 8),
                                              static_cast<std::uint8_t>(tile), static_cast<std::uint8_t>(tile >> 8),
                                              0, 0, 0, static_cast<std::uint8_t>((x + y) / 64 % 4), 0};
                raw.insert(raw.end(), std::begin(rec), std::end(rec));
                ++records;
            }
        }
        std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
        Bytes stream;
        for (std::size_t at = 0; at < raw.size(); at += 8192) {
            const std::size_t n = std::min<std::size_t>(8192, raw.size() - at);
            Bytes packed(n + n / 16 + 64 + 3);
            lzo_uint len = 0;
            lzo1x_1_compress(raw.data() + at, n, packed.data(), &len, work.data());
            stream.push_back(static_cast<std::uint8_t>(len));
            stream.push_back(static_cast<std::uint8_t>(len >> 8));
            stream.push_back(static_cast<std::uint8_t>(n));
            stream.push_back(static_cast<std::uint8_t>(n >> 8));
            stream.insert(stream.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(len));
        }
        return Sample{zarnik::util::codecs::base64_encode(stream), records};
    }();
    return s;
}

void BM_IsoMapPackDecode(benchmark::State& state) {
    const Sample& s = sample();
    mf::map_log::set_thread_sink([](mf::map_log::Level, std::string_view, std::string_view) {});
    for (auto _ : state) {
        auto parsed = mf::decode_iso_map_pack_text(s.text, true);
        if (!parsed || parsed->cells.size() != s.records) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(parsed);
    }
    mf::map_log::set_thread_sink({});
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.records));
}
BENCHMARK(BM_IsoMapPackDecode)->Unit(benchmark::kMillisecond);

// The peer: the same stages with liblzo2's checked decoder.
void BM_IsoMapPackDecodeLiblzo2(benchmark::State& state) {
    const Sample& s = sample();
    for (auto _ : state) {
        auto stream = zarnik::util::codecs::base64_decode(s.text);
        Bytes pending;
        std::vector<mf::MapCell> cells;
        cells.reserve(s.records);
        std::size_t at = 0;
        Bytes out(65536);
        while (at + 4 <= stream->size()) {
            const std::size_t packed = (*stream)[at] | ((*stream)[at + 1] << 8);
            const std::size_t unpacked = (*stream)[at + 2] | ((*stream)[at + 3] << 8);
            at += 4;
            lzo_uint n = unpacked;
            lzo1x_decompress_safe(stream->data() + at, packed, out.data(), &n, nullptr);
            at += packed;
            pending.insert(pending.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
            std::size_t p = 0;
            while (pending.size() - p >= 11) {
                const std::uint8_t* r = pending.data() + p;
                const auto x = static_cast<std::int16_t>(r[0] | (r[1] << 8));
                const auto y = static_cast<std::int16_t>(r[2] | (r[3] << 8));
                const std::int64_t index = std::int64_t{y} * 1024 + x;
                if (index >= 0 && index < (1 << 20)) {
                    cells.push_back({static_cast<std::int32_t>(r[4] | (r[5] << 8) | (r[6] << 16) | (r[7] << 24)),
                                     static_cast<std::uint16_t>(index & 1023), static_cast<std::uint16_t>(index >> 10),
                                     r[8], r[9], r[10]});
                }
                p += 11;
            }
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(p));
        }
        if (cells.size() != s.records) state.SkipWithError("peer decode failed");
        benchmark::DoNotOptimize(cells);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.records));
}
BENCHMARK(BM_IsoMapPackDecodeLiblzo2)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
// The lenient base64 stage alone, for the decode's cost breakdown.
void BM_IsoMapPackBase64Stage(benchmark::State& state) {
    const Sample& s = sample();
    std::vector<std::uint8_t> out(1 << 16);
    for (auto _ : state) {
        zarnik::util::codecs::PackedSectionBytes bytes(s.text);
        std::size_t total = 0;
        while (std::size_t n = bytes.read(out)) total += n;
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_IsoMapPackBase64Stage)->Unit(benchmark::kMillisecond);
}  // namespace
