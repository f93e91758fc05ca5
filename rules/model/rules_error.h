#pragma once
// The one error type of the rules component: the loading pipeline, the INI
// readers it drives and the validation of saved rules state return it. Seven
// kinds, each with a fixed display text, so callers outside the component can
// show a rules failure without knowing its kind.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <variant>

#include "util/text/utf8.h"

namespace zarnik::rules::model {

struct RuleSet;

// Where a text that must be UTF-8 first fails: the index of the bad sequence
// and its length, or no length when the text ends inside a sequence.
struct Utf8DecodeError {
    std::size_t index = 0;
    std::optional<std::size_t> length;
    static Utf8DecodeError from(const util::text::utf8::Fault& fault) { return {fault.valid_up_to, fault.length}; }
    std::string display() const;
    bool operator==(const Utf8DecodeError&) const = default;
};

class RulesError {
public:
    struct MissingScenarioRegistry {
        bool operator==(const MissingScenarioRegistry&) const = default;
    };
    struct InvalidSavedState {
        const char* reason = "";  // static text
        bool operator==(const InvalidSavedState& o) const { return std::string_view(reason) == o.reason; }
    };
    struct InvalidFoundation {
        std::string type_id;
        bool operator==(const InvalidFoundation&) const = default;
    };
    struct LangRuleDigestRejected {
        bool operator==(const LangRuleDigestRejected&) const = default;
    };
    struct ExtModule {
        std::string message;
        bool operator==(const ExtModule&) const = default;
    };
    struct InvalidUtf8 {
        Utf8DecodeError error;
        bool operator==(const InvalidUtf8&) const = default;
    };
    struct InvalidValue {
        std::string section;
        std::string key;
        std::string expected;
        std::string value;
        bool operator==(const InvalidValue&) const = default;
    };
    using Kind = std::variant<MissingScenarioRegistry, InvalidSavedState, InvalidFoundation, LangRuleDigestRejected,
                              ExtModule, InvalidUtf8, InvalidValue>;

    static RulesError missing_scenario_registry() { return RulesError(MissingScenarioRegistry{}); }
    // `reason` must be a string literal (static storage).
    static RulesError invalid_saved_state(const char* reason) { return RulesError(InvalidSavedState{reason}); }
    static RulesError invalid_foundation(std::string type_id) { return RulesError(InvalidFoundation{std::move(type_id)}); }
    static RulesError lang_rule_digest_rejected() { return RulesError(LangRuleDigestRejected{}); }
    static RulesError ext_module(std::string message) { return RulesError(ExtModule{std::move(message)}); }
    static RulesError invalid_utf8(Utf8DecodeError error) { return RulesError(InvalidUtf8{error}); }
    // Arguments: where, the value as written, then what was expected of it.
    static RulesError invalid_value(std::string section, std::string key, std::string value, std::string expected) {
        return RulesError(InvalidValue{std::move(section), std::move(key), std::move(expected), std::move(value)});
    }

    const Kind& kind() const { return kind_; }
    const InvalidFoundation* as_invalid_foundation() const { return std::get_if<InvalidFoundation>(&kind_); }
    const InvalidValue* as_invalid_value() const { return std::get_if<InvalidValue>(&kind_); }
    const InvalidSavedState* as_invalid_saved_state() const { return std::get_if<InvalidSavedState>(&kind_); }

    // The text shown to the player and logged; no trailing period or line break.
    std::string display() const;
    // The decoding error of `InvalidUtf8`; every other kind has no cause.
    const Utf8DecodeError* cause() const;
    // Variant name and fields by name, for logs and assertions.
    std::string debug() const;

    bool operator==(const RulesError&) const = default;

private:
    explicit RulesError(Kind k) : kind_(std::move(k)) {}
    Kind kind_;
};

// Every object type's foundation must be usable before the rule set is used;
// the first one (in type order) that is not names the error.
std::expected<void, RulesError> validate_foundations(const RuleSet& rs);

}  // namespace zarnik::rules::model
