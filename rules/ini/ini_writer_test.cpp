#include "rules/ini/ini_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarnik::rules::ini::ini_writer {
namespace {

std::span<const std::uint8_t> b(std::string_view s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }
std::string s(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

std::string set(std::string_view text, std::string_view section, const TextValues& values) {
    auto r = set_ini_values(b(text), section, values);
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().display());
    return r ? s(*r) : "<error>";
}

TEST(IniWriterTest, SplitLinesRoundTrips) {
    for (std::string_view text : {"", "a", "a\n", "a\r\nb", "a\rb\n\r\n", "\n\n", "x\r"}) {
        std::string joined;
        for (const auto& line : split_lines(text)) {
            joined += line.content;
            joined += line.line_end;
            EXPECT_EQ(line.content.find('\n'), std::string_view::npos);
        }
        EXPECT_EQ(joined, text);
    }
    auto lines = split_lines(std::string_view("a\rb\r\nc"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].content, "a\rb");
    EXPECT_EQ(lines[0].line_end, "\r\n");
    EXPECT_EQ(lines[1].line_end, "");
    EXPECT_TRUE(split_lines(std::string_view("")).empty());
}

TEST(IniWriterTest, HeadersAndKeys) {
    EXPECT_EQ(section_header_name("  [ Sec ]  "), "Sec");
    EXPECT_EQ(section_header_name("[]"), "");
    EXPECT_FALSE(section_header_name("[Sec] ; note").has_value());
    EXPECT_FALSE(section_header_name("[").has_value());
    EXPECT_FALSE(section_header_name("[S\xFF]").has_value());
    EXPECT_EQ(key_name_bytes(" Key = v"), "Key");
    EXPECT_EQ(key_name_bytes("k=\xFF\xFE"), "k");
    EXPECT_FALSE(key_name_bytes("\xFFk=v").has_value());
    EXPECT_FALSE(key_name_bytes(";k=v").has_value());
    EXPECT_FALSE(key_name_bytes("#k=v").has_value());
    EXPECT_FALSE(key_name_bytes(" =v").has_value());
    EXPECT_FALSE(key_name_bytes("novalue").has_value());
}

TEST(IniWriterTest, SetKeys) {
    struct Case {
        std::string text;
        std::string section;
        TextValues values;
        std::string expected;
    } cases[] = {
        {"", "S", {{"Key", "1"}}, "[S]\r\nKey=1\r\n"},
        {"[A]\nx=0", "B", {{"k", "v"}}, "[A]\nx=0\r\n[B]\r\nk=v\r\n"},
        {"[A]\nx=0\n", "B", {{"k", "v"}}, "[A]\nx=0\n[B]\r\nk=v\r\n"},
        {"[S]\nk=1\n\n; note\n[T]\n", "S", {{"n", "2"}}, "[S]\nk=1\nn=2\r\n\n; note\n[T]\n"},
        {"[S]\n", "S", {{"n", "2"}}, "[S]\nn=2\r\n"},
        {"[S]\nK = 1\nK=3\n", "s", {{"k", "2"}}, "[S]\nk=2\nK=3\n"},
        {"[S]\n", "S", {{"a", "1"}, {"A", "2"}}, "[S]\nA=2\r\n"},
        {"[S]\n;k=1\n#k=1\n", "S", {{"k", "2"}}, "[S]\nk=2\r\n;k=1\n#k=1\n"},
        {"[S] ; c\nx=1\n", "S", {{"k", "2"}}, "[S] ; c\nx=1\n[S]\r\nk=2\r\n"},
        {"[S]\na=1\n[T]\n[S]\nb=1\n", "S", {{"b", "2"}}, "[S]\na=1\nb=2\r\n[T]\n[S]\nb=1\n"},
        {"[S]\nk=1", "S", {{"k", "2"}, {"n", "3"}}, "[S]\nk=2\r\nn=3\r\n"},
        {"[S]\nk=1", "S", {{"n", "3"}}, "[S]\nk=1\r\nn=3\r\n"},
        {"[S]\r\n\xFF\xFE=1\r\nk=1\rx\r\n", "S", {{"k", "2"}}, "[S]\r\n\xFF\xFE=1\r\nk=2\r\n"},
        {"[T]\n[S\xFF]\nk=1\n", "S\xFF", {{"k", "2"}}, "[T]\n[S\xFF]\nk=1\n[S\xFF]\r\nk=2\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(set(c.text, c.section, c.values), c.expected) << c.text;

    // No values: the text comes back byte for byte, section or not.
    for (std::string_view text : {"", "[S]\nk=1", "junk\r\n\xFF"}) EXPECT_EQ(set(text, "S", {}), text);
}

TEST(IniWriterTest, ByteValuesNeedNotBeText) {
    ByteValues values = {{"net", {0xFF, 0x00, 0x7F}}};
    auto r = set_ini_byte_values(b("[S]\n"), "S", values);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(s(*r), std::string("[S]\nnet=\xFF\0\x7F\r\n", 13));
}

TEST(IniWriterTest, RefusesLineInjection) {
    const std::string text = "[S]\nk=1\n";
    struct Case {
        std::string section, key, value, what;
    } cases[] = {
        {"S", "k", "1\r\n[Admin]", "value"}, {"S", "k", "1\nx=2", "value"}, {"S", "k", "[x]", "value"},
        {"S", "a\nb", "1", "key"},           {"S", "[T]", "1", "key"},      {"S", " [T]", "1", "key"},
        {"S]\r\n[T", "k", "1", "section name"},
    };
    for (const auto& c : cases) {
        auto r = set_ini_values(b(text), c.section, {{"ok", "1"}, {c.key, c.value}});
        ASSERT_FALSE(r.has_value()) << c.key << c.value;
        EXPECT_EQ(r.error().what, c.what);
        EXPECT_NE(r.error().display().find("refusing to write INI " + c.what), std::string::npos);
        auto replaced = replace_ini_section(b(text), c.section, {{c.key, c.value}});
        EXPECT_FALSE(replaced.has_value());
    }
    // A "[" inside a value or a key is harmless and kept.
    EXPECT_EQ(set(text, "S", {{"k", "a[1]"}}), "[S]\nk=a[1]\n");
}

TEST(IniWriterTest, RemoveKeysFromEveryOccurrence) {
    std::string text = "[S]\nk=1\n;k=0\nx=1\n[T]\nk=5\n[s]\n K =2\n";
    std::vector<std::string> keys = {" k "};
    EXPECT_EQ(s(remove_ini_keys(b(text), "S", keys)), "[S]\n;k=0\nx=1\n[T]\nk=5\n[s]\n");
    EXPECT_EQ(s(remove_ini_keys(b(text), "S", {})), text);
}

TEST(IniWriterTest, ReplaceAndRemoveSections) {
    std::string text = "[S]\na=1\n[T]\nt=1\n[S]\nb=2\n";
    auto r = replace_ini_section(b(text), "S", {{"c", "3"}});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(s(*r), "[T]\nt=1\n[S]\r\nc=3\r\n");
    auto removed = replace_ini_section(b(text), "s", {});
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ(s(*removed), "[T]\nt=1\n");

    std::string layouts = "[Layouts]\n1=Main\n[Main]\nx=1\n[Main.Bar]\ny=2\n[Other]\nz=3\n";
    auto part_of = [](std::string_view name) { return names_equal(name, "main") || name.starts_with("Main."); };
    EXPECT_EQ(s(remove_ini_sections(b(layouts), part_of)), "[Layouts]\n1=Main\n[Other]\nz=3\n");
    auto layouts_only = [](std::string_view name) { return names_equal(name, "LAYOUTS"); };
    EXPECT_EQ(s(remove_ini_sections(b(layouts), layouts_only)), "[Main]\nx=1\n[Main.Bar]\ny=2\n[Other]\nz=3\n");
}

}  // namespace
}  // namespace zarnik::rules::ini::ini_writer
