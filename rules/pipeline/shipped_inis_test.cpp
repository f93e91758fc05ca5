#include "rules/pipeline/shipped_inis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/archive/mix_hash.h"
#include "testsupport/install_tree.h"
#include "testsupport/mix_writer.h"
#include "util/codecs/sha256.h"

namespace zarnik::rules::pipeline {
namespace {

using assets::archive::MixArchive;
using assets::store::NamedArchive;
using testsupport::mix_file;
using testsupport::MixFile;
using Store = assets::store::AssetStore<assets::store::NoRoomInis>;

MixArchive archive_of(std::vector<MixFile> files) { return *MixArchive::from_bytes(testsupport::write_mix(files)); }

std::string text_of(std::span<const std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

// A store over one folder's loose files plus the archives given, registered in order.
struct Fixture {
    testsupport::InstallTree tree;
    std::optional<Store> store;

    void open(std::vector<NamedArchive> archives) {
        store.emplace(*Store::from_ini_probe_root(tree.root()));
        for (auto& a : archives) store->append_registered_archive(std::move(a));
    }
    ShippedInis shipped() const {
        return ShippedInis(*store, util::platform::IniRoots::defaults(), {"snowmd.ini", "temperatmd.ini"});
    }
};

TEST(SourceLabels, ShippedSourceAndGameFolderFile) {
    struct Row {
        std::string label;
        bool shipped;
        std::string folder_file;
    };
    const std::vector<Row> rows = {
        {"loose:/games/iv2/expandmd01.mix", false, "expandmd01.mix"},
        {"loose:/games/iv2/RULESMD.INI", false, "RULESMD.INI"},
        {"  Expandmd01.MIX  -> inner.mix", true, "Expandmd01.MIX"},
        {"expandmd01.mix2", false, "expandmd01.mix2"},
        {"iv2md.mix -> localmd.mix", true, "iv2md.mix"},
        {"langmd.mix", true, "langmd.mix"},
        {"room", false, "room"},
        {"conquer.mix", false, "conquer.mix"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(shipped_source(row.label), row.shipped) << row.label;
        EXPECT_EQ(game_folder_file(row.label), row.folder_file) << row.label;
    }
}

TEST(ShippedCopies, SearchOrderFirstArchiveOfANameAndNestedLocals) {
    Fixture f;
    MixArchive iv2md = archive_of({mix_file("localmd.mix", testsupport::write_mix({mix_file("deep.ini", "deep")})),
                                   mix_file("both.ini", "from iv2md")});
    f.open({
        NamedArchive{"expandmd01.mix", archive_of({mix_file("lang.ini", "from expand")})},
        NamedArchive{"expandmd01.mix", archive_of({mix_file("both.ini", "second expand")})},
        NamedArchive{"langmd.mix", archive_of({mix_file("lang.ini", "from langmd")})},
        NamedArchive{"iv2md.mix", std::move(iv2md)},
    });
    ShippedInis shipped = f.shipped();

    auto lang = shipped.shipped("lang.ini");  // langmd.mix comes first in the shipped order
    ASSERT_TRUE(lang);
    EXPECT_EQ(lang->archive, "langmd.mix");
    EXPECT_EQ(text_of(lang->bytes), "from langmd");

    auto both = shipped.shipped("both.ini");  // the second expandmd01.mix is never consulted
    ASSERT_TRUE(both);
    EXPECT_EQ(both->archive, "iv2md.mix");
    EXPECT_EQ(text_of(both->bytes), "from iv2md");

    auto deep = shipped.shipped("deep.ini");  // in localmd.mix nested in iv2md.mix
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->archive, "iv2md.mix");
    EXPECT_EQ(text_of(deep->bytes), "deep");

    EXPECT_FALSE(shipped.shipped("nowhere.ini"));
    EXPECT_FALSE(shipped.nested_local("iv2.mix", "local.mix"));
}

TEST(ShippedCopies, UsedComparesParsedTextWithoutTheDrawingKeys) {
    const std::string stock = "; stock\n[GAWEAP]\nImage=GAWEAP\nFoundation=3x3\n";
    Fixture f;
    f.tree.file("artmd.ini", "[GAWEAP]\nImage = GAWEAP\nPicture=gaweap.png\nFoundation=3x3\n");
    f.tree.file("snowmd.ini", "[General]\nName=Snow\nPictureFileName=x.png\n");
    f.tree.file("rulesmd.ini", "[General]\nName=Changed\n");
    f.tree.file("ownfile.ini", "[A]\nB=C\n");
    f.open({NamedArchive{"iv2md.mix", archive_of({mix_file("artmd.ini", stock),
                                                   mix_file("snowmd.ini", "[General]\nName=Snow\n"),
                                                   mix_file("rulesmd.ini", "[General]\nName=Stock\n"),
                                                   mix_file("archived.ini", "[A]\n")})}});
    ShippedInis shipped = f.shipped();

    auto art = shipped.used("artmd.ini");  // differs by comments, blanks and a Picture key only
    ASSERT_TRUE(art);
    EXPECT_FALSE(art->changed);
    EXPECT_EQ(art->source.rfind("loose:", 0), 0u);

    auto theater = shipped.used(" snowmd.ini ");
    ASSERT_TRUE(theater);
    EXPECT_FALSE(theater->changed);

    auto rules = shipped.used("rulesmd.ini");
    ASSERT_TRUE(rules);
    EXPECT_TRUE(rules->changed);
    ASSERT_TRUE(rules->shipped);
    EXPECT_EQ(text_of(*rules->shipped), "[General]\nName=Stock\n");

    auto own = shipped.used("ownfile.ini");  // no shipped copy at all
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->changed);
    EXPECT_FALSE(own->shipped);

    auto archived = shipped.used("archived.ini");  // from a shipped archive: unchanged by definition
    ASSERT_TRUE(archived);
    EXPECT_FALSE(archived->changed);
    EXPECT_EQ(archived->source, "iv2md.mix");

    EXPECT_FALSE(shipped.used("missing.ini"));
    EXPECT_FALSE(shipped.used("   "));
}

TEST(ShippedCopies, AnArtChangeBeyondTheDrawingKeysIsAChange) {
    Fixture f;
    f.tree.file("artmd.ini", "[GAWEAP]\nImage=GAWEAP\nPicture=gaweap.png\nFoundation=2x2\n");
    f.open({NamedArchive{"iv2md.mix", archive_of({mix_file("artmd.ini", "[GAWEAP]\nImage=GAWEAP\nFoundation=3x3\n")})}});
    auto art = f.shipped().used("artmd.ini");
    ASSERT_TRUE(art);
    EXPECT_TRUE(art->changed);
}

TEST(ShippedCopies, DrawingKeysByName) {
    auto roots = util::platform::IniRoots::defaults();
    std::vector<std::string> theaters = {"snowmd.ini"};
    EXPECT_EQ(zarn_drawing_keys(roots, theaters, "ARTMD.INI").size(), 7u);
    EXPECT_EQ(zarn_drawing_keys(roots, theaters, "SnowMD.ini"), std::vector<std::string_view>{"PictureFileName"});
    EXPECT_TRUE(zarn_drawing_keys(roots, theaters, "rulesmd.ini").empty());
    EXPECT_TRUE(zarn_drawing_keys(roots, theaters, "artmd.ini2").empty());
}

TEST(RetailArchives, AGameFolderCopyOfANestedArchiveMapsToTheStockOne) {
    Fixture f;
    MixArchive iv2md = archive_of({mix_file("localmd.mix", testsupport::write_mix({mix_file("x.ini", "stock")}))});
    f.open({
        NamedArchive{"iv2md.mix", std::move(iv2md)},
        NamedArchive{"localmd.mix", archive_of({mix_file("x.ini", "modified")})},
        NamedArchive{"ownmod.mix", archive_of({mix_file("y.ini", "own")})},
    });
    auto list = registered_retail(*f.store);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].label, "iv2md.mix");
    EXPECT_FALSE(list[0].retail.nested_label);
    EXPECT_EQ(&list[0].retail.get(), &f.store->mounted_archives()[0].archive);
    EXPECT_EQ(list[1].label, "localmd.mix");
    ASSERT_TRUE(list[1].retail.nested_label);
    EXPECT_EQ(*list[1].retail.nested_label, "localmd.mix");
    EXPECT_EQ(text_of(*list[1].retail.get().get_by_name("x.ini")), "stock");
}

TEST(SourceIdentity, JsonMembersInOrderAndSignedEntryId) {
    const std::string bytes = "[General]\n";
    const std::uint32_t id = 0x80000001u;
    assets::store::AssetResolutionRef resolved{
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "expandmd01.mix", id};
    IniSourceIdentity identity = source_identity("RulesMD.ini", resolved);
    EXPECT_EQ(identity.entry_id, static_cast<std::int32_t>(0x80000001u));
    EXPECT_LT(identity.entry_id, 0);
    EXPECT_EQ(to_json(identity).dump(),
              "{\"logical_name\":\"RulesMD.ini\",\"source_archive\":\"expandmd01.mix\",\"entry_id\":-2147483647,"
              "\"payload_len\":10,\"source_sha256\":\"" +
                  util::codecs::sha256_hex(bytes) + "\"}");
}

}  // namespace
}  // namespace zarnik::rules::pipeline
