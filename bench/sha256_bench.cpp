// SHA-256 throughput over map-sized and download-sized inputs, and the cost
// of one small digest (a join proof or a rule key); SHA-1 likewise. Each
// against OpenSSL's digest of the same bytes through its EVP interface.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <algorithm>
#include <random>
#include <vector>

#include "util/codecs/sha1.h"
#include "util/codecs/sha256.h"

namespace {

std::vector<std::uint8_t> payload(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    std::mt19937 rng(9);
    for (auto& b : v) b = static_cast<std::uint8_t>(rng());
    return v;
}

void BM_Sha256(benchmark::State& state) {
    auto bytes = payload(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(zarnik::util::codecs::sha256_bytes(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Sha256)->Arg(64)->Arg(1 << 20);

void BM_Sha256Incremental(benchmark::State& state) {
    auto bytes = payload(1 << 20);
    for (auto _ : state) {
        zarnik::util::codecs::Sha256 h;
        for (std::size_t i = 0; i < bytes.size(); i += 4096) h.update(std::span(bytes).subspan(i, 4096));
        benchmark::DoNotOptimize(std::move(h).finalize());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Sha256Incremental);

void BM_Sha1(benchmark::State& state) {
    auto bytes = payload(1 << 20);
    for (auto _ : state) benchmark::DoNotOptimize(zarnik::util::codecs::sha1_bytes(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Sha1);

// OpenSSL's digest of the same bytes, fed in `chunk`-byte updates.
void openssl_digest(benchmark::State& state, const EVP_MD* md, const std::vector<std::uint8_t>& bytes,
                    std::size_t chunk) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    for (auto _ : state) {
        EVP_DigestInit_ex(ctx, md, nullptr);
        for (std::size_t i = 0; i < bytes.size(); i += chunk)
            EVP_DigestUpdate(ctx, bytes.data() + i, std::min(chunk, bytes.size() - i));
        EVP_DigestFinal_ex(ctx, out, &len);
        benchmark::DoNotOptimize(out);
    }
    EVP_MD_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_Sha256OpenSsl(benchmark::State& state) {
    const auto bytes = payload(static_cast<std::size_t>(state.range(0)));
    openssl_digest(state, EVP_sha256(), bytes, bytes.size());
}
BENCHMARK(BM_Sha256OpenSsl)->Arg(64)->Arg(1 << 20);

void BM_Sha256IncrementalOpenSsl(benchmark::State& state) {
    openssl_digest(state, EVP_sha256(), payload(1 << 20), 4096);
}
BENCHMARK(BM_Sha256IncrementalOpenSsl);

void BM_Sha1OpenSsl(benchmark::State& state) { openssl_digest(state, EVP_sha1(), payload(1 << 20), 1 << 20); }
BENCHMARK(BM_Sha1OpenSsl);

}  // namespace
