// The rules INI parser against libinih on the same generated 4 MB rules-like
// file (5000 sections of about 40 keys, some keys repeated, CRLF lines), key
// lookups through the classic CRC index against the same lookups in inih's
// hash-map store, and the Ozzar syntax with 5000 sections that inherit
// through their headers against inih storing the same text.
#include <benchmark/benchmark.h>
#include <ini.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "rules/ini/ini_parser.h"

namespace {

using zarnik::rules::ini::IniDialect;
using zarnik::rules::ini::IniFile;

const std::string& rules_text() {
    static const std::string text = [] {
        std::mt19937 rng(11);
        std::string out;
        out.reserve(4u << 20);
        out += "; generated rules\r\n";
        for (int s = 0; s < 5000; ++s) {
            out += "[Type" + std::to_string(s) + "]\r\n";
            int keys = 36 + static_cast<int>(rng() % 9);
            for (int k = 0; k < keys; ++k) {
                int key = (rng() % 10 == 0 && k > 0) ? static_cast<int>(rng() % static_cast<unsigned>(k)) : k;
                out += "Key" + std::to_string(key) + "=";
                switch (rng() % 4) {
                    case 0: out += std::to_string(rng() % 100000); break;
                    case 1: out += std::to_string(rng() % 1000) + "." + std::to_string(rng() % 100); break;
                    case 2: out += "yes"; break;
                    default: out += "Weapon" + std::to_string(rng() % 300) + ",Other" + std::to_string(rng() % 50); break;
                }
                if (rng() % 8 == 0) out += " ; note";
                out += "\r\n";
            }
            out += "\r\n";
        }
        return out;
    }();
    return text;
}

std::span<const std::uint8_t> rules_bytes() {
    const auto& t = rules_text();
    return {reinterpret_cast<const std::uint8_t*>(t.data()), t.size()};
}

void BM_IniParseRules(benchmark::State& state) {
    auto bytes = rules_bytes();
    for (auto _ : state) benchmark::DoNotOptimize(IniFile::from_bytes(bytes, IniDialect::Classic));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_IniParseRules)->Unit(benchmark::kMillisecond);

// libinih tokenising only (a handler that counts).
void BM_InihParseCount(benchmark::State& state) {
    const auto& text = rules_text();
    for (auto _ : state) {
        std::size_t n = 0;
        ini_parse_string(
            text.c_str(),
            [](void* user, const char*, const char*, const char*) {
                ++*static_cast<std::size_t*>(user);
                return 1;
            },
            &n);
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_InihParseCount)->Unit(benchmark::kMillisecond);

// libinih building a comparable store: section -> key -> value.
void BM_InihParseStore(benchmark::State& state) {
    const auto& text = rules_text();
    using Store = std::unordered_map<std::string, std::unordered_map<std::string, std::string>>;
    for (auto _ : state) {
        Store store;
        ini_parse_string(
            text.c_str(),
            [](void* user, const char* section, const char* name, const char* value) {
                (*static_cast<Store*>(user))[section].try_emplace(name, value);
                return 1;
            },
            &store);
        benchmark::DoNotOptimize(store);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_InihParseStore)->Unit(benchmark::kMillisecond);

// One million key lookups through the classic CRC-sorted indexes.
void BM_IniGetMillion(benchmark::State& state) {
    IniFile doc = IniFile::from_bytes(rules_bytes(), IniDialect::Classic);
    std::vector<std::pair<std::string, std::string>> queries;
    std::mt19937 rng(3);
    for (int i = 0; i < 1000; ++i) {
        queries.emplace_back("Type" + std::to_string(rng() % 5000), "Key" + std::to_string(rng() % 45));
    }
    for (auto _ : state) {
        std::size_t found = 0;
        for (int round = 0; round < 1000; ++round) {
            for (const auto& [section, key] : queries) {
                const auto& s = doc.section_or_empty(section);
                found += s.get(key).has_value();
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 1000000));
}
BENCHMARK(BM_IniGetMillion)->Unit(benchmark::kMillisecond);

// The same million lookups in libinih's store (section -> key -> value in
// standard hash maps), the obvious way to hold what inih reads.
void BM_InihStoreGetMillion(benchmark::State& state) {
    using Store = std::unordered_map<std::string, std::unordered_map<std::string, std::string>>;
    Store store;
    ini_parse_string(
        rules_text().c_str(),
        [](void* user, const char* section, const char* name, const char* value) {
            (*static_cast<Store*>(user))[section].try_emplace(name, value);
            return 1;
        },
        &store);
    std::vector<std::pair<std::string, std::string>> queries;
    std::mt19937 rng(3);
    for (int i = 0; i < 1000; ++i) {
        queries.emplace_back("Type" + std::to_string(rng() % 5000), "Key" + std::to_string(rng() % 45));
    }
    for (auto _ : state) {
        std::size_t found = 0;
        for (int round = 0; round < 1000; ++round) {
            for (const auto& [section, key] : queries) {
                const auto s = store.find(section);
                found += s != store.end() && s->second.contains(key);
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 1000000));
}
BENCHMARK(BM_InihStoreGetMillion)->Unit(benchmark::kMillisecond);

std::string inheriting_text(bool own_keys) {
    std::string out = "[Base]\r\n";
    for (int k = 0; k < 20; ++k) out += "Key" + std::to_string(k) + "=" + std::to_string(k) + "\r\n";
    for (int s = 0; s < 5000; ++s) {
        std::string parent = s == 0 ? "Base" : "Unit" + std::to_string(s / 2);
        out += "[Unit" + std::to_string(s) + "]:[" + parent + "]\r\n";
        if (own_keys) out += "Own=" + std::to_string(s) + "\r\n+=extra\r\n";
    }
    return out;
}

// Ozzar syntax, 5000 sections inheriting in their headers. Without own keys
// every name is distinct; with them each child leaves two sections of its name.
void BM_OzzarInheritance(benchmark::State& state) {
    const std::string text = inheriting_text(state.range(0) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(IniFile::from_str(text, IniDialect::Ozzar));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_OzzarInheritance)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// libinih storing the same text (it reads the inheritance headers as plain
// section names and copies nothing): the floor of reading the file at all.
void BM_OzzarInheritance_InihStore(benchmark::State& state) {
    using Store = std::unordered_map<std::string, std::unordered_map<std::string, std::string>>;
    const std::string text = inheriting_text(state.range(0) != 0);
    for (auto _ : state) {
        Store store;
        ini_parse_string(
            text.c_str(),
            [](void* user, const char* section, const char* name, const char* value) {
                (*static_cast<Store*>(user))[section].try_emplace(name, value);
                return 1;
            },
            &store);
        benchmark::DoNotOptimize(store);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_OzzarInheritance_InihStore)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
