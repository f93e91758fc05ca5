#include "util/text/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace zarnik::util::text {
namespace {

TEST(AsciiTest, ChangesOnlyAsciiLetters) {
    // Every byte value: only A-Z and a-z change, and they swap with each other.
    for (int i = 0; i < 256; ++i) {
        const char c = static_cast<char>(i);
        const bool upper = i >= 'A' && i <= 'Z';
        const bool lower = i >= 'a' && i <= 'z';
        EXPECT_EQ(ascii::to_lower(c), upper ? static_cast<char>(i + 32) : c) << i;
        EXPECT_EQ(ascii::to_upper(c), lower ? static_cast<char>(i - 32) : c) << i;
    }
    EXPECT_EQ(ascii::lower("Caf\xC3\x89 RULES.ini"), "caf\xC3\x89 rules.ini");
    EXPECT_EQ(ascii::upper("caf\xC3\xA9 rules.ini"), "CAF\xC3\xA9 RULES.INI");
}

// Folding is a constant expression: no locale, no global state can enter it.
static_assert(ascii::to_lower('\xC9') == '\xC9' && ascii::to_upper('\xE9') == '\xE9');
static_assert(ascii::iequals("RULESMD.INI", "rulesmd.ini") && !ascii::iequals("\xC9", "\xE9"));
static_assert(ascii::to_lower(u'\u00C9') == u'\u00C9' && ascii::to_lower(U'Q') == U'q');

TEST(AsciiTest, FoldedComparisons) {
    struct Case {
        std::string_view a, b;
        int order;
    } cases[] = {
        {"RULES.INI", "rules.ini", 0},
        {"", "", 0},
        {"a", "B", -1},
        {"B", "a", 1},
        {"ab", "AB c", -1},
        {"[", "a", -1},  // '[' sorts before the folded letters, not after 'Z'
        {"\xFF", "a", 1},  // bytes compare unsigned
        {"\xC3\x89", "\xC3\xA9", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ascii::icompare(c.a, c.b), c.order) << c.a << " / " << c.b;
        EXPECT_EQ(ascii::iequals(c.a, c.b), c.order == 0) << c.a << " / " << c.b;
        EXPECT_EQ(ascii::ILess{}(c.a, c.b), c.order < 0) << c.a << " / " << c.b;
    }
    EXPECT_TRUE(ascii::istarts_with("CONQUER.MIX", "conq"));
    EXPECT_FALSE(ascii::istarts_with("CON", "conq"));
    EXPECT_TRUE(ascii::iends_with("Movies01.MIX", ".mix"));
    EXPECT_FALSE(ascii::iends_with("mix", ".mix"));
}

}  // namespace
}  // namespace zarnik::util::text
