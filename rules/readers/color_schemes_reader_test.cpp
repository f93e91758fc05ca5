#include "rules/readers/color_schemes_reader.h"

#include <gtest/gtest.h>

namespace zarnik::rules::readers {
namespace {

TEST(ColorSchemes, FirstSpellingWinsAndValuesKeepTheirLowBytes) {
    const auto ini = ini::IniFile::from_str("[Colors]\nGold=25,255,255\nGOLD=1,2,3\nDark=256,-1,7\nBad=x\n",
                                            ini::IniDialect::Classic);
    const auto entries = parse_color_schemes(ini.section_or_empty("Colors"));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "Gold");
    EXPECT_EQ(entries[0].color, (model::Hsv{25, 255, 255}));
    EXPECT_EQ(entries[1].color, (model::Hsv{0, 255, 7}));
    EXPECT_EQ(entries[2].name, "Bad");
    EXPECT_EQ(entries[2].color, (model::Hsv{0, 0, 0}));
}

TEST(ColorSchemes, ListedNamesKeepListOrderAndSkipBlanks) {
    const std::string long_name(70, 'x');
    const auto ini = ini::IniFile::from_str("[Lobby]\nA= Gold \nB=\nC=" + long_name + "\nD=Red\n", ini::IniDialect::Classic);
    const std::vector<std::string_view> keys = {"D", "B", "Missing", "A", "C"};
    EXPECT_EQ(listed_names(ini.section_or_empty("Lobby"), keys),
              (std::vector<std::string>{"Red", "Gold", std::string(63, 'x')}));
}

}  // namespace
}  // namespace zarnik::rules::readers
