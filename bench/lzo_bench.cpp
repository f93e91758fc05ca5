// LZO1X decode and encode against liblzo2 on the same bytes in the same run.
// Data: a map's cell pack, a preview picture, INI-like text and noise, each
// 1 MiB; streams from liblzo2's LZO1X-1 compressor and from ours.
#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>

#include <map>
#include <string>
#include <vector>

#include "testsupport/codec_samples.h"
#include "util/codecs/lzo.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes& sample(const std::string& name) {
    static const std::map<std::string, Bytes> samples = [] {
        std::map<std::string, Bytes> m;
        for (auto& s : zarnik::testsupport::codec_samples(1 << 20)) m[s.name] = std::move(s.bytes);
        return m;
    }();
    return samples.at(name);
}

Bytes liblzo_compress(const Bytes& in) {
    static const bool ready = lzo_init() == LZO_E_OK;
    (void)ready;
    Bytes out(in.size() + in.size() / 16 + 64 + 3);
    std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint n = 0;
    lzo1x_1_compress(in.data(), in.size(), out.data(), &n, work.data());
    out.resize(n);
    return out;
}

const char* const kSamples[] = {"map-cells", "preview", "ini-text", "noise", "period-3"};

// Arg 0 picks the sample, arg 1 the compressor that made the stream (0 liblzo2, 1 ours).
template <bool Ours>
void BM_LzoDecode(benchmark::State& state) {
    const Bytes& raw = sample(kSamples[state.range(0)]);
    const Bytes packed = state.range(1) == 0 ? liblzo_compress(raw) : zarnik::util::codecs::lzo::lzo1x_stream(raw, true);
    Bytes out(raw.size());
    for (auto _ : state) {
        if constexpr (Ours) {
            auto n = zarnik::util::codecs::lzo::lzo1x_decompress(packed, out);
            if (!n || *n != raw.size()) state.SkipWithError("decode failed");
        } else {
            lzo_uint n = out.size();
            if (lzo1x_decompress_safe(packed.data(), packed.size(), out.data(), &n, nullptr) != LZO_E_OK ||
                n != raw.size()) {
                state.SkipWithError("decode failed");
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw.size()));
    state.SetLabel(std::string(kSamples[state.range(0)]) + (state.range(1) == 0 ? " from liblzo2" : " from ours") +
                   " ratio " + std::to_string(static_cast<double>(packed.size()) / static_cast<double>(raw.size())));
}

void decode_args(benchmark::internal::Benchmark* b) {
    for (int s = 0; s < 5; ++s) {
        for (int c = 0; c < 2; ++c) b->Args({s, c});
    }
}
BENCHMARK(BM_LzoDecode<true>)->Name("BM_LzoDecode/ours")->Apply(decode_args);
BENCHMARK(BM_LzoDecode<false>)->Name("BM_LzoDecode/liblzo2_safe")->Apply(decode_args);

void BM_LzoEncodeOurs(benchmark::State& state) {
    const Bytes& raw = sample(kSamples[state.range(0)]);
    for (auto _ : state) benchmark::DoNotOptimize(zarnik::util::codecs::lzo::compress_chunks(raw, 8192));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw.size()));
    state.SetLabel(kSamples[state.range(0)]);
}
BENCHMARK(BM_LzoEncodeOurs)->DenseRange(0, 4);

void BM_LzoEncodeLiblzo(benchmark::State& state) {
    const Bytes& raw = sample(kSamples[state.range(0)]);
    Bytes out(8192 + 8192 / 16 + 64 + 3);
    std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
    for (auto _ : state) {
        // The same 8192-byte chunks the map writer uses.
        for (std::size_t pos = 0; pos < raw.size(); pos += 8192) {
            lzo_uint n = 0;
            lzo1x_1_compress(raw.data() + pos, std::min<std::size_t>(8192, raw.size() - pos), out.data(), &n,
                             work.data());
            benchmark::DoNotOptimize(n);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw.size()));
    state.SetLabel(kSamples[state.range(0)]);
}
BENCHMARK(BM_LzoEncodeLiblzo)->DenseRange(0, 4);

}  // namespace
