#include "rules/model/rules_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/model/rule_set.h"
#include "testsupport/rule_set_builder.h"

namespace zarnik::rules::model {
namespace {

TEST(RulesErrors, AnInvalidCustomFoundationFailsTheLoadNamingTheType) {
    RuleSet ok = testsupport::RuleSetBuilder().type(ObjectCategory::Building, "GOOD").build();
    EXPECT_TRUE(validate_foundations(ok).has_value());
    RuleSet bad = testsupport::RuleSetBuilder()
                      .type(ObjectCategory::Building, "GOOD")
                      .type(ObjectCategory::Building, "WIDE", [](ObjectType& t) { t.foundation = Foundation::invalid_custom(); })
                      .build();
    const auto r = validate_foundations(bad);
    ASSERT_FALSE(r.has_value());
    ASSERT_TRUE(r.error().as_invalid_foundation());
    EXPECT_EQ(r.error().as_invalid_foundation()->type_id, "WIDE");
    EXPECT_EQ(r.error().display(),
              "[WIDE] Foundation=Custom is out of range in its art: Foundation.X and Foundation.Y must lie in 0 to "
              "65535, and FoundationOutline.Length at most 1048576");
}

TEST(RulesErrors, EveryKindDisplaysItsFixedText) {
    struct Row {
        RulesError error;
        std::string display;
    };
    const std::vector<Row> rows = {
        {RulesError::missing_scenario_registry(), "map Terrain factory requires the current scenario Rules owner"},
        {RulesError::invalid_saved_state("slot index out of range"), "Invalid saved Rules state: slot index out of range"},
        {RulesError::lang_rule_digest_rejected(), "LANGRULE.INI failed its Digest check"},
        {RulesError::ext_module("module said no"), "module said no"},
        {RulesError::invalid_value("General", "Speed", "fast", "a number"),
         "Invalid value for [General] Speed: expected a number, got 'fast'"},
        {RulesError::invalid_value("S", "K", "", "E"), "Invalid value for [S] K: expected E, got ''"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.error.display(), row.display);
        EXPECT_EQ(row.error.cause(), nullptr) << row.display;
        EXPECT_FALSE(row.error.display().ends_with(".")) << row.display;
    }
}

TEST(RulesErrors, InvalidUtf8NamesTheFirstBadSequenceAndIsItsCause) {
    // One stray continuation byte at index 5.
    auto bad = util::text::utf8::first_fault(std::string_view("abcde\x80" "fg"));
    ASSERT_TRUE(bad.has_value());
    RulesError one = RulesError::invalid_utf8(Utf8DecodeError::from(*bad));
    EXPECT_EQ(one.display(), "INI data is not valid UTF-8: invalid utf-8 sequence of 1 bytes from index 5");
    ASSERT_NE(one.cause(), nullptr);
    EXPECT_EQ(one.cause()->index, 5u);

    // Text ending inside a three-byte sequence that began at index 2.
    auto cut = util::text::utf8::first_fault(std::string_view("ab\xe2\x82"));
    ASSERT_TRUE(cut.has_value());
    RulesError incomplete = RulesError::invalid_utf8(Utf8DecodeError::from(*cut));
    EXPECT_EQ(incomplete.display(), "INI data is not valid UTF-8: incomplete utf-8 byte sequence from index 2");
    EXPECT_NE(incomplete.debug().find("None"), std::string::npos);
}

TEST(RulesErrors, DebugFormNamesFieldsAndEscapesControlCharacters) {
    auto e = RulesError::invalid_value("Sec", "Key\n", "x", "int");
    EXPECT_EQ(e.debug(), "InvalidValue { section: \"Sec\", key: \"Key\\n\", expected: \"int\", value: \"x\" }");
    EXPECT_EQ(RulesError::invalid_foundation("A").debug(), "InvalidFoundation { type_id: \"A\" }");
}

}  // namespace
}  // namespace zarnik::rules::model
