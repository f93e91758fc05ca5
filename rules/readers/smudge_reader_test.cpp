#include "rules/readers/smudge_reader.h"

#include <gtest/gtest.h>

#include "rules/ini/ini_parser.h"

namespace zarnik::rules::readers {
namespace {

TEST(SmudgeRegistry, ListingDuplicatesAndDefaults) {
    const auto f = ini::IniFile::from_str(
        "[SmudgeTypes]\n1=cr1\n2=BURN01\n3=CR1\n4=Lonely\n5=straße\n"
        "[cr1]\nCrater=yes\nWidth=2\nHeight=3\nImage=CRATERIMAGE_LONGER_THAN_24\n"
        "[BURN01]\nBurn=yes\n",
        ini::IniDialect::Classic);
    const auto reg = smudge_registry_from_ini(f, {});
    ASSERT_EQ(reg.types().size(), 4u);
    const auto& cr = reg.types()[0];
    EXPECT_EQ(cr.name, "CR1");
    EXPECT_TRUE(cr.crater);
    EXPECT_EQ(cr.width, 2);
    EXPECT_EQ(cr.height, 3);
    EXPECT_EQ(cr.image, std::optional<std::string>("CRATERIMAGE_LONGER_THAN_"));
    EXPECT_TRUE(reg.types()[1].burn);
    const auto& lonely = reg.types()[2];
    EXPECT_EQ(lonely.name, "LONELY");
    EXPECT_EQ(lonely.width, 1);
    EXPECT_EQ(lonely.height, 1);
    EXPECT_FALSE(lonely.image.has_value());
    EXPECT_FALSE(lonely.crater || lonely.burn);
    EXPECT_EQ(reg.find_by_name("Cr1"), std::optional<std::uint16_t>(0));
    EXPECT_EQ(reg.find_by_name("lonely"), std::optional<std::uint16_t>(2));
    // Full Unicode upper-casing: ß becomes SS.
    EXPECT_EQ(reg.types()[3].name, "STRASSE");
    EXPECT_EQ(reg.find_by_name("Straße"), std::optional<std::uint16_t>(3));
    EXPECT_EQ(reg.find_by_name("missing"), std::nullopt);
    EXPECT_TRUE(smudge_registry_from_ini(ini::IniFile::from_str("[Other]\nA=1\n", ini::IniDialect::Classic), {})
                    .types()
                    .empty());
}

}  // namespace
}  // namespace zarnik::rules::readers
