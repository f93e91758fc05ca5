#pragma once
// Errors of the rule-set model that fail a rules load.

#include <expected>
#include <string>
#include <variant>

namespace zarnik::rules::model {

struct RuleSet;

class RulesError {
public:
    // A type whose custom foundation was refused by the read limits.
    struct InvalidFoundation {
        std::string type_id;
    };

    static RulesError invalid_foundation(std::string type_id) { return RulesError(InvalidFoundation{std::move(type_id)}); }
    const InvalidFoundation* as_invalid_foundation() const { return std::get_if<InvalidFoundation>(&kind_); }
    std::string display() const;

private:
    explicit RulesError(InvalidFoundation k) : kind_(std::move(k)) {}
    std::variant<InvalidFoundation> kind_;
};

// Every object type's foundation must be usable before the rule set is used;
// the first one (in type order) that is not names the error.
std::expected<void, RulesError> validate_foundations(const RuleSet& rs);

}  // namespace zarnik::rules::model
