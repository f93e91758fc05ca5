// Name resolution, loose folders, registration and folder look-ups of the store.
#include "assets/store/asset_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include <fmt/format.h>

#include "assets/archive/mix_hash.h"
#include "testsupport/asset_log_capture.h"
#include "testsupport/install_tree.h"

namespace zarnik::assets::store {
namespace {

namespace fs = std::filesystem;
using testsupport::InstallTree;
using testsupport::mix_file;
using Store = AssetStore<NoRoomInis>;

std::string text(const std::optional<std::span<const std::uint8_t>>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
}
std::string text(const std::optional<std::vector<std::uint8_t>>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
}

// A room source that lists a few INI names.
struct FakeRoom {
    std::map<std::string, std::optional<std::string>> files;
    RoomIniAnswer raw(std::string_view name) const {
        auto it = files.find(std::string(name));
        if (it == files.end()) return RoomIniAnswer::not_room_file();
        if (!it->second) return RoomIniAnswer::absent();
        return RoomIniAnswer::present(
            std::span(reinterpret_cast<const std::uint8_t*>(it->second->data()), it->second->size()));
    }
};

// A probe-root store over the tree with the named archives mounted in order.
template <typename S = Store>
S store_with(const InstallTree& tree, std::initializer_list<std::string_view> archives) {
    auto store = S::from_ini_probe_root(tree.root());
    EXPECT_TRUE(store);
    for (auto name : archives) EXPECT_TRUE(store->load_nested(name));
    return std::move(*store);
}

TEST(AssetStoreResolution, LooseBeforeArchivesAndFirstRegisteredArchiveWins) {
    InstallTree tree;
    tree.archive("first.mix", {mix_file("shared.txt", "from first"), mix_file("rules.ini", "archived rules"),
                               mix_file("gone.ini", "archived gone")});
    tree.archive("second.mix", {mix_file("shared.txt", "from second"), mix_file("only2.txt", "two")});
    tree.file("RULES.INI", "loose rules");
    tree.file("gone.ini", "loose gone");
    testsupport::AssetLogCapture log;
    auto store = store_with(tree, {"first.mix", "second.mix"});
    EXPECT_TRUE(log.contains(store::log::Level::Info, "Registered second.mix at priority 1 (3 entries)"));

    EXPECT_EQ(text(store.get_installed("shared.txt")), "from first");
    EXPECT_EQ(text(store.get_ref_installed("only2.txt")), "two");
    EXPECT_EQ(text(store.get_installed("rules.ini")), "loose rules");
    EXPECT_TRUE(store.contains("Rules.Ini"));
    EXPECT_EQ(store.loose_path("rules.ini"), tree / "RULES.INI");
    auto resolved = store.resolve_file_with_limit("shared.txt", std::nullopt);
    ASSERT_TRUE(resolved && *resolved);
    EXPECT_EQ((*resolved)->source, "first.mix");
    EXPECT_EQ((*resolved)->id, archive::mix_hash::mix_hash("shared.txt"));
    auto shared = store.get_shared("only2.txt");
    ASSERT_TRUE(shared);
    EXPECT_TRUE(shared->is_mapped());

    // A name with a folder part is never a loose file.
    tree.file("sub/x.txt", "in a folder");
    EXPECT_FALSE(store.get_installed("sub/x.txt"));
    EXPECT_FALSE(store.contains("sub/x.txt"));

    // A loose file that cannot be read lets the archive entry answer.
    fs::remove(tree / "gone.ini");
    EXPECT_EQ(text(store.get_installed("gone.ini")), "archived gone");
    EXPECT_TRUE(store.contains("gone.ini"));
}

TEST(AssetStoreResolution, ReadLimitsOnLooseFilesAndEntries) {
    InstallTree tree;
    tree.archive("a.mix", {mix_file("entry.bin", std::string(50, 'e'))});
    tree.file("loose.bin", std::string(40, 'l'));
    auto store = store_with(tree, {"a.mix"});
    EXPECT_TRUE(*store.resolve_file_with_limit("entry.bin", 50));
    EXPECT_EQ(store.resolve_file_with_limit("entry.bin", 49).error(), AssetError::read_limit_exceeded(49, 50));
    EXPECT_TRUE(*store.resolve_file_with_limit("loose.bin", 40));
    EXPECT_EQ(store.resolve_file_with_limit("loose.bin", 39).error(), AssetError::read_limit_exceeded(39, 40));
    EXPECT_FALSE(*store.resolve_file_with_limit("missing.bin", 10));
    EXPECT_EQ(store.resolve_ref_bounded("entry.bin", 49).error(), AssetError::read_limit_exceeded(49, 50));
}

TEST(AssetStoreResolution, RoomInisAnswerFirst) {
    InstallTree tree;
    tree.file("rules.ini", "installed rules");
    tree.file("art.ini", "installed art");
    auto store = store_with<AssetStore<FakeRoom>>(tree, {});
    auto room = std::make_shared<FakeRoom>();
    room->files["rules.ini"] = std::nullopt;
    room->files["art.ini"] = "room art";
    store.set_room_inis(room);
    EXPECT_FALSE(store.get("rules.ini"));
    EXPECT_FALSE(store.get_ref("rules.ini"));
    EXPECT_FALSE(store.resolve_ref("rules.ini"));
    EXPECT_TRUE(store.contains("rules.ini"));
    EXPECT_TRUE(store.get_shared("rules.ini"));
    EXPECT_EQ(text(store.get("art.ini")), "room art");
    auto art = store.resolve_ref("art.ini");
    ASSERT_TRUE(art);
    EXPECT_EQ(art->source, "room");
    EXPECT_EQ(art->id, archive::mix_hash::mix_hash("art.ini"));
    EXPECT_EQ(store.resolve_ref_bounded("art.ini", 7).error(), AssetError::read_limit_exceeded(7, 8));
    auto with_source = store.get_with_source("art.ini");
    ASSERT_TRUE(with_source);
    EXPECT_EQ(with_source->second, "room");
}

TEST(AssetStoreResolution, PinnedNamesComeOnlyFromTheirArchive) {
    InstallTree tree;
    tree.archive("tem.mix", {mix_file("clear01.tem", "pinned tile")});
    tree.archive("other.mix", {mix_file("clear01.tem", "other tile"), mix_file("lost.tem", "other lost")});
    tree.file("clear01.tem", "loose tile");
    tree.file("lost.tem", "loose lost");
    auto store = store_with(tree, {"other.mix"});
    auto tem = archive::MixArchive::load(tree / "tem.mix");
    ASSERT_TRUE(tem);
    EXPECT_EQ(text(store.get_installed("clear01.tem")), "loose tile");

    std::vector<std::string> names = {"CLEAR01.TEM", "lost.tem"};
    std::vector<PinnedNames::Source> sources;
    sources.push_back(PinnedNames::Source::own("tem.mix", std::move(*tem)));
    store.replace_pinned_names(PinnedNames::create(names, std::move(sources)));
    EXPECT_EQ(text(store.get_installed("clear01.tem")), "pinned tile");
    EXPECT_FALSE(store.loose_path("clear01.tem"));
    // Pinned, but no pinned archive holds it: nothing, although loose and archive copies exist.
    EXPECT_FALSE(store.get_installed("lost.tem"));
    EXPECT_FALSE(store.contains("lost.tem"));
    EXPECT_FALSE(store.get_shared("lost.tem"));

    auto previous = store.take_pinned_names();
    ASSERT_TRUE(previous);
    EXPECT_EQ(text(store.get_installed("lost.tem")), "loose lost");
}

TEST(AssetStoreLooseRoot, CaseClashesKeepTheSmallestSpelling) {
    InstallTree tree;
    tree.file("rules.ini", "lower");
    tree.file("RULES.INI", "upper");
    tree.file("Rules.ini", "mixed");
    tree.file("art.ini", "art");
    fs::create_directory(tree / "x.mix");
    fs::create_symlink(tree / "art.ini", tree / "link.ini");
    fs::create_symlink(tree / "nowhere", tree / "broken.ini");
    auto table = AssetStoreBase::open_loose_root(tree.root());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->size(), 3u);  // rules.ini, art.ini, link.ini
    EXPECT_EQ(table->at("rules.ini").path(), tree / "RULES.INI");
    EXPECT_TRUE(table->at("rules.ini").ambiguous());
    EXPECT_FALSE(table->at("art.ini").ambiguous());
    EXPECT_TRUE(table->contains("link.ini"));
    EXPECT_FALSE(table->contains("x.mix"));

    auto missing = AssetStoreBase::open_loose_root(tree / "missing");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), AssetError::Kind::Io);
}

TEST(AssetStoreFolderLookups, CaseInsensitiveWalkStaysInsideTheFolders) {
    InstallTree tree;
    tree.file("Data/Sounds/Taunt01.WAV", "taunt");
    tree.file("MIXFILES/MOVIES01.MIX", "m");
    testsupport::TempDir outside;
    outside.write("secret.txt", "outside");
    fs::create_directory_symlink(outside.path(), tree / "escape");
    auto store = store_with(tree, {});

    EXPECT_EQ(text(read_install_file(store, "data\\SOUNDS\\taunt01.wav")), "taunt");
    EXPECT_EQ(text(read_install_file(store, "DATA//sounds/TAUNT01.WAV")), "taunt");
    EXPECT_TRUE(raw_relative_file_available(store, "MIXFILES/MOVIES01.MIX"));
    EXPECT_FALSE(raw_relative_file_available(store, "mixfiles/movies01.mix"));  // no case folding here

    for (std::string_view refused : std::initializer_list<std::string_view>
         {"../outside.txt", "Data/../../x", "/etc/passwd", "\\etc\\passwd", "escape/secret.txt", "", "Data",
          "DATA/./sounds/taunt01.wav", "C:data/sounds/taunt01.wav", std::string_view("data\0/sounds", 13)}) {
        EXPECT_FALSE(read_install_file(store, refused)) << refused;
        EXPECT_FALSE(raw_relative_file_available(store, refused)) << refused;
    }
}

TEST(PinnedNamesCreate, OwnersAndKeptArchives) {
    auto make = [](std::vector<std::pair<std::string, std::string>> files) {
        std::vector<testsupport::MixFile> f;
        for (auto& [n, t] : files) f.push_back(mix_file(n, t));
        return *archive::MixArchive::from_bytes(testsupport::write_mix(f));
    };
    archive::MixArchive a = make({{"x.tem", "a"}, {"y.tem", "a"}});
    archive::MixArchive b = make({{"x.tem", "b"}});
    archive::MixArchive c = make({{"x.tem", "c"}, {"z.tem", "c"}});
    std::vector<std::string> names = {"x.tem", "X.TEM", "z.tem", "none.tem"};
    std::vector<PinnedNames::Source> sources;
    sources.push_back(PinnedNames::Source::borrow("a", a));
    sources.push_back(PinnedNames::Source::own("b", b));
    sources.push_back(PinnedNames::Source::borrow("c", c));
    auto pinned = PinnedNames::create(names, std::move(sources));
    EXPECT_EQ(pinned.ids().size(), 3u);
    ASSERT_EQ(pinned.archives().size(), 2u);  // b owns nothing
    EXPECT_EQ(pinned.archives()[0].name, "a");
    EXPECT_EQ(pinned.archives()[1].name, "c");
    EXPECT_EQ(pinned.owner(archive::mix_hash::mix_hash("x.tem"))->name, "a");
    EXPECT_EQ(pinned.owner(archive::mix_hash::mix_hash("z.tem"))->name, "c");
    EXPECT_EQ(pinned.owners().at(archive::mix_hash::mix_hash("z.tem")), 1u);
    EXPECT_EQ(pinned.owner(archive::mix_hash::mix_hash("none.tem")), nullptr);
    EXPECT_TRUE(pinned.is_pinned(archive::mix_hash::mix_hash("none.tem")));
    // A borrowed archive's copy shares its bytes.
    EXPECT_EQ(pinned.archives()[0].archive.data().data(), a.data().data());

    auto empty = PinnedNames::create({}, {});
    EXPECT_TRUE(empty.ids().empty());
    EXPECT_TRUE(empty.archives().empty());
}

TEST(ProbeRootStore, MountsOnDemandAndFollowsNestedArchives) {
    InstallTree tree;
    auto inner = testsupport::write_mix({mix_file("deep.txt", "deep")});
    tree.archive("Expand.MIX", {mix_file("inner.mix", inner)});
    tree.archive("EXPAND.MIX", {mix_file("inner.mix", inner)});
    fs::create_directory(tree / "x.mix");
    auto store = Store::from_ini_probe_root(tree.root());
    ASSERT_TRUE(store);
    ASSERT_EQ(store->loose_files().size(), 1u);  // EXPAND.MIX (ambiguous); the folder x.mix is no file
    const LooseAsset* expand = store->loose_asset("expand.mix");
    ASSERT_NE(expand, nullptr);
    EXPECT_EQ(expand->path(), tree / "EXPAND.MIX");
    EXPECT_TRUE(expand->ambiguous());
    EXPECT_EQ(store->loose_asset("x.mix"), nullptr);

    EXPECT_FALSE(store->contains("deep.txt"));
    EXPECT_FALSE(store->contains("inner.mix"));
    ASSERT_TRUE(store->load_nested("expand.mix"));
    EXPECT_TRUE(store->contains("inner.mix"));
    ASSERT_TRUE(store->load_nested("inner.mix"));
    EXPECT_EQ(store->mounted_archives().back().name, "expand.mix -> inner.mix");
    EXPECT_TRUE(store->contains("deep.txt"));
    ASSERT_TRUE(store->load_nested("INNER.MIX"));
    EXPECT_EQ(store->mounted_archives().size(), 2u);

    auto missing = store->load_nested("missing.mix");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().display(), "Asset not found: missing.mix");
    EXPECT_FALSE(Store::from_ini_probe_root(tree / "nope"));
}

}  // namespace
}  // namespace zarnik::assets::store

namespace zarnik::assets::store {
namespace {

TEST(AssetStoreConcurrency, ResolutionAndCachedLoadsFromManyThreads) {
    InstallTree tree;
    std::vector<testsupport::MixFile> files;
    for (int i = 0; i < 64; ++i) files.push_back(mix_file(fmt::format("f{}.txt", i), fmt::format("archived {}", i)));
    tree.archive("data.mix", files);
    for (int i = 0; i < 64; i += 4) tree.file(fmt::format("f{}.txt", i), fmt::format("loose {}", i));
    auto store = store_with(tree, {"data.mix"});
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                const int i = (t * 7 + round) % 64;
                const std::string name = fmt::format("F{}.TXT", i);
                const std::string want = fmt::format("{} {}", i % 4 == 0 ? "loose" : "archived", i);
                if (text(store.get_ref_installed(name)) != want) ++wrong;
                auto load = store.load_file_from_mix(name);
                if (!load || std::string(load->bytes.as_slice().begin(), load->bytes.as_slice().end()) != want) ++wrong;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(store.cached_load_count(), 64u);
}

TEST(MixArchiveCopy, SharesBytesAndKeepsItsOwnIndex) {
    auto archive = archive::MixArchive::from_bytes(testsupport::write_mix({mix_file("a.txt", "a")}));
    ASSERT_TRUE(archive);
    archive::MixArchive copy = *archive;
    EXPECT_EQ(copy.data().data(), archive->data().data());
    EXPECT_NE(&copy.entries(), &archive->entries());
    archive = std::unexpected(AssetError::asset_not_found("x"));
    EXPECT_EQ(text(copy.get_by_name("a.txt")), "a");
}

}  // namespace
}  // namespace zarnik::assets::store
