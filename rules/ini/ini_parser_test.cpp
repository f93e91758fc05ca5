#include "rules/ini/ini_parser.h"

#include "rules/ini/ini_access.h"
#include "rules/ini/ozzar_syntax.h"
#include "rules/rules_log.h"
#include "util/fatal.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>

namespace zarnik::rules::ini {
namespace {

using namespace std::string_literals;

// Distinct names of eight characters with equal CRC-32 (found once by a
// birthday search); at a multiple of four bytes the padded CRC is the plain one.
constexpr std::string_view kCollideA1 = "HXWjMnqL", kCollideA2 = "FWtW3e3A";
constexpr std::string_view kCollideB1 = "zuWAqdZl", kCollideB2 = "gcLIYwoq";

std::int32_t zlib_crc(std::string_view s) {
    return static_cast<std::int32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

IniFile parse(std::string_view text, IniDialect dialect = IniDialect::Classic) {
    return IniFile::from_str(text, dialect);
}

std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

rules_log::Sink rules_log_sink(std::vector<std::string>& out) {
    return rules_log::set_thread_sink([&out](std::string_view, std::string_view m) { out.emplace_back(m); });
}
void restore_sink(rules_log::Sink s) { rules_log::set_thread_sink(std::move(s)); }

}  // namespace

struct IniAccessForTest {
    static void set_inherited(IniFile& f, std::uint64_t v) { IniAccess::inherited_size(f) = v; }
};

namespace {

TEST(IniLexer, Lines) {
    struct Case {
        const char* line;
        LexedLine::Kind kind;
        const char* first;
        const char* second;
    };
    using K = LexedLine::Kind;
    const Case cases[] = {
        {"Key=Value ; note", K::Entry, "Key", "Value"},
        {"Key = Value", K::Entry, "Key", "Value"},
        {"K=a=b", K::Entry, "K", "a=b"},
        {"K=", K::Ignored, "", ""},
        {"=V", K::Ignored, "", ""},
        {";K=V", K::Ignored, "", ""},
        {"no equals", K::Ignored, "", ""},
        {"[A;B]", K::Header, "A;B", ""},
        {"[]", K::Header, "", ""},
        {"[Sec=1", K::Entry, "[Sec", "1"},
        {"[Name] text", K::Header, "Name", " text"},
        {"   ", K::Ignored, "", ""},
        {"  [X]  ", K::Header, "X", ""},
    };
    for (const auto& c : cases) {
        LexedLine l = lex_line(c.line);
        EXPECT_EQ(l.kind, c.kind) << c.line;
        if (l.kind != K::Ignored) {
            EXPECT_EQ(l.first, c.first) << c.line;
            EXPECT_EQ(l.second, c.second) << c.line;
        }
    }
    std::string scratch;
    EXPECT_EQ(read_lines("K=a\rb\r\r", scratch), "K=ab");
    EXPECT_EQ(read_lines("\r", scratch), std::nullopt);
    EXPECT_EQ(read_lines("\r\r", scratch), std::nullopt);
    EXPECT_EQ(read_lines("K=ab\0cd"s, scratch), "K=ab");
}

TEST(IniFile, BytesAndLineRules) {
    EXPECT_TRUE(IniFile::from_bytes(bytes_of("[A]\r\nK=V"), IniDialect::Classic).sections().empty());
    EXPECT_TRUE(IniFile::from_bytes(bytes_of("[A]\nK=V"), IniDialect::Classic).sections().empty());
    EXPECT_EQ(parse("[A]\nK=V").section("A")->get("K"), "V");
    IniFile doc = IniFile::from_bytes(bytes_of("junk=1\n[A]\r\nK=a\rb\r\nL=x\0y\n[Empty]\n[B]\nM=3\n"s), IniDialect::Classic);
    ASSERT_EQ(doc.section_names(), (std::vector<std::string_view>{"A", "B"}));
    EXPECT_EQ(doc.section("A")->get("K"), "ab");
    EXPECT_EQ(doc.section("A")->get("L"), "x");
    EXPECT_EQ(&doc.section_or_empty("Empty"), &IniSection::empty());
    // Only the first 511 characters of a line are read.
    std::string long_line = std::string(520, 'k') + "=v" + std::string(78, 'x');
    EXPECT_TRUE(parse("[A]\n" + long_line + "\n").sections().empty());
    std::string fits = std::string(500, 'k') + "=" + std::string(100, 'v');
    EXPECT_EQ(parse("[A]\n" + fits + "\n").section("A")->get(std::string(500, 'k'))->size(), 10u);
    // Bytes above 0x7F become characters U+0080 to U+00FF.
    IniFile latin = IniFile::from_bytes(bytes_of("[S\xE9]\nK=\xFF\n"), IniDialect::Classic);
    EXPECT_EQ(latin.sections()[0].name(), "S\xC3\xA9");
    EXPECT_EQ(latin.section("S\xC3\xA9")->get("K"), "\xC3\xBF");
}

TEST(IniFile, NameCrcIsThePaddedArchiveCrcWithCase) {
    EXPECT_EQ(ini_name_crc(kCollideA1), zlib_crc(kCollideA1));
    EXPECT_EQ(ini_name_crc("GENERAL!"), zlib_crc("GENERAL!"));
    EXPECT_NE(ini_name_crc("General"), ini_name_crc("GENERAL"));
    EXPECT_EQ(ini_name_crc("ab\0cd"s), ini_name_crc("ab"));
    // A widened character stands for its byte; others become '?'.
    EXPECT_EQ(ini_name_crc("\xC3\xA9xyz"), zlib_crc("\xE9xyz"));
    EXPECT_EQ(ini_name_crc("\xE2\x82\xAC" "abc"), zlib_crc("?abc"));
    EXPECT_EQ(ini_name_crc(kCollideA1), ini_name_crc(kCollideA2));
    EXPECT_EQ(ini_name_crc(kCollideB1), ini_name_crc(kCollideB2));
}

TEST(IniFile, DuplicatesFollowTheClassicIndex) {
    IniFile two = parse("[A]\nK=1\nK=2\n");
    const IniSection& a = *two.section("A");
    EXPECT_EQ(a.get("K"), "1");
    EXPECT_EQ(a.entries().at("K"), "1");
    ASSERT_EQ(a.repeated_entries().size(), 1u);
    EXPECT_EQ(a.repeated_entries()[0], (RepeatedEntry{"K", 1, "2"}));
    EXPECT_EQ(a.physical_keys(), (std::vector<std::string_view>{"K", "K"}));
    EXPECT_EQ(parse("[A]\nK=1\nK=2\nK=3\n").section("A")->get("K"), "3");

    IniFile secs2 = parse("[A]\nX=1\n[A]\nX=2\n");
    EXPECT_EQ(secs2.section_names().size(), 2u);
    EXPECT_EQ(secs2.section_position("A"), 0u);
    EXPECT_EQ(secs2.first_sections().at("A"), 0u);
    IniFile secs3 = parse("[A]\nX=1\n[A]\nX=2\n[A]\nX=3\n");
    EXPECT_EQ(secs3.section_position("A"), 2u);
    EXPECT_EQ(secs3.section("A")->get("X"), "3");

    IniFile cased = parse("[General]\nName=1\nNAME=2\n[general]\nX=1\n");
    EXPECT_EQ(cased.sections().size(), 2u);
    EXPECT_EQ(cased.section("General")->get("NAME"), "2");
    EXPECT_EQ(cased.section("general")->get("X"), "1");

    IniFile mixed = parse("[S]\nA=1\nB=2\nA=3\nC=4\n");
    const IniSection& s = *mixed.section("S");
    EXPECT_EQ(s.physical_keys(), (std::vector<std::string_view>{"A", "B", "A", "C"}));
    EXPECT_EQ(s.registry_ids(), (std::vector<std::string_view>{"1", "2", "4"}));
    EXPECT_EQ(s.repeated_entries()[0].ordinal, 2u);
}

TEST(IniFile, MatchingIsByCrcAlone) {
    std::string text = "["s + std::string(kCollideA1) + "]\n" + std::string(kCollideB1) + "=first\n";
    IniFile doc = parse(text);
    // The other name of equal CRC finds the same section and key.
    const IniSection* s = doc.section(kCollideA2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name(), kCollideA1);
    EXPECT_EQ(s->get(kCollideB2), "first");
    // Without the classic index (after a change) the exact text decides.
    IniSection copy = *s;
    copy.set("Other", "1");
    EXPECT_EQ(copy.get(kCollideB2), std::nullopt);
    EXPECT_EQ(copy.get(kCollideB1), "first");
}

TEST(IniFile, NoneTypeNames) {
    for (const char* yes : {"none", "NONE", "<None>", "<none>"}) EXPECT_TRUE(is_native_none_type_name(yes)) << yes;
    for (const char* no : {"none ", " none", "<none", "nothing", ""}) EXPECT_FALSE(is_native_none_type_name(no)) << no;
}

// ---------------------------------------------------------------------------
// Overlay, patch merge and projection

TEST(IniOverlay, SetOverlayAndRulesPass) {
    IniFile doc = parse("[A]\nK=1\nK=2\nK=3\n");
    IniSection a = *doc.section("A");
    EXPECT_EQ(a.get("K"), "3");
    a.set("K", "9");
    EXPECT_EQ(a.get("K"), "9");
    EXPECT_FALSE(a.fresh_key_index().has_value());
    EXPECT_EQ(a.physical_keys().size(), 3u);
    EXPECT_EQ(a.physical_entry(PhysicalEntry::repeat(1)).second, "3");

    IniSection layer = *doc.section("A");  // K read as 1, 2, 3; the index picks 3
    IniSection over{"A"};
    over.overlay(layer);
    EXPECT_EQ(over.get("K"), "1");
    IniSection pass{"A"};
    pass.overlay_rules_pass(layer);
    EXPECT_EQ(pass.get("K"), "3");

    IniFile projection;
    projection.merge_rules_projection(parse("[A]\nK=1\n"));
    projection.merge_rules_projection(parse("[A]\nK=2\nL=x\n[B]\nM=1\n"));
    IniSection& pa = projection.sections_mut()[0];
    EXPECT_EQ(pa.get("K"), "2");
    ASSERT_NE(pa.projected_values("K"), nullptr);
    EXPECT_EQ(*pa.projected_values("K"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(projection.section("B")->get("M"), "1");
    pa.set("K", "5");
    EXPECT_EQ(pa.projected_values("K"), nullptr);
}

TEST(IniOverlay, MergeTakesTheFirstSectionOfEachName) {
    IniFile base = parse("[A]\nK=1\n");
    base.merge(parse("[A]\nK=2\n[A]\nK=3\nL=4\n[C]\nX=1\nX=2\n"));
    EXPECT_FALSE(base.sorted_section_index().has_value());
    EXPECT_EQ(base.section("A")->get("K"), "2");
    EXPECT_EQ(base.section("A")->get("L"), std::nullopt);
    const IniSection& c = *base.section("C");
    EXPECT_FALSE(c.fresh_key_index().has_value());
    EXPECT_EQ(c.get("X"), "1");
    EXPECT_EQ(c.repeated_entries().size(), 1u);
}

TEST(IniOverlay, PatchMergeKeepsUntouchedReads) {
    IniFile doc = parse("[A]\nK=1\nK=2\nK=3\nM=7\n[B]\nZ=1\n");
    const std::string picked(*doc.section("A")->get("K"));
    doc.merge_source_sections(parse("[A]\nK=5\nN=6\n[New]\nQ=1\n"), true);
    const IniSection& a = *doc.section("A");
    ASSERT_TRUE(a.fresh_key_index().has_value());
    EXPECT_EQ(a.get("K"), "5");
    EXPECT_EQ(a.get("M"), "7");
    EXPECT_EQ(a.get("N"), "6");
    EXPECT_EQ(a.key_order().back(), "N");
    // Exactly the occurrence the index picked changed; the others keep their values.
    std::vector<std::string> values;
    for (PhysicalEntry e : a.physical_slots()) {
        auto [k, v] = a.physical_entry(e);
        if (k == "K") values.emplace_back(v);
    }
    std::vector<std::string> want = {"1", "2", "3"};
    want[std::stoul(picked) - 1] = "5";
    EXPECT_EQ(values, want);
    EXPECT_EQ(doc.section("New")->get("Q"), "1");
    EXPECT_EQ(doc.section("B")->get("Z"), "1");
    ASSERT_TRUE(doc.sorted_section_index().has_value());

    // By CRC alone: a patch key of equal CRC changes the differently written key.
    std::string text = "[S]\n"s + std::string(kCollideB1) + "=old\n";
    IniFile collide = parse(text);
    collide.merge_source_sections(parse("[S]\n"s + std::string(kCollideB2) + "=new\n"), true);
    EXPECT_EQ(collide.section("S")->entries().at(std::string(kCollideB1)), "new");
    EXPECT_EQ(collide.section("S")->key_order().size(), 1u);
    // And a patch section of equal name CRC lands in the existing section.
    IniFile sec = parse("["s + std::string(kCollideA1) + "]\nK=1\n");
    sec.merge_source_sections(parse("["s + std::string(kCollideA2) + "]\nK=2\n"), true);
    EXPECT_EQ(sec.sections().size(), 1u);
    EXPECT_EQ(sec.sections()[0].get("K"), "2");

    // Without indexes the patch goes through set.
    IniFile plain = IniFile::from_sections({IniSection{"A"}});
    plain.merge_source_sections(parse("[A]\nK=1\n"), true);
    EXPECT_EQ(plain.section("A")->get("K"), "1");
}

TEST(IniOverlay, ReplaceFirstSectionAndFromSections) {
    IniFile doc = parse("[A]\nX=1\n[A]\nX=2\n");
    IniSection fresh{"A"};
    fresh.set("Y", "1");
    doc.replace_first_section(fresh);
    EXPECT_EQ(doc.sections()[0].get("Y"), "1");
    EXPECT_EQ(doc.sections()[1].get("X"), "2");
    EXPECT_FALSE(doc.sorted_section_index().has_value());
    EXPECT_EQ(doc.section("A")->get("Y"), "1");

    IniSection s1{"S"}, s2{"S"}, t{"T"};
    s1.set("K", "1");
    s2.set("K", "2");
    IniFile built = IniFile::from_sections({s1, t, s2});
    EXPECT_EQ(built.sections().size(), 2u);
    EXPECT_EQ(built.section("S")->get("K"), "2");
}

// ---------------------------------------------------------------------------
// The Ozzar syntax

class OzzarSyntax : public ::testing::Test {
protected:
    static IniFile parse(std::string_view text) { return IniFile::from_str(text, IniDialect::Ozzar); }
};

TEST_F(OzzarSyntax, PlusKeysReplacementAndEmptySections) {
    IniFile doc = parse("[A]\n+=x\n+=y\nKey=1\nOther=2\nKey=2\n[Empty]\n");
    const IniSection& a = *doc.section("A");
    EXPECT_EQ(a.key_order(), (std::vector<std::string>{"var_0", "var_1", "Other", "Key"}));
    EXPECT_EQ(a.get("Key"), "2");
    EXPECT_TRUE(a.repeated_entries().empty());
    EXPECT_EQ(doc.section("Empty"), nullptr);
    EXPECT_EQ(doc.anonymous_entry_counter(), 2);
}

TEST_F(OzzarSyntax, SectionInheritanceInHeaders) {
    std::vector<std::string> warnings;
    auto previous = rules_log_sink(warnings);
    IniFile doc = parse("[Base]\nX=1\n[Unit]:[Base]\nY=2\n[Spaced] : [ Base ]\n[Semi]:[Base;x]\n[Bare]:Base\n"
                        "[Early]:[Later]\nZ=1\n[Later]\nW=1\n");
    EXPECT_EQ(doc.section_names(),
              (std::vector<std::string_view>{"Base", "Unit", "Unit", "Spaced", "Early", "Later"}));
    EXPECT_EQ(doc.sections()[1].get("X"), "1");
    EXPECT_EQ(doc.sections()[2].get("Y"), "2");
    EXPECT_EQ(doc.sections()[3].get("X"), "1");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0],
              "An INI section inherits from section 'Later', which doesn't exist or has not been parsed yet.");
    restore_sink(std::move(previous));
}

TEST_F(OzzarSyntax, IncludedTextContinuesTheDocument) {
    IniFile doc = parse("[A]\n+=x\nK=1\n");
    auto bytes = bytes_of("[A]:[A]\n+=y\n[B]\nQ=1\n[#include]\n1=x.ini\n[A]:[B]\nK=2\n[C]\nR=1\n[D]");
    IniSection own = ini::ozzar_syntax::load_into(doc, bytes, "#include");
    EXPECT_EQ(own.get("1"), "x.ini");
    const IniSection& a = *doc.section("A");
    EXPECT_EQ(a.get("var_1"), "y");  // numbering continues
    EXPECT_EQ(a.get("Q"), "1");      // the later [A]:[B] copied from B
    EXPECT_EQ(a.get("K"), "2");
    EXPECT_EQ(doc.section("C")->get("R"), "1");
    EXPECT_EQ(doc.section("D"), nullptr);  // an unterminated header is not applied
    // An unterminated entry line still counts.
    ini::ozzar_syntax::load_into(doc, bytes_of("[C]\nS=2"), "#include");
    EXPECT_EQ(doc.section("C")->get("S"), "2");
}

TEST(LiveSectionIndex, GrowthForgetsTheLastHitAndSortsLazily) {
    ini::ozzar_syntax::LiveSectionIndex index;
    std::vector<std::size_t> forgotten_at;
    for (std::size_t i = 0; i < 45; ++i) {
        index.add(static_cast<std::int32_t>(1000 - i), i);
        // Hit the newest entry so that a last hit is remembered.
        ASSERT_EQ(index.find(static_cast<std::int32_t>(1000 - i)), i);
        ASSERT_TRUE(index.last_hit().has_value());
        ini::ozzar_syntax::LiveSectionIndex probe = index;
        probe.add(5000, 999);
        if (!probe.last_hit()) forgotten_at.push_back(i + 2);  // the count the added entry makes
    }
    EXPECT_EQ(forgotten_at, (std::vector<std::size_t>{11, 21, 41}));
    EXPECT_EQ(index.growth_mark(), 80u);
    EXPECT_EQ(index.find(7), std::nullopt);
    EXPECT_TRUE(index.sorted());
    index.add(7, 77);
    EXPECT_FALSE(index.sorted());
    EXPECT_EQ(index.find(7), 77u);
    EXPECT_TRUE(index.sorted());
    auto stored = std::move(index).store();
    EXPECT_TRUE(std::is_sorted(stored.begin(), stored.end()));
}

TEST_F(OzzarSyntax, CopyBudget) {
    std::vector<std::string> warnings;
    auto previous = rules_log_sink(warnings);
    std::string big(1 << 19, 'v');
    std::string text = "[Base]\nK=" + big.substr(0, 500) + "\n";
    IniFile doc = parse(text);
    // A copy larger than the 1 MiB floor is skipped whole with its warning.
    IniAccessForTest::set_inherited(doc, (1u << 20) - 100);
    ini::ozzar_syntax::load_into(doc, bytes_of("[X]\nA=1\n[Kid]:[Base]\nB=1\n"), "#include");
    EXPECT_EQ(doc.section("Kid")->get("K"), std::nullopt);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Section 'Kid' does not inherit from 'Base'"), std::string::npos);
    restore_sink(std::move(previous));
}

}  // namespace
}  // namespace zarnik::rules::ini
