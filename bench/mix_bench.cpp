// Archive lookups by name id against the standard hash map over the same ids;
// reading an archive's index against filling that hash map with its entries;
// the asset store's start-up against reading the same archive files whole,
// its theater switch against indexing the same number of entries in a hash
// map, and its lookup by name against a hash map keyed by the names.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <unordered_map>

#include "assets/archive/mix_archive.h"
#include "testsupport/mix_writer.h"

namespace {

using zarnik::assets::archive::MixArchive;
using zarnik::assets::archive::MixEntry;

struct Fixture {
    std::vector<std::uint32_t> ids;
    std::vector<std::uint32_t> probes;
    std::optional<MixArchive> archive;
    std::unordered_map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> map;

    explicit Fixture(std::size_t count) {
        std::mt19937 rng(20000);
        std::vector<MixEntry> index;
        for (std::size_t i = 0; i < count; ++i) {
            auto id = static_cast<std::uint32_t>(rng());
            ids.push_back(id);
            index.push_back(MixEntry{static_cast<std::int32_t>(id), static_cast<std::uint32_t>(i), 1});
            map.emplace(id, std::pair(static_cast<std::uint32_t>(i), 1u));
        }
        zarnik::testsupport::Bytes body(count, 0x42);
        archive = *MixArchive::from_bytes(zarnik::testsupport::write_mix_layout(zarnik::testsupport::mix_layout(index, body)));
        probes = ids;
        std::shuffle(probes.begin(), probes.end(), rng);
    }
};

const Fixture& fixture() {
    static const Fixture f(20000);
    return f;
}

void BM_MixGetById20k(benchmark::State& state) {
    const auto& f = fixture();
    std::size_t i = 0;
    for (auto _ : state) {
        auto bytes = f.archive->get_by_id(f.probes[i]);
        benchmark::DoNotOptimize(bytes);
        if (++i == f.probes.size()) i = 0;
    }
}
BENCHMARK(BM_MixGetById20k);

void BM_UnorderedMapFind20k(benchmark::State& state) {
    const auto& f = fixture();
    const auto body = f.archive->data().as_slice().subspan(f.archive->body_offset());
    std::size_t i = 0;
    for (auto _ : state) {
        auto it = f.map.find(f.probes[i]);
        std::span<const std::uint8_t> bytes = body.subspan(it->second.first, it->second.second);
        benchmark::DoNotOptimize(bytes);
        if (++i == f.probes.size()) i = 0;
    }
}
BENCHMARK(BM_UnorderedMapFind20k);

void BM_MixParse20k(benchmark::State& state) {
    const auto& f = fixture();
    for (auto _ : state) {
        auto copy = MixArchive::from_data(f.archive->data());
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_MixParse20k);

// The floor of reading an index: its 20,000 entries put into a hash map.
void BM_MixParse20k_UnorderedMapBuild(benchmark::State& state) {
    const auto& f = fixture();
    for (auto _ : state) {
        std::unordered_map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> map;
        map.reserve(f.ids.size());
        for (std::size_t i = 0; i < f.ids.size(); ++i) map.emplace(f.ids[i], std::pair(std::uint32_t(i), 1u));
        benchmark::DoNotOptimize(map);
    }
}
BENCHMARK(BM_MixParse20k_UnorderedMapBuild);

}  // namespace

// ---- the asset store -------------------------------------------------------------

#include "assets/store/asset_store.h"
#include "testsupport/install_tree.h"

namespace {

using zarnik::testsupport::MixFile;
using Store = zarnik::assets::store::AssetStore<zarnik::assets::store::NoRoomInis>;

// An expansion installation of 60 archives holding 50,000 files in all, with
// the two theaters' archives nested in cachemd.mix.
struct Install {
    zarnik::testsupport::InstallTree tree;
    std::vector<std::string> temperate = {"temperat.mix", "tem.mix", "isotemmd.mix", "isotemp.mix"};
    std::vector<std::string> snow = {"snowmd.mix", "snow.mix", "sno.mix", "isosnomd.mix", "isosnow.mix"};

    Install() {
        std::mt19937 rng(60);
        auto files = [&](std::size_t n) {
            std::vector<MixFile> out;
            for (std::size_t i = 0; i < n; ++i) out.push_back(MixFile{static_cast<std::uint32_t>(rng()), {1, 2, 3}});
            return out;
        };
        std::vector<MixFile> cachemd = files(800);
        for (const auto& name : temperate)
            cachemd.push_back(zarnik::testsupport::mix_file(name, zarnik::testsupport::write_mix(files(1000))));
        for (const auto& name : snow)
            cachemd.push_back(zarnik::testsupport::mix_file(name, zarnik::testsupport::write_mix(files(1000))));
        tree.archive("cachemd.mix", cachemd);
        for (std::string_view name : {"iv2md.mix", "iv2.mix", "cache.mix", "localmd.mix", "local.mix", "conqmd.mix",
                                      "conquer.mix", "cameomd.mix", "cameo.mix", "langmd.mix", "language.mix",
                                      "mapsmd01.mix", "multimd.mix", "thememd.mix", "movmd01.mix"})
            tree.archive(name, files(1000));
        for (int i = 0; i < 44; ++i)
            tree.archive(fmt::format("expandmd{:02}.mix", i), files(550));
    }
};

const Install& install() {
    static const Install i;
    return i;
}

void BM_StoreStartupMount60Archives(benchmark::State& state) {
    const auto& i = install();
    Store::Options options;
    options.install_root = i.tree.root();
    for (auto _ : state) {
        auto store = Store::open_startup_archives(options);
        if (!store || store->mounted_archives().size() != 60) state.SkipWithError("start-up failed");
        benchmark::DoNotOptimize(store);
    }
}
BENCHMARK(BM_StoreStartupMount60Archives)->Unit(benchmark::kMillisecond);

// Every archive file of the installation read whole: the I/O floor of start-up.
void BM_ReadInstallArchivesWhole(benchmark::State& state) {
    const auto& i = install();
    std::vector<std::filesystem::path> paths;
    for (const auto& e : std::filesystem::recursive_directory_iterator(i.tree.root()))
        if (e.is_regular_file()) paths.push_back(e.path());
    for (auto _ : state) {
        std::size_t total = 0;
        for (const auto& path : paths) {
            std::ifstream in(path, std::ios::binary);
            const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            total += bytes.size();
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ReadInstallArchivesWhole)->Unit(benchmark::kMillisecond);

void BM_StoreTheaterSwitch(benchmark::State& state) {
    const auto& i = install();
    Store::Options options;
    options.install_root = i.tree.root();
    auto store = Store::open_startup_archives(options);
    store->activate_theater_archives("TEMPERATE", i.temperate);
    bool snow = false;
    for (auto _ : state) {
        snow = !snow;
        if (snow) {
            store->activate_theater_archives("SNOW", i.snow);
        } else {
            store->activate_theater_archives("TEMPERATE", i.temperate);
        }
    }
    state.counters["indexed_ids"] = static_cast<double>(store->id_index().size());
}
BENCHMARK(BM_StoreTheaterSwitch)->Unit(benchmark::kMillisecond);

// The floor of a switch: the entries of the theater archives (about 5,000)
// indexed afresh in a hash map.
void BM_TheaterSwitch_UnorderedMapBuild(benchmark::State& state) {
    std::mt19937 rng(61);
    std::vector<std::uint32_t> ids(5000);
    for (auto& id : ids) id = static_cast<std::uint32_t>(rng());
    for (auto _ : state) {
        std::unordered_map<std::uint32_t, std::uint32_t> map;
        map.reserve(ids.size());
        for (std::size_t k = 0; k < ids.size(); ++k) map.emplace(ids[k], std::uint32_t(k));
        benchmark::DoNotOptimize(map);
    }
}
BENCHMARK(BM_TheaterSwitch_UnorderedMapBuild)->Unit(benchmark::kMillisecond);

void BM_StoreGetRef(benchmark::State& state) {
    const auto& i = install();
    Store::Options options;
    options.install_root = i.tree.root();
    auto store = Store::open_startup_archives(options);
    for (auto _ : state) {
        auto bytes = store->get_ref_installed("which.txt");
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_StoreGetRef);

// A lookup by name in a hash map of 50,000 names to their bytes.
void BM_GetRef_UnorderedMapByName(benchmark::State& state) {
    static const std::vector<std::uint8_t> body(3, 1);
    std::unordered_map<std::string, std::span<const std::uint8_t>> names;
    for (int k = 0; k < 50000; ++k) names.emplace(fmt::format("file{:05}.shp", k), std::span(body));
    names.emplace("which.txt", std::span(body));
    for (auto _ : state) {
        auto it = names.find("which.txt");
        benchmark::DoNotOptimize(it->second);
    }
}
BENCHMARK(BM_GetRef_UnorderedMapByName);

}  // namespace
