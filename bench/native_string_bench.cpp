// Case-folded name lookups and classic text decoding on the lookup and load
// paths: ours against the obvious peers (an upper-cased std::string copy, and
// glibc's iconv reading ISO/IEC 8859-1).
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "util/classic/string_routines.h"

namespace {

std::vector<std::string> names() {
    std::vector<std::string> v;
    std::mt19937 rng(9);
    for (int i = 0; i < 1024; ++i) {
        std::string n(4 + rng() % 20, 'A');
        for (auto& c : n) c = static_cast<char>((rng() % 3 == 0 ? 'a' : 'A') + rng() % 26);
        v.push_back(n);
    }
    return v;
}

std::unordered_map<std::string_view, int> table(const std::vector<std::string>& upper) {
    std::unordered_map<std::string_view, int> t;
    for (std::size_t i = 0; i < upper.size(); ++i) t.emplace(upper[i], static_cast<int>(i));
    return t;
}

std::vector<std::string> upper_of(std::vector<std::string> v) {
    for (auto& s : v) std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return v;
}

void BM_WithAsciiUppercaseLookup(benchmark::State& state) {
    const auto queries = names();
    const auto upper = upper_of(queries);
    const auto t = table(upper);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& q = queries[i++ & 1023];
        benchmark::DoNotOptimize(zarnik::util::classic::with_ascii_uppercase(q, [&](std::string_view s) {
            auto it = t.find(s);
            return it == t.end() ? -1 : it->second;
        }));
    }
}
BENCHMARK(BM_WithAsciiUppercaseLookup);

void BM_UppercaseCopyLookup(benchmark::State& state) {
    const auto queries = names();
    const auto upper = upper_of(queries);
    const auto t = table(upper);
    std::size_t i = 0;
    for (auto _ : state) {
        std::string copy = queries[i++ & 1023];
        std::transform(copy.begin(), copy.end(), copy.begin(), [](unsigned char c) { return std::toupper(c); });
        auto it = t.find(copy);
        benchmark::DoNotOptimize(it == t.end() ? -1 : it->second);
    }
}
BENCHMARK(BM_UppercaseCopyLookup);

std::string latin_text() {
    std::string s(1 << 16, ' ');
    std::mt19937 rng(3);
    for (auto& c : s) c = static_cast<char>(rng() % 16 == 0 ? 0xC0 + rng() % 0x3F : 0x20 + rng() % 0x5F);
    return s;
}

void BM_AcpDecodeLatin1(benchmark::State& state) {
    const std::string text = latin_text();
    for (auto _ : state) benchmark::DoNotOptimize(zarnik::util::classic::acp_decode(std::string_view(text)));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_AcpDecodeLatin1);

void BM_IconvLatin1(benchmark::State& state) {
    std::string text = latin_text();
    std::string out(text.size() * 2, '\0');
    iconv_t cd = iconv_open("UTF-8", "ISO-8859-1");
    for (auto _ : state) {
        char* src = text.data();
        std::size_t src_left = text.size();
        char* dst = out.data();
        std::size_t dst_left = out.size();
        iconv(cd, &src, &src_left, &dst, &dst_left);
        benchmark::DoNotOptimize(out.data());
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_IconvLatin1);

}  // namespace
