#include "assets/store/asset_manager.h"

#include <gtest/gtest.h>

#include "assets/archive/mix_hash.h"
#include "testsupport/mix_writer.h"
#include "testsupport/temp_dir.h"

namespace zarnik::assets::store::asset_manager {
namespace {

TEST(ArchiveNameMatches, LabelsNestedPrefixAndArrow) {
    struct Case {
        std::string_view label, wanted;
        bool matches;
    };
    const Case cases[] = {
        {"local.mix", "LOCAL.MIX", true},
        {"nested: Local.MIX", "local.mix", true},
        {"NESTED:x.mix", "x.mix", false},
        {"NESTED:x.mix", "nested:x.mix", true},
        {"a -> b -> c.mix", "b -> c.mix", false},
        {"a -> b -> c.mix", "c.mix", true},
        {"expandmd01.mix -> langmd.mix", "langmd.mix", true},
        {"expandmd01.mix -> langmd.mix", "LANGMD.MIX", true},
        {"expandmd01.mix -> langmd.mix", "expandmd01.mix -> langmd.mix", true},
        {"expandmd01.mix -> langmd.mix", "expandmd01.mix", false},
        {"local.mix", " local.mix", false},  // the wanted name is not trimmed
        {"MIXFILES\\MOVMD03.MIX", "movmd03.mix", false},
    };
    for (const auto& c : cases) EXPECT_EQ(asset_manager::archive_name_matches(c.label, c.wanted), c.matches) << c.label << " / " << c.wanted;
}

TEST(IsMdStartupArchive, StemRules) {
    for (std::string_view yes : {"iv2md.mix", "langmd.mix", "expandmd01.mix", "CACHEMD.MIX", "mapsmd03.mix", "xmd.mix",
                                 "foo.md.mix"})
        EXPECT_TRUE(asset_manager::is_md_startup_archive(yes)) << yes;
    for (std::string_view no : {"iv2.mix", "ecache01.mix", "md.mix", "md01.mix", "", "expand01.mix"})
        EXPECT_FALSE(asset_manager::is_md_startup_archive(no)) << no;
}

TEST(MixWildcardFamily, ExtensionAndPrefix) {
    EXPECT_TRUE(asset_manager::mix_wildcard_family_matches("ECACHE07.MIX", "ecache"));
    EXPECT_TRUE(asset_manager::mix_wildcard_family_matches("/x/y/ecache.mix", "ecache"));
    EXPECT_TRUE(asset_manager::mix_wildcard_family_matches("anything.Mix", ""));
    EXPECT_FALSE(asset_manager::mix_wildcard_family_matches("ecache01.pkt", "ecache"));
    EXPECT_FALSE(asset_manager::mix_wildcard_family_matches("ec.mix", "ecache"));
    EXPECT_FALSE(asset_manager::mix_wildcard_family_matches(".mix", ""));
    EXPECT_FALSE(asset_manager::mix_wildcard_family_matches("ecache.mixx", "ecache"));
    EXPECT_FALSE(asset_manager::mix_wildcard_family_matches("ecache\xff.mix", "ecache"));
}

TEST(LooseLookupKey, FileNamesOnly) {
    EXPECT_EQ(asset_manager::loose_lookup_key("RULES.INI"), "rules.ini");
    EXPECT_EQ(asset_manager::loose_lookup_key("Data/RULES.INI"), std::nullopt);
    EXPECT_EQ(asset_manager::loose_lookup_key("/rules.ini"), std::nullopt);
    EXPECT_EQ(asset_manager::loose_lookup_key(".."), std::nullopt);
    EXPECT_EQ(asset_manager::loose_lookup_key(""), std::nullopt);
    EXPECT_EQ(asset_manager::loose_lookup_key("\xff.ini"), std::nullopt);
    EXPECT_EQ(asset_manager::loose_lookup_key("Caf\xc3\x89.INI"), "caf\xc3\x89.ini");  // only ASCII letters fold
}

TEST(IndexFirstMatches, EarlierArchivesKeepTheirIds) {
    auto a = archive::MixArchive::from_bytes(testsupport::write_mix_layout(testsupport::mix_layout({{5, 0, 1}, {7, 1, 1}}, {1, 2})));
    auto b = archive::MixArchive::from_bytes(testsupport::write_mix_layout(testsupport::mix_layout({{5, 0, 1}, {9, 1, 1}}, {3, 4})));
    ASSERT_TRUE(a && b);
    IdIndex index;
    asset_manager::index_first_matches(index, 0, *a);
    asset_manager::index_first_matches(index, 1, *b);
    EXPECT_EQ(index.at(5), (AssetLocation{0, 5}));
    EXPECT_EQ(index.at(7), (AssetLocation{0, 7}));
    EXPECT_EQ(index.at(9), (AssetLocation{1, 9}));
}

TEST(NestedArchive, ErrorsAndAbsenceGiveNothing) {
    auto inner = testsupport::write_mix({testsupport::mix_file("a.txt", "a")});
    auto outer = archive::MixArchive::from_bytes(testsupport::write_mix(
        {testsupport::mix_file("inner.mix", inner), testsupport::mix_file("bad.mix", "xy")}));
    ASSERT_TRUE(outer);
    EXPECT_TRUE(asset_manager::nested_archive(*outer, archive::mix_hash::mix_hash("inner.mix")));
    EXPECT_FALSE(asset_manager::nested_archive(*outer, archive::mix_hash::mix_hash("bad.mix")));
    EXPECT_FALSE(asset_manager::nested_archive(*outer, archive::mix_hash::mix_hash("none.mix")));
}

TEST(RetailEnumeratedFile, RegularFilesOnly) {
    testsupport::TempDir dir;
    auto file = dir.write("a.mix", "x");
    std::filesystem::create_directory(dir / "b.mix");
    std::filesystem::create_symlink(file, dir / "link.mix");
    EXPECT_TRUE(asset_manager::retail_enumerated_file(file));
    EXPECT_TRUE(asset_manager::retail_enumerated_file(dir / "link.mix"));
    EXPECT_FALSE(asset_manager::retail_enumerated_file(dir / "b.mix"));
    EXPECT_FALSE(asset_manager::retail_enumerated_file(dir / "c.mix"));
}

}  // namespace
}  // namespace zarnik::assets::store::asset_manager
