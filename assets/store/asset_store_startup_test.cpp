// Start-up mounting order, the classic launch mode, media archives and INI roots.
#include <gtest/gtest.h>

#include "assets/store/asset_store.h"
#include "testsupport/asset_log_capture.h"
#include "testsupport/install_tree.h"
#include "util/platform/iv2_launch.h"

namespace zarnik::assets::store {
namespace {

namespace fs = std::filesystem;
using testsupport::InstallTree;
using testsupport::mix_file;
using Store = AssetStore<NoRoomInis>;

// Sets the classic launch mode for the life of the value.
struct ClassicLaunch {
    bool previous = util::platform::iv2_launch::enabled();
    ClassicLaunch() { util::platform::iv2_launch::IV2_REQUESTED.store(true); }
    ~ClassicLaunch() { util::platform::iv2_launch::IV2_REQUESTED.store(previous); }
};

std::vector<std::string> labels(const std::vector<NamedArchive>& archives) {
    std::vector<std::string> out;
    for (const auto& a : archives) out.push_back(a.name);
    return out;
}

std::string which(const Store& store, std::string_view name = "which.txt") {
    auto bytes = store.get_installed(name);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
}

Store::Options options_for(const InstallTree& tree) {
    Store::Options options;
    options.install_root = tree.root();
    return options;
}

TEST(StartupArchives, ExpansionInstallMountsInTheFixedOrder) {
    InstallTree tree;
    tree.expansion_required();
    for (std::string_view name : {"langmd.mix", "language.mix", "expandmd01.mix", "expandmd02.mix", "audiomd.mix",
                                  "audio.mix", "ecache02.mix", "elocal01.mix", "genermd.mix", "isogen.mix",
                                  "mapsmd01.mix", "multimd.mix", "thememd.mix", "theme.mix", "movmd01.mix"})
        tree.archive(name);
    tree.file("ecache01.mix", "not an archive");
    testsupport::AssetLogCapture log;
    IssueList issues;
    auto store = Store::open_startup_archives(options_for(tree), &issues);
    ASSERT_TRUE(store) << store.error().display();
    EXPECT_TRUE(issues.empty()) << issues.front().name << ": " << issues.front().message;
    const std::vector<std::string> expected = {
        "langmd.mix",  "language.mix", "expandmd02.mix", "expandmd01.mix", "iv2md.mix",  "iv2.mix",
        "cachemd.mix", "cache.mix",    "localmd.mix",    "local.mix",      "audiomd.mix", "ecache02.mix",
        "elocal01.mix", "conqmd.mix",  "genermd.mix",    "isogen.mix",     "conquer.mix", "cameomd.mix",
        "cameo.mix",   "mapsmd01.mix", "multimd.mix",    "thememd.mix",    "theme.mix",   "movmd01.mix",
    };
    EXPECT_EQ(labels(store->mounted_archives()), expected);
    EXPECT_EQ(which(*store), "langmd.mix");
    EXPECT_TRUE(log.contains(store::log::Level::Info, "Retail archive search order (24 registered archives, first match wins):"));
    EXPECT_TRUE(log.contains(store::log::Level::Info, "  [ 0] langmd.mix (1 entries)"));
    EXPECT_TRUE(log.contains(store::log::Level::Info, "  [23] movmd01.mix (1 entries)"));
    EXPECT_TRUE(log.contains(store::log::Level::Debug, "audio.mix not found (optional, skipping)") == false);
    bool skipped_bad_cache = false;
    for (const auto& m : log.messages(store::log::Level::Debug))
        skipped_bad_cache |= m.starts_with("Skipping media archive " + (tree / "ecache01.mix").string() + ": ");
    EXPECT_TRUE(skipped_bad_cache);
    EXPECT_FALSE(store->loose_files().empty());
}

TEST(StartupArchives, ExpansionArchivesWinUnlessTheClassicModeDefersThem) {
    InstallTree tree;
    tree.expansion_required();
    tree.archive("cachemd.mix", {mix_file("x.txt", "md")});
    tree.archive("cache.mix", {mix_file("x.txt", "classic"), mix_file("y.txt", "classic only")});
    tree.archive("audio.mix");
    {
        auto store = Store::open_startup_archives(options_for(tree));
        ASSERT_TRUE(store);
        EXPECT_EQ(which(*store, "x.txt"), "md");
    }
    ClassicLaunch classic;
    auto store = Store::open_startup_archives(options_for(tree));
    ASSERT_TRUE(store) << store.error().display();
    EXPECT_EQ(which(*store, "x.txt"), "classic");
    const std::vector<std::string> expected = {"iv2.mix",   "cache.mix",   "local.mix",   "audio.mix", "conquer.mix",
                                               "cameo.mix", "iv2md.mix",   "cachemd.mix", "localmd.mix", "conqmd.mix",
                                               "cameomd.mix"};
    EXPECT_EQ(labels(store->mounted_archives()), expected);
    EXPECT_TRUE(store->deferred_md_archive_names().empty());
}

TEST(StartupArchives, ClassicOnlyInstallStartsOnlyInTheClassicMode) {
    InstallTree tree;
    tree.classic_required();
    auto refused = Store::open_startup_archives(options_for(tree));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().display(), "Asset not found: iv2md.mix");

    ClassicLaunch classic;
    testsupport::AssetLogCapture log;
    auto store = Store::open_startup_archives(options_for(tree));
    ASSERT_TRUE(store) << store.error().display();
    EXPECT_TRUE(log.contains(store::log::Level::Debug, "-iv2: mounted md fallback archive iv2md.mix: false"));
}

TEST(StartupArchives, MissingArchivesFailOrBecomeIssues) {
    InstallTree tree;
    tree.expansion_required();
    fs::remove(tree / "cache.mix");
    auto failed = Store::open_startup_archives(options_for(tree));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), AssetError::asset_not_found("cache.mix"));

    auto inspected = Store::inspect_install(tree.root(), MediaArchiveMode::cd_wildcard());
    ASSERT_TRUE(inspected);
    const IssueList& issues = inspected->second;
    ASSERT_GE(issues.size(), 1u);
    EXPECT_EQ(issues[0], (ArchiveIssue{"cache.mix", "Asset not found: cache.mix", true}));
    // The media and the multiplayer archive are missing too: optional issues.
    std::vector<std::string> names;
    for (const auto& issue : issues) names.push_back(issue.name);
    EXPECT_EQ(names, (std::vector<std::string>{"cache.mix", "MAPSMD*.MIX", "multimd.mix", "MOVMD*.MIX"}));
    EXPECT_FALSE(issues[1].required);

    testsupport::AssetLogCapture log;
    tree.archive("cache.mix");
    auto started = Store::open_startup_archives(options_for(tree));
    ASSERT_TRUE(started);
    EXPECT_TRUE(log.contains(store::log::Level::Warn,
                             "Skipping unavailable optional archive multimd.mix: Asset not found: multimd.mix"));
    EXPECT_TRUE(log.contains(store::log::Level::Warn,
                             "Skipping unavailable optional archive MAPSMD*.MIX: Asset not found: MAPSMD*.MIX"));
}

TEST(StartupArchives, BrokenOptionalArchivesAreSkippedBrokenRequiredOnesFail) {
    InstallTree tree;
    tree.expansion_required();
    tree.file("genermd.mix", "xx");
    testsupport::AssetLogCapture log;
    ASSERT_TRUE(Store::open_startup_archives(options_for(tree)));
    EXPECT_TRUE(log.contains(store::log::Level::Warn,
                             "Skipping unavailable optional archive genermd.mix: Invalid MIX archive: File too small: "
                             "2 bytes (need at least 4)"));
    tree.file("conquer.mix", "xx");
    auto failed = Store::open_startup_archives(options_for(tree));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind(), AssetError::Kind::InvalidMixHeader);
}

TEST(StartupArchives, OzzarArchiveAndLanguageOrder) {
    InstallTree tree;
    tree.expansion_required();
    tree.archive("langmd.mix");
    tree.archive("ozzar.mix");
    auto options = options_for(tree);
    auto automatic = Store::open_startup_archives(options);
    ASSERT_TRUE(automatic);
    EXPECT_EQ(automatic->mounted_archives().front().name, "langmd.mix");
    EXPECT_FALSE(archive_is_known(*automatic, "ozzar.mix"));

    options.ozzar = assets::install::OzzarSetting::On;
    auto on = Store::open_startup_archives(options);
    ASSERT_TRUE(on);
    auto l = labels(on->mounted_archives());
    EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + 8),
              (std::vector<std::string>{"ozzar.mix", "iv2md.mix", "iv2.mix", "cachemd.mix", "cache.mix", "localmd.mix",
                                        "local.mix", "langmd.mix"}));

    // Auto with a mod folder that ships ozzar.mix mounts it.
    testsupport::TempDir mod;
    options.ozzar = assets::install::OzzarSetting::Auto;
    options.mod_folder = mod.path();
    fs::rename(tree / "ozzar.mix", mod / "OZZAR.MIX");
    auto with_mod = Store::open_startup_archives(options);
    ASSERT_TRUE(with_mod);
    EXPECT_EQ(with_mod->mounted_archives().front().name, "ozzar.mix");
}

TEST(StartupArchives, AudioMdHidesAudio) {
    InstallTree tree;
    tree.expansion_required();
    tree.archive("audiomd.mix");
    tree.archive("audio.mix");
    auto store = Store::open_startup_archives(options_for(tree));
    ASSERT_TRUE(store);
    EXPECT_TRUE(archive_is_known(*store, "audiomd.mix"));
    EXPECT_FALSE(archive_is_known(*store, "audio.mix"));
}

TEST(StartupArchives, ModFolderOverlaysLooseFilesAndMediaArchives) {
    InstallTree tree;
    tree.expansion_required();
    tree.file("rules.ini", "base rules");
    tree.archive("mapsmd01.mix", {mix_file("map.txt", "base map")});
    testsupport::TempDir mod;
    mod.write("RULES.INI", "mod rules");
    auto mod_maps = testsupport::write_mix({mix_file("map.txt", "mod map")});
    mod.write("MAPSMD01.MIX", std::string(mod_maps.begin(), mod_maps.end()));
    auto options = options_for(tree);
    options.mod_folder = mod.path();
    auto store = Store::open_startup_archives(options);
    ASSERT_TRUE(store);
    EXPECT_EQ(which(*store, "rules.ini"), "mod rules");
    const LooseAsset* rules = store->installed_loose_asset("rules.ini");
    ASSERT_NE(rules, nullptr);
    ASSERT_NE(rules->shadowed(), nullptr);
    EXPECT_EQ(rules->shadowed()->path(), tree / "rules.ini");
    EXPECT_EQ(which(*store, "map.txt"), "mod map");
    EXPECT_TRUE(archive_is_known(*store, "MAPSMD01.MIX"));
}

TEST(StartupArchives, NestedArchivesAreCataloguedFromTheEarliestHolder) {
    InstallTree tree;
    tree.expansion_required();
    auto snow1 = testsupport::write_mix({mix_file("which.txt", "snow in iv2md")});
    auto snow2 = testsupport::write_mix({mix_file("which.txt", "snow in iv2")});
    auto empty = testsupport::write_mix({});
    tree.archive("iv2md.mix", {mix_file("snowmd.mix", snow1), mix_file("lunar.mix", empty)});
    tree.archive("iv2.mix", {mix_file("snowmd.mix", snow2)});
    testsupport::AssetLogCapture log;
    auto store = Store::open_startup_archives(options_for(tree));
    ASSERT_TRUE(store);
    EXPECT_EQ(labels(store->unmounted_archives()), (std::vector<std::string>{"iv2md.mix -> snowmd.mix"}));
    EXPECT_TRUE(log.contains(store::log::Level::Info, "Catalogued 1 unregistered named nested archives"));
    // Asked for by name, the catalogued archive joins the search order.
    ASSERT_TRUE(store->mount_named_archive("snowmd.mix", true));
    EXPECT_EQ(store->mounted_archives().back().name, "iv2md.mix -> snowmd.mix");
    EXPECT_TRUE(store->unmounted_archives().empty());
}

TEST(StartupArchives, LoadingAndNeutralArchives) {
    InstallTree tree;
    tree.expansion_required();
    tree.archive("loadmd.mix");
    auto store = Store::open_startup_archives(options_for(tree));
    ASSERT_TRUE(store);
    EXPECT_EQ(store->register_loading_archives(), false);  // load.mix is missing
    EXPECT_TRUE(archive_is_known(*store, "loadmd.mix"));
    tree.archive("load.mix");
    tree.archive("neutral.mix");
    auto again = Store::open_startup_archives(options_for(tree));
    EXPECT_EQ(again->register_loading_archives(), true);
    EXPECT_EQ(again->register_neutral_archives(), false);  // ntrlmd.mix first, and it is missing
    EXPECT_FALSE(archive_is_known(*again, "neutral.mix"));
    ClassicLaunch classic;
    EXPECT_EQ(again->register_neutral_archives(), true);
}

TEST(StartupArchives, InvalidArchiveNamesAndUnreadableRoots) {
    InstallTree tree;
    tree.expansion_required();
    auto options = options_for(tree);
    options.names.map_prefix = "";
    auto bad = Store::open_startup_archives(options);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().display(),
              "Parse error in archive names file: archive map_prefix must be a nonempty prefix of ASCII letters, "
              "digits, _ or -");
    options = options_for(tree);
    options.install_root = tree / "missing";
    EXPECT_EQ(Store::open_startup_archives(options).error().kind(), AssetError::Kind::Io);
}

TEST(WithIniRoots, TheTripletMustBePresentExceptForTheDefaultProfile) {
    InstallTree tree;
    tree.expansion_required();
    tree.file("artmd.ini", "[x]");
    tree.file("aimd.ini", "");
    util::platform::IniRootConfig config;
    config.profile = util::platform::IniProfile::Auto;
    auto failed = Store::with_ini_roots(*Store::open_startup_archives(options_for(tree)), config);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().display(),
              "Parse error in INI root selection file: selected Auto INI profile has missing, unreadable or empty "
              "roots: rulesmd.ini, aimd.ini; use custom with a complete triplet for other file names; no files were "
              "mixed");
    config.profile = util::platform::IniProfile::Vk;
    testsupport::AssetLogCapture log;
    auto vk = Store::with_ini_roots(*Store::open_startup_archives(options_for(tree)), config);
    ASSERT_TRUE(vk);
    EXPECT_EQ(vk->ini_roots(), util::platform::IniRoots::defaults());
    ASSERT_FALSE(log.messages(store::log::Level::Info).empty());
    EXPECT_TRUE(log.messages(store::log::Level::Info).back().starts_with("Selected INI roots: IniRoots { profile: Vk, rules: \"rulesmd.ini\""));

    config.profile = util::platform::IniProfile::Custom;
    config.rules = "myrules.ini";
    config.art = "artmd.ini";
    config.ai = "myai.ini";
    tree.file("myrules.ini", "[General]");
    tree.file("myai.ini", "[AI]");
    auto custom = Store::with_ini_roots(*Store::open_startup_archives(options_for(tree)), config);
    ASSERT_TRUE(custom) << custom.error().display();
    EXPECT_EQ(custom->ini_roots().rules, "myrules.ini");
    EXPECT_EQ(custom->ini_roots().profile, util::platform::IniProfile::Custom);
}

TEST(MediaArchives, NumberedDiscArchives) {
    InstallTree tree;
    tree.expansion_required();
    tree.archive("mapsmd03.mix");
    tree.archive("movies03.mix");
    auto options = options_for(tree);
    options.media = MediaArchiveMode::numbered(2);
    testsupport::AssetLogCapture log;
    IssueList issues;
    auto store = Store::open_startup_archives(options, &issues);
    ASSERT_TRUE(store);
    EXPECT_TRUE(archive_is_known(*store, "mapsmd03.mix"));
    EXPECT_TRUE(archive_is_known(*store, "movies03.mix"));
    EXPECT_TRUE(log.contains(store::log::Level::Debug, "maps03.mix not found (optional, skipping)"));
    EXPECT_TRUE(log.contains(store::log::Level::Debug, "movmd03.mix not found (optional, skipping)"));
    EXPECT_EQ(issues, (IssueList{{"multimd.mix", "Asset not found: multimd.mix", false}}));

    fs::remove(tree / "movies03.mix");
    fs::remove(tree / "mapsmd03.mix");
    IssueList missing;
    ASSERT_TRUE(Store::open_startup_archives(options, &missing));
    EXPECT_EQ(missing, (IssueList{{"mapsmd03.mix", "Asset not found: mapsmd03.mix", false},
                                  {"multimd.mix", "Asset not found: multimd.mix", false},
                                  {"movies03.mix", "Asset not found: movies03.mix", false}}));
}

TEST(MediaArchives, WildcardsOnAClassicOnlyDisc) {
    InstallTree tree;
    tree.expansion_required();
    tree.archive("maps01.mix");
    tree.archive("maps02.mix");
    tree.archive("movies01.mix");
    tree.archive("multimd.mix");
    IssueList issues;
    auto store = Store::open_startup_archives(options_for(tree), &issues);
    ASSERT_TRUE(store);
    EXPECT_TRUE(archive_is_known(*store, "maps01.mix"));
    EXPECT_TRUE(archive_is_known(*store, "maps02.mix"));
    EXPECT_TRUE(archive_is_known(*store, "movies01.mix"));
    EXPECT_EQ(issues, (IssueList{{"MAPSMD*.MIX", "Asset not found: MAPSMD*.MIX", false}}));
}

TEST(MediaArchives, MovieArchivesInTheMixfilesFolder) {
    InstallTree tree;
    tree.expansion_required();
    tree.archive("mapsmd01.mix");
    tree.archive("multimd.mix");
    fs::create_directory(tree / "MixFiles");
    tree.archive("MixFiles/movmd03.mix");
    IssueList issues;
    auto store = Store::open_startup_archives(options_for(tree), &issues);
    ASSERT_TRUE(store);
    EXPECT_TRUE(issues.empty());
    EXPECT_EQ(store->mounted_archives().back().name, "MIXFILES\\movmd03.mix");
}

}  // namespace
}  // namespace zarnik::assets::store
