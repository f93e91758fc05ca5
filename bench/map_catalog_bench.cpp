// The skirmish scenario catalog over 300 loose maps (each a 64 x 64 map with
// cells, waypoints and a header), as the setup pages build it. There is no
// outside peer for this walk; the second case times the bare reading of the
// same files (listing, reading, INI parsing) as the floor under it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "map/files/map_log.h"
#include "map/files/scenario_catalog.h"
#include "rules/ini/ini_parser.h"
#include "testsupport/map_writer.h"
#include "testsupport/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace mf = zarnik::map::files;
using Store = zarnik::assets::store::AssetStore<zarnik::assets::store::NoRoomInis>;

const zarnik::testsupport::TempDir& folder() {
    static const std::unique_ptr<zarnik::testsupport::TempDir> dir = [] {
        auto owned = std::make_unique<zarnik::testsupport::TempDir>("zarnik-catalog-bench");
        auto& d = *owned;
        std::vector<zarnik::testsupport::IsoRecord> cells;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) cells.push_back({static_cast<std::int16_t>(x + 32), static_cast<std::int16_t>(y + 1), 0});
        for (int i = 0; i < 300; ++i) {
            d.write(fmt::format("game/map{:03}.vkm", i),
                    zarnik::testsupport::map_text(64, 64, cells,
                                                  fmt::format("[Basic]\nName=Map {}\nGameMode=standard\nMaxPlayers=4\n"
                                                              "[Waypoints]\n0=10010\n1=20020\n2=30030\n3=40040\n",
                                                              i)));
        }
        return owned;
    }();
    return *dir;
}

void BM_SkirmishCatalog300(benchmark::State& state) {
    const auto& dir = folder();
    mf::map_log::set_thread_sink([](mf::map_log::Level, std::string_view, std::string_view) {});
    auto store = Store::from_ini_probe_root(dir / "game");
    for (auto _ : state) {
        auto records = mf::skirmish_scenario_records_in(dir / "game", *store, nullptr, std::nullopt,
                                                         zarnik::rules::ini::IniDialect::Classic);
        if (!records || records->size() < 300) state.SkipWithError("catalog failed");
        benchmark::DoNotOptimize(records);
    }
    mf::map_log::set_thread_sink({});
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 300));
}
BENCHMARK(BM_SkirmishCatalog300)->Unit(benchmark::kMillisecond);

void BM_SkirmishCatalog300ReadFloor(benchmark::State& state) {
    const auto& dir = folder();
    for (auto _ : state) {
        std::size_t sections = 0;
        for (const auto& entry : fs::directory_iterator(dir / "game")) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            sections += zarnik::rules::ini::IniFile::from_str(text, zarnik::rules::ini::IniDialect::Classic).sections().size();
        }
        benchmark::DoNotOptimize(sections);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 300));
}
BENCHMARK(BM_SkirmishCatalog300ReadFloor)->Unit(benchmark::kMillisecond);

}  // namespace
