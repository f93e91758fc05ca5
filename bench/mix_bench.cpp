// Archive lookups by name id against the standard hash map over the same ids.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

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

}  // namespace
