// Base64 of packed map sections and INI digests: ours against the crypto
// library's block coder on the same bytes.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

#include "util/codecs/base64.h"

namespace {

std::vector<std::uint8_t> payload() {
    std::vector<std::uint8_t> v(1 << 20);
    std::mt19937 rng(5);
    for (auto& b : v) b = static_cast<std::uint8_t>(rng());
    return v;
}

void BM_Base64Encode(benchmark::State& state) {
    auto bytes = payload();
    for (auto _ : state) benchmark::DoNotOptimize(zarnik::util::codecs::base64_encode(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Base64Encode);

void BM_Base64EncodeOpenSsl(benchmark::State& state) {
    auto bytes = payload();
    std::string out(bytes.size() / 3 * 4 + 8, '\0');
    for (auto _ : state) {
        benchmark::DoNotOptimize(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                                 static_cast<int>(bytes.size())));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Base64EncodeOpenSsl);

void BM_Base64Decode(benchmark::State& state) {
    auto text = zarnik::util::codecs::base64_encode(payload());
    for (auto _ : state) benchmark::DoNotOptimize(zarnik::util::codecs::base64_decode(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Base64Decode);

void BM_Base64DecodeOpenSsl(benchmark::State& state) {
    auto text = zarnik::util::codecs::base64_encode(payload());
    std::vector<unsigned char> out(text.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                                 static_cast<int>(text.size())));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Base64DecodeOpenSsl);

void BM_PackedSectionBytes(benchmark::State& state) {
    auto text = zarnik::util::codecs::base64_encode(payload());
    std::vector<std::uint8_t> out(text.size());
    for (auto _ : state) {
        zarnik::util::codecs::PackedSectionBytes stream(text);
        benchmark::DoNotOptimize(stream.read(out));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PackedSectionBytes);

}  // namespace
