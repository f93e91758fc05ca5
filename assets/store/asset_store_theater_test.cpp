// Theater and sidebar activation, reading through unmounted archives and the load cache.
#include <gtest/gtest.h>

#include "assets/store/asset_store.h"
#include "assets/archive/mix_hash.h"
#include "testsupport/asset_log_capture.h"
#include "testsupport/install_tree.h"

namespace zarnik::assets::store {
namespace {

namespace fs = std::filesystem;
using testsupport::InstallTree;
using testsupport::mix_file;
using Store = AssetStore<NoRoomInis>;

const std::vector<std::string> kTemperate = {"temperat.mix", "tem.mix", "isotemmd.mix", "isotemp.mix"};
const std::vector<std::string> kSnow = {"snowmd.mix", "snow.mix", "sno.mix", "isosnomd.mix", "isosnow.mix"};

std::string text(const std::optional<std::vector<std::uint8_t>>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
}

std::vector<std::string> labels(const std::vector<NamedArchive>& archives) {
    std::vector<std::string> out;
    for (const auto& a : archives) out.push_back(a.name);
    return out;
}

Store probe(const InstallTree& tree, std::initializer_list<std::string_view> archives = {}) {
    auto store = Store::from_ini_probe_root(tree.root());
    EXPECT_TRUE(store);
    for (auto name : archives) EXPECT_TRUE(store->load_nested(name));
    return std::move(*store);
}

TEST(TheaterArchives, SwitchingMovesArchivesOutAndBackWithoutReopening) {
    InstallTree tree;
    tree.archive("base.mix", {mix_file("both.pal", "base"), mix_file("late.txt", "base late")});
    auto temperat = testsupport::write_mix({mix_file("clear.tem", "temperate tile"), mix_file("both.pal", "temperate")});
    auto tem = testsupport::write_mix({mix_file("only.tem", "in tem")});
    auto snow = testsupport::write_mix({mix_file("both.pal", "snow"), mix_file("ice.sno", "ice")});
    tree.archive("iv2md.mix", {mix_file("snowmd.mix", snow), mix_file("temperat.mix", temperat), mix_file("tem.mix", tem)});
    tree.archive("isosnow.mix");
    testsupport::AssetLogCapture log;
    auto store = probe(tree, {"iv2md.mix", "base.mix"});

    store.activate_theater_archives("TEMPERATE", kTemperate);
    EXPECT_EQ(store.active_theater(), "TEMPERATE");
    EXPECT_EQ(store.theater_archive_names(), (std::vector<std::string>{"temperat.mix", "tem.mix"}));
    EXPECT_EQ(text(store.get_installed("only.tem")), "in tem");
    EXPECT_EQ(text(store.get_installed("both.pal")), "base");  // mounted before the theater
    EXPECT_TRUE(log.contains(store::log::Level::Debug, "isotemmd.mix not found (optional, skipping)"));
    const std::uint8_t* tem_bytes = store.mounted_archives()[3].archive.data().data();

    store.activate_theater_archives("SNOW", kSnow);
    EXPECT_EQ(labels(store.mounted_archives()),
              (std::vector<std::string>{"iv2md.mix", "base.mix", "iv2md.mix -> snowmd.mix", "isosnow.mix"}));
    EXPECT_EQ(labels(store.unmounted_archives()),
              (std::vector<std::string>{"iv2md.mix -> temperat.mix", "iv2md.mix -> tem.mix"}));
    EXPECT_FALSE(store.get_installed("only.tem"));
    EXPECT_EQ(text(store.get_installed("ice.sno")), "ice");
    EXPECT_TRUE(archive_is_known(store, "snowmd.mix"));
    EXPECT_TRUE(archive_is_known(store, "tem.mix"));

    store.activate_theater_archives("snow", kSnow);  // same theater in another case: nothing happens
    EXPECT_EQ(store.mounted_archives().size(), 4u);

    store.activate_theater_archives("TEMPERATE", kTemperate);
    EXPECT_EQ(text(store.get_installed("only.tem")), "in tem");
    EXPECT_EQ(store.mounted_archives().back().archive.data().data(), tem_bytes);  // not read again
    EXPECT_FALSE(store.get_installed("ice.sno"));
}

TEST(TheaterArchives, TheaterEntriesWinOverLaterArchivesUntilTheSwitch) {
    InstallTree tree;
    tree.archive("temperat.mix", {mix_file("x.pal", "temperate")});
    tree.archive("later.mix", {mix_file("x.pal", "later")});
    auto store = probe(tree);
    store.activate_theater_archives("TEMPERATE", kTemperate);
    ASSERT_TRUE(store.load_nested("later.mix"));
    EXPECT_EQ(text(store.get_installed("x.pal")), "temperate");
    store.activate_theater_archives("SNOW", kSnow);
    EXPECT_EQ(text(store.get_installed("x.pal")), "later");
}

TEST(TheaterArchives, LooseArchiveReplacesTheUnmountedCopyAndBrokenOnesAreSkipped) {
    InstallTree tree;
    tree.archive("isosnow.mix", {mix_file("a.sno", "old")});
    tree.file("snow.mix", "xx");
    testsupport::AssetLogCapture log;
    auto store = probe(tree);
    store.activate_theater_archives("SNOW", kSnow);
    EXPECT_TRUE(log.contains(store::log::Level::Warn,
                             "Theater SNOW: skipping optional archive snow.mix: Invalid MIX archive: File too small: "
                             "2 bytes (need at least 4)"));
    store.activate_theater_archives("TEMPERATE", kTemperate);
    ASSERT_EQ(labels(store.unmounted_archives()), (std::vector<std::string>{"isosnow.mix"}));
    tree.archive("isosnow.mix", {mix_file("a.sno", "new")});
    store.activate_theater_archives("SNOW", kSnow);
    EXPECT_TRUE(store.unmounted_archives().empty());
    EXPECT_EQ(text(store.get_installed("a.sno")), "new");
}

TEST(TheaterArchives, UnmountedTheatersAreReadable) {
    InstallTree tree;
    auto isosnomd = testsupport::write_mix({mix_file("deep.sno", "deep")});
    tree.archive("snow.mix", {mix_file("snow.ini", "[Snow]"), mix_file("isosnomd.mix", isosnomd)});
    auto temperat = testsupport::write_mix({mix_file("tile.tem", "temperate tile")});
    auto tem = testsupport::write_mix({mix_file("t.tem", "t")});
    tree.archive("cache.mix", {mix_file("temperat.mix", temperat), mix_file("tem.mix", tem)});
    tree.file("loose.sno", "loose");
    auto store = probe(tree, {"cache.mix"});
    store.activate_theater_archives("TEMPERATE", kTemperate);

    auto snow = theater_archives_unmounted(store, kSnow);
    ASSERT_EQ(snow.size(), 2u);
    EXPECT_EQ(snow[0].label, "snow.mix");
    EXPECT_EQ(snow[1].label, "snow.mix -> isosnomd.mix");
    ASSERT_NE(snow[1].archive(), nullptr);
    auto deep = resolve_ref_with_unmounted(store, "deep.sno", snow);
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->second, "snow.mix -> isosnomd.mix");
    EXPECT_EQ(resolve_ref_with_unmounted(store, "loose.sno", snow)->second, "loose:" + (tree / "loose.sno").string());
    EXPECT_EQ(resolve_ref_with_unmounted(store, "tile.tem", snow)->second, "cache.mix -> temperat.mix");
    EXPECT_FALSE(resolve_ref_with_unmounted(store, "missing.sno", snow));

    // The active theater's own archives are mounted: no entries for them.
    EXPECT_TRUE(theater_archives_unmounted(store, kTemperate).empty());

    // Archives of the theater that left the search order are borrowed from the unmounted list.
    store.activate_theater_archives("SNOW", kSnow);
    auto temperate = theater_archives_unmounted(store, kTemperate);
    ASSERT_EQ(temperate.size(), 2u);
    EXPECT_EQ(temperate[0].borrowed, &store.unmounted_archives()[0].archive);
}

TEST(TheaterArchives, AnIndexedButUnreadableEntryHidesUnmountedCopies) {
    InstallTree tree;
    auto layout = testsupport::mix_layout({{static_cast<std::int32_t>(archive::mix_hash::mix_hash("x.pal")), 100, 5}}, {});
    auto broken = testsupport::write_mix_layout(layout);
    tree.file("broken.mix", std::string(broken.begin(), broken.end()));
    tree.archive("snow.mix", {mix_file("x.pal", "snow")});
    auto store = probe(tree, {"broken.mix"});
    auto snow = theater_archives_unmounted(store, kSnow);
    ASSERT_EQ(snow.size(), 1u);
    EXPECT_FALSE(resolve_ref_with_unmounted(store, "x.pal", snow));
}

TEST(SidebarArchives, SidesSwitchAndDropTheirPalettes) {
    InstallTree tree;
    tree.archive("sidec01md.mix", {mix_file("SIDEBAR.PAL", "side 1 md")});
    tree.archive("sidec01.mix", {mix_file("SIDEBAR.PAL", "side 1"), mix_file("cursor.shp", "c1")});
    tree.archive("sidec02.mix", {mix_file("SIDEBAR.PAL", "side 2")});
    tree.archive("sidenc12.mix");
    tree.archive("sidec12.mix");
    tree.archive("sidec123md.mix");
    testsupport::AssetLogCapture log;
    auto store = probe(tree);

    EXPECT_EQ(store.activate_sidebar_archives(0), false);
    EXPECT_EQ(store.activate_sidebar_archives(-3), false);
    ASSERT_EQ(store.activate_sidebar_archives(1), true);
    EXPECT_EQ(store.sidebar_archive_names(), (std::vector<std::string>{"sidec01md.mix", "sidec01.mix"}));
    auto pal = store.load_file_from_mix("sidebar.pal");
    ASSERT_TRUE(pal);
    EXPECT_EQ(std::string(pal->bytes.as_slice().begin(), pal->bytes.as_slice().end()), "side 1 md");
    EXPECT_EQ(*pal->source, "sidec01md.mix");
    // A second load shares the cached copy.
    EXPECT_EQ(store.load_file_from_mix("SIDEBAR.PAL")->bytes.data(), pal->bytes.data());

    log.clear();
    ASSERT_EQ(store.activate_sidebar_archives(2), true);
    EXPECT_TRUE(log.contains(store::log::Level::Debug, "sidec02md.mix not found (optional, skipping)"));
    EXPECT_TRUE(log.contains(store::log::Level::Debug, "sidenc02.mix not found (optional, skipping)"));
    auto pal2 = store.load_file_from_mix("SIDEBAR.PAL");
    EXPECT_EQ(std::string(pal2->bytes.as_slice().begin(), pal2->bytes.as_slice().end()), "side 2");
    // Files of the previous side are not served from the cache either.
    EXPECT_FALSE(store.load_file_from_mix("cursor.shp"));

    EXPECT_EQ(store.activate_sidebar_archives(12), true);
    EXPECT_EQ(store.sidebar_archive_names(), (std::vector<std::string>{"sidec12.mix", "sidenc12.mix"}));
    // Side 123: its expansion archive mounts, then the required one is missing.
    EXPECT_EQ(store.activate_sidebar_archives(123), false);
    EXPECT_EQ(store.sidebar_archive_names(), (std::vector<std::string>{"sidec123md.mix"}));
    EXPECT_FALSE(archive_is_known(store, "sidec12.mix") && store.mounted_archives().back().name == "sidec12.mix");

    // The same side twice: its archives move to the end of the search order.
    ASSERT_TRUE(store.activate_sidebar_archives(2));
    ASSERT_TRUE(store.load_nested("sidenc12.mix"));
    ASSERT_TRUE(store.activate_sidebar_archives(2));
    EXPECT_EQ(store.mounted_archives().back().name, "sidec02.mix");
}

TEST(SidebarArchives, BrokenArchivesAreErrors) {
    InstallTree tree;
    tree.file("sidec05.mix", "no");
    auto store = probe(tree);
    auto r = store.activate_sidebar_archives(5);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), AssetError::Kind::InvalidMixHeader);
}

TEST(LoadCache, NeverServesFilesOfArchivesThatLeftTheSearchOrder) {
    InstallTree tree;
    tree.archive("temperat.mix", {mix_file("theater.pal", "temperate")});
    tree.archive("snow.mix", {mix_file("theater.pal", "snow")});
    tree.archive("base.mix", {mix_file("mouse.sha", "base")});
    tree.file("loose.sha", "loose");
    auto store = probe(tree, {"base.mix"});
    store.activate_theater_archives("TEMPERATE", kTemperate);
    auto t = store.load_file_from_mix("theater.pal");
    ASSERT_TRUE(t);
    EXPECT_EQ(*t->source, "temperat.mix");
    ASSERT_TRUE(store.load_file_from_mix("mouse.sha"));
    ASSERT_TRUE(store.load_file_from_mix("loose.sha"));
    EXPECT_EQ(store.cached_load_count(), 3u);

    store.activate_theater_archives("SNOW", kSnow);
    auto s = store.load_file_from_mix("theater.pal");
    ASSERT_TRUE(s);
    EXPECT_EQ(std::string(s->bytes.as_slice().begin(), s->bytes.as_slice().end()), "snow");
    EXPECT_EQ(*s->source, "snow.mix");
    EXPECT_EQ(store.cached_load_count(), 3u);  // the other entries stay
    // The copy handed out before the switch stays valid.
    EXPECT_EQ(std::string(t->bytes.as_slice().begin(), t->bytes.as_slice().end()), "temperate");

    // Pinning a cached name drops its entry; the pinned archive answers.
    auto temperat = archive::MixArchive::load(tree / "temperat.mix");
    std::vector<std::string> names = {"theater.pal", "loose.sha"};
    std::vector<PinnedNames::Source> sources;
    sources.push_back(PinnedNames::Source::own("temperat.mix", std::move(*temperat)));
    store.replace_pinned_names(PinnedNames::create(names, std::move(sources)));
    EXPECT_EQ(*store.load_file_from_mix("theater.pal")->source, "temperat.mix");
    EXPECT_FALSE(store.load_file_from_mix("loose.sha"));
    store.take_pinned_names();
    EXPECT_EQ(*store.load_file_from_mix("theater.pal")->source, "snow.mix");
    EXPECT_EQ(*store.load_file_from_mix("loose.sha")->source, "loose:" + (tree / "loose.sha").string());
}

}  // namespace
}  // namespace zarnik::assets::store
