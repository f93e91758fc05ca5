#include "util/text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace zarnik::util::text {
namespace {

TEST(Utf8Test, ValidityAndLossyText) {
    struct Case {
        std::string bytes;
        std::optional<std::size_t> first_invalid;
        std::string lossy;
    } cases[] = {
        {"plain", std::nullopt, "plain"},
        {"caf\xC3\xA9", std::nullopt, "caf\xC3\xA9"},
        {"a\xFF" "b", 1, "a\xEF\xBF\xBD" "b"},
        {"\xC3", 0, "\xEF\xBF\xBD"},
        {"\xE2\x82", 0, "\xEF\xBF\xBD"},                       // truncated sequence: one replacement
        {"\xE2\x82x", 0, "\xEF\xBF\xBDx"},
        {"\xED\xA0\x80", 0, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate: each byte replaced
        {"\xC0\xAF", 0, "\xEF\xBF\xBD\xEF\xBF\xBD"},           // overlong
        {"\xF4\x90\x80\x80", 0, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xF0\x9F\x98\x80", std::nullopt, "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::utf8::first_invalid(c.bytes), c.first_invalid) << c.bytes;
        EXPECT_EQ(text::utf8::lossy(c.bytes), c.lossy) << c.bytes;
    }
}

TEST(Utf8Test, FirstFaultTellsCutOffFromInvalid) {
    using F = text::utf8::Fault;
    struct Case {
        std::string bytes;
        std::optional<F> fault;
    } cases[] = {
        {"caf\xC3\xA9", std::nullopt},
        {"", std::nullopt},
        {"ab\xFF", F{2, 1}},
        {"a\x80", F{1, 1}},
        {"\xF5", F{0, 1}},                    // never a lead byte, even at the end
        {"\xC3", F{0, std::nullopt}},         // cut off: more bytes could complete it
        {"x\xE2\x82", F{1, std::nullopt}},
        {"\xF0\x9F\x98", F{0, std::nullopt}},
        {"\xE2\x82x", F{0, 2}},
        {"\xF0\x9F\x98x", F{0, 3}},
        {"\xED\xA0\x80", F{0, 1}},           // surrogate
        {"\xE0\x80", F{0, 1}},               // overlong, even at the end
        {"\xC0\xAF", F{0, 1}},
        {"\xF4\x90\x80\x80", F{0, 1}},      // above U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::utf8::first_fault(c.bytes), c.fault) << text::utf8::debug_quoted(c.bytes);
        EXPECT_EQ(text::utf8::first_invalid(c.bytes), c.fault ? std::optional(c.fault->valid_up_to) : std::nullopt);
    }
}

TEST(Utf8Test, TrimsUnicodeWhiteSpace) {
    EXPECT_EQ(text::utf8::trim(" \t\r\n\v\f x y \xC2\xA0\xE3\x80\x80\xC2\x85"), "x y");
    EXPECT_EQ(text::utf8::trim("\xE2\x80\x8B" "x"), "\xE2\x80\x8B" "x");  // zero width space is not White_Space
    EXPECT_EQ(text::utf8::trim_end("x \xFF "), "x \xFF");
    EXPECT_EQ(text::utf8::trim_start(" \xA0x"), "\xA0x");  // a lone continuation byte is not a blank
    EXPECT_EQ(text::utf8::trim(""), "");
    std::string out;
    for (char32_t c : {U'A', U'\u00E9', U'\u20AC', U'\U0001F600'}) text::utf8::append(out, c);
    EXPECT_EQ(out, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(Utf8, DebugQuotedEscapesQuotesAndControls) {
    EXPECT_EQ(text::utf8::debug_quoted("a\"b\\c\n\x01\xC3\xA9"), "\"a\\\"b\\\\c\\n\\u{1}\xC3\xA9\"");
    // C1 controls are escaped too; other characters pass as written.
    EXPECT_EQ(text::utf8::debug_quoted(std::string_view("\xC2\x85\t\r\x7F\0x", 7)), "\"\\u{85}\\t\\r\\u{7f}\\0x\"");
}

}  // namespace
}  // namespace zarnik::util::text
