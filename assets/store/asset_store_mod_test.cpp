// Mod sources of the store: opening with a mod, the mod's own files, bounded
// mod reads, and the rollback of a failed saved-game preparation.
#include <gtest/gtest.h>

#include "assets/store/asset_store.h"
#include "assets/install/client_install.h"
#include "assets/archive/mix_hash.h"
#include "testsupport/asset_log_capture.h"
#include "testsupport/install_tree.h"

namespace zarnik::assets::store {
namespace {

namespace fs = std::filesystem;
using testsupport::InstallTree;
using testsupport::mix_file;
using testsupport::TempDir;
using Store = AssetStore<NoRoomInis>;

std::string text(const std::optional<std::vector<std::uint8_t>>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
}

std::vector<std::string> labels(const std::vector<NamedArchive>& archives) {
    std::vector<std::string> out;
    for (const auto& a : archives) out.push_back(a.name);
    return out;
}

Store open_with_mod(const InstallTree& tree, const fs::path& mod,
                    assets::install::OzzarSetting::Value ozzar = assets::install::OzzarSetting::Auto) {
    auto store = Store::with_mod_and_ozzar(tree.root(), mod, MediaArchiveMode::cd_wildcard(), ozzar,
                                           assets::archive::ArchiveNames::defaults());
    EXPECT_TRUE(store.has_value()) << (store ? "" : store.error().display());
    return std::move(*store);
}

TEST(AssetStoreMod, OzzarWarningOnlyWhenOnAndMissing) {
    InstallTree tree;
    tree.expansion_required();
    const TempDir mod;
    for (const auto setting : {assets::install::OzzarSetting::On, assets::install::OzzarSetting::Auto, assets::install::OzzarSetting::Off}) {
        const testsupport::AssetLogCapture log;
        open_with_mod(tree, mod.path(), setting);
        const auto warnings = log.messages(store::log::Level::Warn);
        const bool warned = std::count(warnings.begin(), warnings.end(),
                                       "The Ozzar setting is On, but no ozzar.mix was found: the game reads the Ozzar "
                                       "way without Ozzar' own archive") == 1;
        EXPECT_EQ(warned, setting == assets::install::OzzarSetting::On);
    }
}

TEST(AssetStoreMod, ModFilesAndBoundedReads) {
    InstallTree tree;
    tree.expansion_required();
    tree.file("install.ini", "base");
    tree.archive("expandmd01.mix", {mix_file("in_install.shp", "i")});
    const TempDir mod;
    mod.write("Rules.ini", "mod rules");
    mod.write("rules.wasm", "one");
    mod.write("RULES.WASM", "two");
    const auto mod_archive = testsupport::write_mix({mix_file("in_mod.shp", "m")});
    mod.write("expandmd02.mix", std::string(mod_archive.begin(), mod_archive.end()));
    const testsupport::AssetLogCapture log;
    Store store = open_with_mod(tree, mod.path());

    ASSERT_NE(mod_loose_asset(store, "rules.ini"), nullptr);
    EXPECT_EQ(mod_loose_asset(store, "install.ini"), nullptr);
    EXPECT_EQ(read_mod_file_bounded(store, "rules.wasm", 100).error().display(),
              "The selected mod has multiple spellings of rules.wasm; keep only one copy");
    EXPECT_EQ(text(store.get("rules.wasm")), "<none>");  // the plain read refuses to pick one either
    EXPECT_TRUE(log.contains(store::log::Level::Warn, "The selected mod has multiple spellings of rules.wasm; keep only one copy"));
    EXPECT_EQ(text(store.get("rules.ini")), "mod rules");
    auto bounded = read_mod_file_bounded(store, "rules.ini", 9);
    ASSERT_TRUE(bounded.has_value() && bounded->has_value());
    EXPECT_FALSE(read_mod_file_bounded(store, "rules.ini", 8).has_value());
    EXPECT_EQ(read_mod_file_bounded(store, "install.ini", 100).value(), std::nullopt);

    EXPECT_TRUE(mod_supplies(store, "in_mod.shp"));
    EXPECT_TRUE(mod_supplies(store, "RULES.INI"));
    EXPECT_FALSE(mod_supplies(store, "in_install.shp"));
    EXPECT_FALSE(mod_supplies(store, "install.ini"));

    // Without a mod nothing is the mod's.
    auto plain = Store::with_mod_and_ozzar(tree.root(), std::nullopt, MediaArchiveMode::cd_wildcard(),
                                           assets::install::OzzarSetting::Auto, assets::archive::ArchiveNames::defaults());
    ASSERT_TRUE(plain.has_value());
    EXPECT_FALSE(mod_supplies(*plain, "in_install.shp"));
    EXPECT_EQ(mod_loose_asset(*plain, "install.ini"), nullptr);
}

// Every way into a mod file goes through the same checks: several spellings
// of one name are refused, and so is a file past the size cap (a sparse file,
// refused by its size before anything is read).
TEST(AssetStoreMod, EveryEntryPointChecksModFiles) {
    InstallTree tree;
    tree.expansion_required();
    const TempDir mod;
    mod.write("twice.shp", "one");
    mod.write("TWICE.SHP", "two");
    mod.write("good.shp", "good");
    mod.write("audio.idx", "one");
    mod.write("Audio.idx", "two");
    for (const char* name : {"audio.bag", "huge.shp"}) {
        fs::resize_file(mod.write(name, ""), ModSources::kModLooseReadLimit + 1);
    }
    const testsupport::AssetLogCapture log;
    Store store = open_with_mod(tree, mod.path());

    const std::string ambiguous = "The selected mod has multiple spellings of twice.shp; keep only one copy";
    const std::string too_large = AssetError::read_limit_exceeded(ModSources::kModLooseReadLimit,
                                                                  ModSources::kModLooseReadLimit + 1)
                                      .display();
    for (const auto& [name, error] : {std::pair<std::string, std::string>{"twice.shp", ambiguous}, {"huge.shp", too_large}}) {
        EXPECT_FALSE(store.get_shared(name)) << name;
        auto resolved = store.resolve_file_with_limit(name, std::nullopt);
        ASSERT_FALSE(resolved.has_value()) << name;
        EXPECT_EQ(resolved.error().display(), error);
        EXPECT_FALSE(store.resolve_ref(name)) << name;
        EXPECT_FALSE(mod_supplies(store, name)) << name;
        EXPECT_FALSE(store.loose_path(name)) << name;
        EXPECT_FALSE(store.get_ref(name)) << name;
        EXPECT_FALSE(store.load_file_from_mix(name)) << name;
    }
    EXPECT_TRUE(log.contains(store::log::Level::Warn, ambiguous));

    // A plain mod file passes every one of them.
    EXPECT_EQ(store.get_shared("good.shp").value().as_slice().size(), 4u);
    EXPECT_EQ(store.resolve_ref("good.shp").value().bytes.size(), 4u);
    EXPECT_TRUE(mod_supplies(store, "good.shp"));
    EXPECT_EQ(store.loose_path("good.shp"), mod.path() / "good.shp");

    // The audio pair: neither refused file is selected.
    select_audio_pair(store);
    ASSERT_FALSE(store.selected_audio_pairs().empty());
    EXPECT_FALSE(store.selected_audio_pairs()[0].idx.has_value());
    EXPECT_FALSE(store.selected_audio_pairs()[0].bag.has_value());
}

TEST(AssetStoreMod, ModSourcesAndSingleFolderStores) {
    InstallTree tree;
    tree.expansion_required();
    const TempDir first, second;
    Store store = open_with_mod(tree, first.path());
    install::ResourceConfig config;
    config.client_install = std::make_shared<install::ClientInstall>();
    store = Store::with_mod_sources(std::move(store), config);
    EXPECT_EQ(store.mod_folder(), first.path());  // no mod folder in the configuration: kept
    EXPECT_EQ(store.mod_sources().client_install(), config.client_install);
    config.mod_folder = util::packaging::mod_package::ModFolder::open(second.path()).value();
    config.client_install = nullptr;
    store = Store::with_mod_sources(std::move(store), config);
    EXPECT_EQ(store.mod_folder(), second.path());
    EXPECT_EQ(store.mod_sources().client_install(), nullptr);

    EXPECT_TRUE(Store::with_mod(tree.root()).has_value());
    EXPECT_FALSE(Store::with_mod(tree / "missing").has_value());
}

TEST(AssetStoreMod, FailedSavedLoadPutsTheStoreBack) {
    InstallTree tree;
    auto snow = testsupport::write_mix({mix_file("ice.sno", "ice"), mix_file("SIDEBAR.PAL", "snow palette")});
    tree.archive("base.mix", {mix_file("SIDEBAR.PAL", "base palette"), mix_file("snowmd.mix", snow)});
    auto probe = Store::from_ini_probe_root(tree.root());
    ASSERT_TRUE(probe.has_value());
    ASSERT_TRUE(probe->load_nested("base.mix"));
    Store store = std::move(*probe);
    ASSERT_TRUE(store.load_file_from_mix("SIDEBAR.PAL").has_value());
    const auto before_labels = labels(store.mounted_archives());
    const auto before_loads = store.cached_load_count();

    const auto failed = store.prepare_saved_load([](Store& s) -> std::expected<int, std::string> {
        s.activate_theater_archives("SNOW", std::vector<std::string>{"snowmd.mix"});
        EXPECT_EQ(s.active_theater(), "SNOW");
        return std::unexpected(std::string("broken save"));
    });
    EXPECT_EQ(failed.error(), "broken save");
    EXPECT_EQ(labels(store.mounted_archives()), before_labels);
    EXPECT_EQ(labels(store.unmounted_archives()), std::vector<std::string>{"base.mix -> snowmd.mix"});
    EXPECT_EQ(store.active_theater(), std::nullopt);
    EXPECT_FALSE(store.contains("ice.sno"));
    EXPECT_EQ(store.cached_load_count(), before_loads);
    const auto palette = store.load_file_from_mix("SIDEBAR.PAL");
    ASSERT_TRUE(palette.has_value());
    EXPECT_EQ(std::string(palette->bytes.as_slice().begin(), palette->bytes.as_slice().end()), "base palette");

    const auto worked = store.prepare_saved_load([](Store& s) -> std::expected<int, std::string> {
        s.activate_theater_archives("SNOW", std::vector<std::string>{"snowmd.mix"});
        return 7;
    });
    EXPECT_EQ(worked, 7);
    EXPECT_TRUE(store.contains("ice.sno"));
}

std::vector<std::string> walk(const Store& store, std::string_view name, PresentationLayer layer,
                              std::size_t limit = kPresentationReadLimit) {
    std::vector<std::string> out;
    auto candidates = presentation_asset_candidates(store, name, limit, layer);
    while (auto candidate = candidates.next()) {
        out.push_back(fmt::format("{}={}", candidate->label,
                                  std::string(candidate->bytes.begin(), candidate->bytes.end())));
    }
    return out;
}

TEST(AssetStoreMod, PresentationCandidatesByLayer) {
    InstallTree tree;
    tree.expansion_required();
    tree.file("mouse.shp", "install loose");
    tree.file("base.pal", "install pal");
    tree.archive("expandmd01.mix", {mix_file("mouse.shp", "install 01"), mix_file("ab.shp", "x")});
    tree.archive("expandmd03.mix", {mix_file("mouse.shp", "install 03")});
    const TempDir mod;
    mod.write("MOUSE.SHP", "mod loose");
    const auto mod_archive = testsupport::write_mix({mix_file("mouse.shp", "mod 02")});
    mod.write("expandmd02.mix", std::string(mod_archive.begin(), mod_archive.end()));
    Store store = open_with_mod(tree, mod.path());
    const std::string mod_loose = "loose:" + (mod / "MOUSE.SHP").string();
    const std::string base_loose = "loose:" + (tree / "mouse.shp").string();

    EXPECT_EQ(walk(store, "mouse.shp", PresentationLayer::Mod),
              (std::vector<std::string>{mod_loose + "=mod loose", "expandmd02.mix=mod 02"}));
    EXPECT_EQ(walk(store, "mouse.shp", PresentationLayer::Base),
              (std::vector<std::string>{base_loose + "=install loose", "expandmd03.mix=install 03",
                                        "expandmd01.mix=install 01"}));
    // A loose file of the installation is no mod candidate.
    EXPECT_EQ(walk(store, "base.pal", PresentationLayer::Mod), std::vector<std::string>{});
    EXPECT_EQ(walk(store, "base.pal", PresentationLayer::Base).size(), 1u);
    // The limit: an entry of exactly the limit is taken, a longer one passed over.
    EXPECT_EQ(walk(store, "mouse.shp", PresentationLayer::Mod, 9).size(), 2u);
    EXPECT_EQ(walk(store, "mouse.shp", PresentationLayer::Mod, 6), std::vector<std::string>{"expandmd02.mix=mod 02"});

    // Without a mod folder there is no mod layer.
    auto plain = Store::with_mod_and_ozzar(tree.root(), std::nullopt, MediaArchiveMode::cd_wildcard(),
                                           assets::install::OzzarSetting::Auto, assets::archive::ArchiveNames::defaults());
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(walk(*plain, "mouse.shp", PresentationLayer::Mod), std::vector<std::string>{});
    EXPECT_EQ(walk(*plain, "mouse.shp", PresentationLayer::Base).size(), 3u);

    // A sibling folder whose name only starts with the mod folder's is not the mod's.
    EXPECT_TRUE(store.mod_sources().under_mod_folder(mod / "sub" / "x.mix"));
    EXPECT_FALSE(store.mod_sources().under_mod_folder(fs::path(mod.path().string() + "b") / "x.mix"));
}

}  // namespace
}  // namespace zarnik::assets::store
