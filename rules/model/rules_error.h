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

    // A rules value that names something that does not exist.
    struct InvalidValue {
        std::string section;
        std::string key;
        std::string value;
        std::string expected;
    };

    static RulesError invalid_foundation(std::string type_id) { return RulesError(InvalidFoundation{std::move(type_id)}); }
    static RulesError invalid_value(std::string section, std::string key, std::string value, std::string expected) {
        return RulesError(InvalidValue{std::move(section), std::move(key), std::move(value), std::move(expected)});
    }
    const InvalidFoundation* as_invalid_foundation() const { return std::get_if<InvalidFoundation>(&kind_); }
    const InvalidValue* as_invalid_value() const { return std::get_if<InvalidValue>(&kind_); }
    std::string display() const;

private:
    explicit RulesError(InvalidFoundation k) : kind_(std::move(k)) {}
    explicit RulesError(InvalidValue k) : kind_(std::move(k)) {}
    std::variant<InvalidFoundation, InvalidValue> kind_;
};

// Every object type's foundation must be usable before the rule set is used;
// the first one (in type order) that is not names the error.
std::expected<void, RulesError> validate_foundations(const RuleSet& rs);

}  // namespace zarnik::rules::model
