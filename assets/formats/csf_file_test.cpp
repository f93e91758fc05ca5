#include "assets/formats/csf_file.h"

#include <gtest/gtest.h>

#include <map>

#include "assets/store/asset_store.h"
#include "assets/formats/ozzar_labels.h"
#include "testsupport/asset_log_capture.h"
#include "testsupport/csf_writer.h"
#include "testsupport/install_tree.h"
#include "util/fatal.h"
#include "util/platform/iv2_launch.h"

namespace zarnik::assets::formats {
namespace {

using testsupport::Bytes;
using testsupport::csf_label;
using testsupport::CsfHeaderSpec;
using testsupport::CsfLabelSpec;
using testsupport::CsfValueSpec;
using testsupport::utf16;

CsfFile read(const Bytes& bytes) {
    auto csf = CsfFile::from_bytes(bytes);
    EXPECT_TRUE(csf) << csf.error().display();
    return csf ? std::move(*csf) : CsfFile{};
}

CsfHeaderSpec hdr(std::uint32_t version, std::uint32_t language) {
    CsfHeaderSpec h;
    h.version = version;
    h.language = language;
    return h;
}

CsfHeaderSpec counts(std::uint32_t labels, std::uint32_t strings) {
    CsfHeaderSpec h;
    h.label_count = labels;
    h.string_count = strings;
    return h;
}

std::size_t label_count(const CsfFile& csf) { return csf.entries().size(); }

TEST(CsfFile, HeaderFailuresAndFields) {
    testsupport::AssetLogCapture log;
    const Bytes empty = testsupport::write_csf({}, hdr(3, 0));
    ASSERT_EQ(empty.size(), 24u);
    const CsfFile csf = read(empty);
    EXPECT_EQ(label_count(csf), 0u);
    EXPECT_EQ(csf.version, 3u);
    EXPECT_TRUE(log.contains(store::log::Level::Info, "CSF: parsed 0 entries (version=3, language=0)"));

    EXPECT_EQ(CsfFile::from_bytes(std::span(empty).first(23)).error().display(),
              "Parse error in CSF file: file too small: 23 bytes (minimum 24)");
    Bytes reversed = empty;
    reversed[0] = 0x43, reversed[1] = 0x53, reversed[2] = 0x46, reversed[3] = 0x20;
    EXPECT_EQ(CsfFile::from_bytes(reversed).error().detail(),
              "bad header magic: 0x20465343 (expected 0x43534620)");
    for (auto [labels, strings] : {std::pair{0u, 1u}, {1u, 0u}}) {
        const auto bad = CsfFile::from_bytes(testsupport::write_csf({}, counts(labels, strings)));
        EXPECT_EQ(bad.error().detail(), "header label and string counts must both be nonzero");
        EXPECT_EQ(bad.error().text(), "CSF");
    }
    // The language field counts from version 2 on.
    EXPECT_EQ(read(testsupport::write_csf({}, hdr(1, 7))).language, 0u);
    EXPECT_EQ(read(testsupport::write_csf({}, hdr(2, 7))).language, 7u);
}

TEST(CsfFile, ValueChoiceAndRecords) {
    std::vector<CsfLabelSpec> labels = {
        {"EmptyThenWord", {{u"", {}}, {u"Word", {}}}},
        {"SpacesThenEmpty", {{u"   ", {}}, {u"", {}}}},
        {"NoValues", {}},
        {"Extra", {{u"With extra", std::string("wavname")}}},
        {"Name:\xE9t\xE9", {{u"accented label", {}}}},
        {"dup", {{u"first", {}}}},
        {"DUP", {{u"second", {}}}},
    };
    const CsfFile csf = read(testsupport::write_csf(labels));
    EXPECT_EQ(label_count(csf), 6u);
    EXPECT_EQ(csf.get("emptythenword"), "Word");
    const CsfText* spaces = csf.lookup_text("SpacesThenEmpty");
    ASSERT_TRUE(spaces);
    EXPECT_EQ(spaces->text, "");
    EXPECT_EQ(spaces->source_text, "");  // the last value, not the first
    const CsfText* none = csf.lookup_text("NoValues");
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, (CsfText{"", "", "NoValues"}));
    EXPECT_EQ(csf.get("EXTRA"), "With extra");
    // Label bytes at or above 0x80 are widened (ISO 8859-1) and keep their case.
    EXPECT_EQ(csf.get("NAME:\xC3\xA9T\xC3\xA9"), "accented label");
    EXPECT_EQ(csf.lookup_text("name:\xC3\xA9t\xC3\xA9")->label, "Name:\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(csf.get("NAME:\xC3\x89T\xC3\x89"), std::nullopt);  // upper-case non-ASCII letters do not match
    // Of labels differing only in case the last wins.
    EXPECT_EQ(csf.get("Dup"), "second");
    EXPECT_EQ(csf.lookup_text("dup")->label, "DUP");
}

TEST(CsfFile, DamagedRecordsKeepTheLabelsBefore) {
    const std::vector<CsfLabelSpec> labels = {csf_label("A", "one"), csf_label("B", "two"),
                                              {"C", {{u"three", std::string("xyz")}}}};
    const Bytes whole = testsupport::write_csf(labels);
    // A WRTS extra part running past the end stops the reading before C.
    Bytes cut_extra = whole;
    cut_extra.pop_back();
    const CsfFile a = read(cut_extra);
    EXPECT_EQ(a.get("B"), "two");
    EXPECT_EQ(a.get("C"), std::nullopt);
    // Every cut of the data keeps exactly the complete labels before it.
    const Bytes first_two = testsupport::write_csf({labels[0], labels[1]});
    for (std::size_t n = 24; n < whole.size(); ++n) {
        const CsfFile part = read(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)));
        const std::size_t expected = n < testsupport::write_csf({labels[0]}).size() ? 0 : n < first_two.size() ? 1 : 2;
        EXPECT_EQ(label_count(part), expected) << n;
    }
    // A record with another tag ends the reading.
    Bytes bad_tag = testsupport::write_csf({labels[0]});
    const std::size_t b_at = bad_tag.size();
    bad_tag = whole;
    bad_tag[b_at] = 'X';
    EXPECT_EQ(label_count(read(bad_tag)), 1u);
    // Unknown value tag: the label is not added.
    Bytes bad_value = whole;
    bad_value[b_at + 12 + 1] = 'Q';
    EXPECT_EQ(label_count(read(bad_value)), 1u);
    // A huge value count or name length cannot read past the data.
    Bytes huge = testsupport::write_csf({labels[0]});
    huge[28] = 0xFF, huge[29] = 0xFF, huge[30] = 0xFF, huge[31] = 0xFF;
    EXPECT_EQ(label_count(read(huge)), 0u);
}

TEST(CsfFile, TextDecoding) {
    const std::u16string stored = u" A  B \n  C ";
    const CsfFile csf = read(testsupport::write_csf({{"T", {{stored, {}}}},
                                                     {"Tabs", {{u"a \t b\r c  ", {}}}},
                                                     {"Lone", {{std::u16string{u'x', char16_t(0xD800), u'y'}, {}}}},
                                                     {"Pair", {{utf16("\xF0\x9F\x98\x80 ok"), {}}}},
                                                     {"Low", {{std::u16string{char16_t(0xDC00)}, {}}}}}));
    const CsfText* t = csf.lookup_text("T");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text, "A B\nC");
    EXPECT_EQ(t->source_text, " A  B \n  C ");
    EXPECT_EQ(csf.get("Tabs"), "a\tb\r c");
    EXPECT_EQ(csf.get("Lone"), "x\xEF\xBF\xBDy");
    EXPECT_EQ(csf.get("Pair"), "\xF0\x9F\x98\x80 ok");
    EXPECT_EQ(csf.get("Low"), "\xEF\xBF\xBD");
}

TEST(CsfFile, LookupLayers) {
    CsfFile csf = read(testsupport::write_csf({csf_label("Active", "active text"), csf_label("Both", "table")}));
    csf.set_override("both", "override");
    csf.set_fallback("Only:Fallback", "fallback");
    csf.set_fallback("Both", "unused fallback");
    csf.set_override("Only:Override", "raw  spaces kept ");
    EXPECT_EQ(csf.get("BOTH"), "override");
    EXPECT_EQ(csf.get("only:fallback"), "fallback");
    EXPECT_EQ(csf.get("Only:Override"), "raw  spaces kept ");
    EXPECT_EQ(csf.lookup_text("only:override")->label, "ONLY:OVERRIDE");
    csf.set_fallback("only:fallback", "second fallback");
    EXPECT_EQ(csf.get("ONLY:FALLBACK"), "second fallback");
    csf.set_override("only:fallback", "override wins");
    EXPECT_EQ(csf.get("ONLY:FALLBACK"), "override wins");
    // Layers never show in the listing.
    EXPECT_EQ(label_count(csf), 2u);
    csf.clear_localization();
    EXPECT_EQ(csf.get("Both"), "table");
    EXPECT_EQ(csf.get("only:fallback"), std::nullopt);
    EXPECT_EQ(csf.text("Unknown:MixedCase"), "MISSING:'Unknown:MixedCase'");
    // "NOSTR:" labels are ordinary labels in the hashed form.
    EXPECT_EQ(csf.text("NOSTR:hello"), "MISSING:'NOSTR:hello'");
    EXPECT_EQ(csf.text("active"), "active text");
}

TEST(CsfFile, DynamicTextKeeps101Characters) {
    EXPECT_EQ(formats::csf_file::ozzar_dynamic_text(std::string(150, 'a')), std::string(101, 'a'));
    EXPECT_EQ(formats::csf_file::ozzar_dynamic_text(std::string(101, 'a')), std::string(101, 'a'));
    std::string wide;
    for (int i = 0; i < 120; ++i) wide += "\xC3\xA9";
    EXPECT_EQ(formats::csf_file::ozzar_dynamic_text(wide), wide.substr(0, 202));
}

// --- the ordered table and its supplements ---

using Files = std::map<std::string, Bytes>;

CsfFile::Fetch fetch_from(const Files& files) {
    return [&files](std::string_view name) -> std::optional<std::span<const std::uint8_t>> {
        const auto it = files.find(std::string(name));
        if (it == files.end()) return std::nullopt;
        return std::span<const std::uint8_t>(it->second);
    };
}

struct ClassicMode {
    ClassicMode() { util::platform::iv2_launch::request(); }
    ~ClassicMode() { util::platform::iv2_launch::IV2_REQUESTED.store(false); }
};

TEST(CsfActive, LoadsTheActiveTableAndReportsItsErrors) {
    Files files;
    EXPECT_EQ(CsfFile::load_active_from(fetch_from(files), false).error().display(), "Asset not found: iv2md.csf");
    files["iv2md.csf"] = Bytes(10, 0);
    EXPECT_EQ(CsfFile::load_active_from(fetch_from(files), false).error().kind(), store::AssetError::Kind::ParseError);
    files["iv2md.csf"] = testsupport::write_csf({csf_label("A", "a")});
    const auto loaded = CsfFile::load_active_from(fetch_from(files), false);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->first.table.ordered());
    EXPECT_TRUE(loaded->second.empty());
}

TEST(CsfActive, ClassicModeAdoptsMissingLabelsFromTheExpansionTable) {
    ClassicMode classic;
    testsupport::AssetLogCapture log;
    Files files;
    files["iv2.csf"] = testsupport::write_csf({csf_label("Shared", "classic")});
    files["iv2md.csf"] = testsupport::write_csf({csf_label("Shared", "expansion"), csf_label("New", "added")});
    EXPECT_EQ(CsfFile::active_csf_name(), "iv2.csf");
    const auto loaded = CsfFile::load_active_from(fetch_from(files), false);
    ASSERT_TRUE(loaded) << loaded.error().display();
    EXPECT_EQ(loaded->first.get("Shared"), "classic");
    EXPECT_EQ(loaded->first.get("New"), "added");
    EXPECT_EQ(loaded->second, (std::vector<std::string>{"iv2md.csf"}));
    EXPECT_TRUE(log.contains(store::log::Level::Info, "IV2 CSF fallback: adopted 1 labels from iv2md.csf"));

    // Nothing adopted, or an unreadable expansion table: no entry in the list.
    files["iv2md.csf"] = testsupport::write_csf({csf_label("shared", "expansion")});
    EXPECT_TRUE(CsfFile::load_active_from(fetch_from(files), false)->second.empty());
    files["iv2md.csf"] = Bytes{1, 2, 3};
    EXPECT_TRUE(CsfFile::load_active_from(fetch_from(files), false)->second.empty());
}

TEST(CsfActive, SupplementCandidatesFollowTheLanguage) {
    CsfFile table;
    for (auto [language, name] : {std::pair{0u, "ozzar_us.csf"}, {1u, "ozzar_uk.csf"}, {3u, "ozzar_fr.csf"},
                                  {9u, "ozzar_ch.csf"}, {12u, "ozzar_us.csf"}}) {
        table.language = language;
        const auto candidates = CsfFile::ozzar_candidates(table);
        ASSERT_EQ(candidates.size(), 102u);
        EXPECT_EQ(candidates[0], (std::pair<std::string, bool>{"ozzar.csf", true}));
        EXPECT_EQ(candidates[1], (std::pair<std::string, bool>{name, false}));
        EXPECT_EQ(candidates[2].first, "stringtable00.csf");
        EXPECT_EQ(candidates[101], (std::pair<std::string, bool>{"stringtable99.csf", false}));
    }
}

TEST(CsfActive, SupplementsApplyInOrder) {
    Files files;
    files["iv2md.csf"] = testsupport::write_csf(
        {csf_label("Keep", "kept"), csf_label("Emptied", "old"), csf_label("Cleared", "old"), csf_label("Twice", "base")},
        hdr(3, 3));
    files["ozzar.csf"] = testsupport::write_csf(
        {{"Emptied", {{u"", {}}, {u"ignored second", {}}}}, {"Cleared", {}}, csf_label("Added", "new")},
        hdr(3, 7));  // the first candidate takes any language
    files["ozzar_fr.csf"] = testsupport::write_csf({csf_label("Twice", "from fr")}, hdr(3, 3));
    files["stringtable00.csf"] = testsupport::write_csf({csf_label("Twice", "from 00")}, hdr(3, 0xFFFFFFFFu));
    files["stringtable01.csf"] = testsupport::write_csf({csf_label("Keep", "wrong language")}, hdr(3, 4));
    files["stringtable02.csf"] = testsupport::write_csf({csf_label("Keep", "version 1")}, hdr(1, 3));
    Bytes cut = testsupport::write_csf({csf_label("Cut1", "kept"), csf_label("Cut2", "lost")}, hdr(3, 3));
    cut.resize(cut.size() - 3);
    files["stringtable50.csf"] = cut;

    auto loaded = CsfFile::load_active_from(fetch_from(files), true);
    ASSERT_TRUE(loaded) << loaded.error().display();
    CsfFile& csf = loaded->first;
    EXPECT_TRUE(csf.table.ordered());
    EXPECT_EQ(loaded->second, (std::vector<std::string>{"ozzar.csf", "ozzar_fr.csf", "stringtable00.csf",
                                                        "stringtable50.csf"}));
    EXPECT_EQ(csf.get("keep"), "kept");
    EXPECT_EQ(csf.get("Emptied"), "");
    EXPECT_EQ(csf.get("Cleared"), std::nullopt);
    EXPECT_EQ(csf.text("Cleared"), "MISSING:'Cleared'");
    csf.set_fallback("Cleared", "from the catalog");
    EXPECT_EQ(csf.get("Cleared"), "from the catalog");
    EXPECT_EQ(csf.get("Added"), "new");
    EXPECT_EQ(csf.get("Twice"), "from 00");
    EXPECT_EQ(csf.get("Cut1"), "kept");
    // A cut value leaves its label present but cleared.
    EXPECT_EQ(csf.get("Cut2"), std::nullopt);

    // The listing skips cleared labels and comes in label order.
    std::vector<std::string> keys;
    for (const auto& [key, text] : csf.entries()) keys.emplace_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"ADDED", "CUT1", "EMPTIED", "KEEP", "TWICE"}));

    // Literal labels in the ordered form.
    EXPECT_EQ(csf.text("NOSTR:" + std::string(150, 'x')), std::string(101, 'x'));
    EXPECT_EQ(csf.get("NOSTR:" + std::string(101, 'y')), std::string(101, 'y'));
    EXPECT_EQ(csf.text(std::string(120, 'q')), ("MISSING:'" + std::string(120, 'q')).substr(0, 101));
}

TEST(CsfActive, LoadsFromTheAssetStore) {
    testsupport::InstallTree tree;
    const Bytes table = testsupport::write_csf({csf_label("Name:Tank", "Tank")});
    const Bytes supplement = testsupport::write_csf({csf_label("Name:Tank", "Ozzar Tank")});
    tree.archive("language.mix", {testsupport::mix_file("iv2md.csf", std::string(table.begin(), table.end()))});
    tree.file("ozzar.csf", std::string(supplement.begin(), supplement.end()));
    auto store = store::AssetStore<store::NoRoomInis>::from_ini_probe_root(tree.root());
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->load_nested("language.mix"));
    const auto plain = CsfFile::load_active(*store, false);
    ASSERT_TRUE(plain) << plain.error().display();
    EXPECT_EQ(plain->first.get("name:tank"), "Tank");
    const auto extended = CsfFile::load_active(*store, true);
    ASSERT_TRUE(extended) << extended.error().display();
    EXPECT_EQ(extended->first.get("name:tank"), "Ozzar Tank");
    EXPECT_EQ(extended->second, (std::vector<std::string>{"ozzar.csf"}));
}

TEST(CsfActive, OzzarFlagOffKeepsTheHashedTable) {
    Files files;
    files["iv2md.csf"] = testsupport::write_csf({csf_label("NOSTR:x", "looked up")});
    files["ozzar.csf"] = testsupport::write_csf({csf_label("A", "a")});
    const auto loaded = CsfFile::load_active_from(fetch_from(files), false);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->first.table.ordered());
    EXPECT_EQ(loaded->first.get("NOSTR:x"), "looked up");
    EXPECT_EQ(loaded->first.get("A"), std::nullopt);
}

TEST(CsfActive, AppendRefusalsAndTheOrderedInvariant) {
    CsfFile hashed = read(testsupport::write_csf({csf_label("A", "a")}));
    EXPECT_THROW(CsfFile::append_ozzar(hashed, testsupport::write_csf({csf_label("B", "b")}), true), util::FatalError);
    CsfFile ordered;
    ordered.table.form = CsfEntries::Ordered{};
    EXPECT_FALSE(CsfFile::append_ozzar(ordered, Bytes(23, 0), true));
    Bytes bad_magic = testsupport::write_csf({csf_label("B", "b")});
    bad_magic[0] ^= 1;
    EXPECT_FALSE(CsfFile::append_ozzar(ordered, bad_magic, true));
    // The version is read as signed: 0x80000000 is below 2.
    EXPECT_FALSE(CsfFile::append_ozzar(ordered, testsupport::write_csf({}, hdr(0x80000000u, 0)), true));
    // Counts are not looked at.
    EXPECT_TRUE(CsfFile::append_ozzar(
        ordered, testsupport::write_csf({csf_label("B", "b")}, counts(0, 0)), true));
    EXPECT_EQ(ordered.get("b"), "b");
}

TEST(CsfActive, RepeatedLabelsInOneSupplementFollowTheProbeSequence) {
    // The second "A" of one file is searched among unsorted appends: with
    // the list [A(base), Z(base)] + appended [M, A?] the probe sequence
    // decides whether the base entry is found.
    CsfFile csf;
    CsfEntries::Ordered list;
    list.emplace_back("B", CsfText{"base", "base", "B"});
    list.emplace_back("D", CsfText{"d", "d", "D"});
    csf.table.form = list;
    // Appends C (after D, unsorted), then A: search [B, D, C] for "A": mid 1
    // (D) -> left part [B] -> not found, so A is appended. Then a second C:
    // search [B, D, C, A]: mid 1 (D) < ... "C" < "D" -> [B] -> missed, so a
    // second C is appended; after the sort both C entries sit side by side.
    EXPECT_TRUE(CsfFile::append_ozzar(csf,
                                      testsupport::write_csf({csf_label("C", "first c"), csf_label("A", "a"),
                                                              csf_label("C", "second c")}),
                                      true));
    const auto& sorted = std::get<CsfEntries::Ordered>(csf.table.form);
    ASSERT_EQ(sorted.size(), 5u);
    EXPECT_EQ(sorted[2].first, "C");
    EXPECT_EQ(sorted[3].first, "C");
    // Insertion sort keeps equal keys in their input order; the probe of
    // [A, B, C, C, D] for "C" lands on position 2, the first C.
    EXPECT_EQ(csf.get("C"), "first c");
}

TEST(CsfActive, ASecondSupplementFindsTheFirstOnesLabel) {
    CsfFile csf;
    csf.table.form = CsfEntries::Ordered{};
    ASSERT_TRUE(CsfFile::append_ozzar(csf, testsupport::write_csf({csf_label("Same", "one")}), true));
    ASSERT_TRUE(CsfFile::append_ozzar(csf, testsupport::write_csf({csf_label("Same", "two")}), true));
    EXPECT_EQ(std::get<CsfEntries::Ordered>(csf.table.form).size(), 1u);
    EXPECT_EQ(csf.get("SAME"), "two");
}

// --- filling templates ---

TEST(CsfFormat, FillsPlaceholders) {
    using formats::csf_file::CsfArg;
    using Args = std::vector<CsfArg>;
    const std::int64_t min = std::numeric_limits<std::int64_t>::min();
    const struct {
        std::string format;
        Args args;
        std::string expected;
    } cases[] = {
        {"%d of %d", {3, 10}, "3 of 10"},
        {"%02d:%02d:%02d", {1, 2, 3}, "01:02:03"},
        {"%05d", {-42}, "-0042"},
        {"%5d", {-42}, "  -42"},
        {"%s then %d", {7}, "%s then 7"},
        {"%s joined %s", {std::string("Ann")}, "Ann joined %s"},
        {"100%%", {}, "100%"},
        {"ends in %", {1}, "ends in %"},
        {"ends in %5", {1}, "ends in %5"},
        {"ends in %l", {1}, "ends in %l"},
        {"%ls and %hd", {std::string("wide"), 5}, "wide and 5"},
        {"%-5d|", {7}, "7|"},
        {"%99d", {1}, std::string(63, ' ') + "1"},
        {"%u", {-1}, "-1"},
        {"%i", {min}, "-9223372036854775808"},
        {"%025d", {min}, "-000009223372036854775808"},
        {"%x %c %f %d", {4}, "%x %c %f 4"},
        {"%S", {std::string("big s")}, "big s"},
        {"%d %d", {1}, "1 %d"},
        {"\xC3\xA9%d\xE2\x82\xAC", {2}, "\xC3\xA9" "2\xE2\x82\xAC"},
        {"%\xC3\xA9s", {std::string("t")}, "t"},
        {"%0d", {5}, "5"},
        {"%10s", {std::string("no width")}, "no width"},
    };
    for (const auto& c : cases) EXPECT_EQ(formats::csf_file::format_csf(c.format, c.args), c.expected) << c.format;
}

TEST(CsfFormat, TypeUiName) {
    const CsfFile csf = read(testsupport::write_csf({csf_label("Name:Tank", "Heavy Tank")}));
    EXPECT_EQ(formats::csf_file::type_ui_name(std::nullopt, &csf), "");
    EXPECT_EQ(formats::csf_file::type_ui_name("Name:Tank", nullptr), "Name:Tank");
    EXPECT_EQ(formats::csf_file::type_ui_name("name:tank", &csf), "Heavy Tank");
    EXPECT_EQ(formats::csf_file::type_ui_name("Name:Jeep", &csf), "MISSING:'Name:Jeep'");
}

}  // namespace
}  // namespace zarnik::assets::formats
