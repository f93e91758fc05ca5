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

}  // namespace
}  // namespace zarnik::rules::readers
