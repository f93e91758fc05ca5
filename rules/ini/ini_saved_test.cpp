#include "rules/ini/ini_parser.h"

#include "util/save/save_codec.h"
#include "util/save/save_layout.h"

#include <gtest/gtest.h>

namespace zarnik::rules::ini {
namespace {

namespace sc = util::save::save_codec;

// The saved form of a document written from raw saved sections.
struct SavedIniProbe {
    std::vector<SavedSection> sections;
    ZARNIK_SAVED(SavedIniProbe, sections)
};

template <typename T>
T round_trip(const T& value) {
    auto bytes = sc::serialize(value);
    EXPECT_TRUE(bytes.has_value());
    auto back = sc::deserialize<T>(*bytes);
    EXPECT_TRUE(back.has_value()) << (back ? "" : back.error().display());
    return back ? *back : T{};
}

TEST(IniSaved, RoundTripKeepsWhatLookupsRead) {
    IniFile doc = IniFile::from_str("[A]\nK=1\nK=2\nK=3\n[A]\nM=1\n[B]\nZ=2\n", IniDialect::Classic);
    ASSERT_EQ(doc.section("A")->get("K"), "3");  // the classic index picks the third reading
    IniFile projection;
    projection.merge_rules_projection(IniFile::from_str("[P]\nK=1\n", IniDialect::Classic));
    projection.merge_rules_projection(IniFile::from_str("[P]\nK=2\n", IniDialect::Classic));
    doc.replace_first_section(projection.sections()[0]);

    IniFile loaded = round_trip(doc);
    EXPECT_EQ(loaded.section_names(), (std::vector<std::string_view>{"A", "A", "B", "P"}));
    const IniSection& a = *loaded.section("A");
    EXPECT_EQ(a.get("K"), "3");  // the same value as before the save
    EXPECT_TRUE(a.repeated_entries().empty());
    EXPECT_FALSE(a.fresh_key_index().has_value());
    EXPECT_FALSE(loaded.sorted_section_index().has_value());
    EXPECT_EQ(loaded.section_position("A"), 0u);  // by first occurrence
    ASSERT_NE(loaded.section("P")->projected_values("K"), nullptr);
    EXPECT_EQ(*loaded.section("P")->projected_values("K"), (std::vector<std::string>{"1", "2"}));
    // Writing the loaded document again gives the same bytes.
    EXPECT_EQ(sc::serialize(loaded), sc::serialize(doc));
    EXPECT_EQ(round_trip(loaded), loaded);
}

TEST(IniSaved, BrokenKeyOrdersAreRefused) {
    struct Case {
        const char* what;
        SavedSection saved;
    };
    const Case cases[] = {
        {"repeated key", {"S", {{"K", "1"}}, {"K", "K"}, {}}},
        {"key without entry", {"S", {{"K", "1"}}, {"K", "L"}, {}}},
        {"entry without key", {"S", {{"K", "1"}, {"L", "2"}}, {"K"}, {}}},
        {"projection without entry", {"S", {{"K", "1"}}, {"K"}, {{"L", {"1"}}}}},
    };
    for (const auto& c : cases) {
        auto bytes = sc::serialize(SavedIniProbe{{c.saved}});
        ASSERT_TRUE(bytes.has_value());
        auto back = sc::deserialize<IniFile>(*bytes);
        ASSERT_FALSE(back.has_value()) << c.what;
        EXPECT_NE(back.error().display().find("invalid saved INI key order"), std::string::npos) << c.what;
    }
    SavedSection ok{"S", {{"K", "1"}}, {"K"}, {{"K", {"0", "1"}}}};
    auto bytes = sc::serialize(SavedIniProbe{{ok}});
    auto back = sc::deserialize<IniFile>(*bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back->section("S")->projected_values("K"), (std::vector<std::string>{"0", "1"}));
}

TEST(IniSaved, LayoutNamesTheSavedStructs) {
    auto text = util::save::layout::describe<IniFile>();
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("SavedIni"), std::string::npos);
    EXPECT_NE(text->find("SavedSection"), std::string::npos);
    EXPECT_NE(text->find("projected_values"), std::string::npos);
}

}  // namespace
}  // namespace zarnik::rules::ini
