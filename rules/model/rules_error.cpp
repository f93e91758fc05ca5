#include "rules/model/rules_error.h"

#include "rules/model/rule_set.h"

namespace zarnik::rules::model {

std::string RulesError::display() const {
    if (const auto* v = as_invalid_value())
        return "Invalid value for [" + v->section + "] " + v->key + ": expected " + v->expected + ", got '" + v->value +
               "'";
    const auto& e = std::get<InvalidFoundation>(kind_);
    return "[" + e.type_id +
           "] Foundation=Custom is out of range in its art: Foundation.X and Foundation.Y must lie in 0 to 65535, and "
           "FoundationOutline.Length at most 1048576";
}

std::expected<void, RulesError> validate_foundations(const RuleSet& rs) {
    for (const auto& t : rs.object_types)
        if (!t.foundation.valid()) return std::unexpected(RulesError::invalid_foundation(t.id));
    return {};
}

}  // namespace zarnik::rules::model
