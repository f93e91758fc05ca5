#include "rules/model/rules_error.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zarnik::rules::model
