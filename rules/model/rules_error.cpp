#include "rules/model/rules_error.h"

#include "rules/model/rule_set.h"

namespace zarnik::rules::model {

namespace {
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

std::string quoted(std::string_view text) { return util::text::utf8::debug_quoted(text); }
}  // namespace

std::string Utf8DecodeError::display() const {
    if (length) {
        return "invalid utf-8 sequence of " + std::to_string(*length) + " bytes from index " + std::to_string(index);
    }
    return "incomplete utf-8 byte sequence from index " + std::to_string(index);
}

std::string RulesError::display() const {
    return std::visit(
        Overloaded{
            [](const MissingScenarioRegistry&) -> std::string {
                return "map Terrain factory requires the current scenario Rules owner";
            },
            [](const InvalidSavedState& e) -> std::string { return std::string("Invalid saved Rules state: ") + e.reason; },
            [](const InvalidFoundation& e) -> std::string {
                return "[" + e.type_id +
                       "] Foundation=Custom is out of range in its art: Foundation.X and Foundation.Y must lie in 0 "
                       "to 65535, and FoundationOutline.Length at most 1048576";
            },
            [](const LangRuleDigestRejected&) -> std::string { return "LANGRULE.INI failed its Digest check"; },
            [](const ExtModule& e) -> std::string { return e.message; },
            [](const InvalidUtf8& e) -> std::string { return "INI data is not valid UTF-8: " + e.error.display(); },
            [](const InvalidValue& e) -> std::string {
                return "Invalid value for [" + e.section + "] " + e.key + ": expected " + e.expected + ", got '" +
                       e.value + "'";
            },
        },
        kind_);
}

const Utf8DecodeError* RulesError::cause() const {
    const auto* e = std::get_if<InvalidUtf8>(&kind_);
    return e ? &e->error : nullptr;
}

std::string RulesError::debug() const {
    return std::visit(
        Overloaded{
            [](const MissingScenarioRegistry&) -> std::string { return "MissingScenarioRegistry"; },
            [](const InvalidSavedState& e) -> std::string { return "InvalidSavedState(" + quoted(e.reason) + ")"; },
            [](const InvalidFoundation& e) -> std::string {
                return "InvalidFoundation { type_id: " + quoted(e.type_id) + " }";
            },
            [](const LangRuleDigestRejected&) -> std::string { return "LangRuleDigestRejected"; },
            [](const ExtModule& e) -> std::string { return "ExtModule(" + quoted(e.message) + ")"; },
            [](const InvalidUtf8& e) -> std::string {
                return "InvalidUtf8(Utf8Error { valid_up_to: " + std::to_string(e.error.index) + ", error_len: " +
                       (e.error.length ? "Some(" + std::to_string(*e.error.length) + ")" : std::string("None")) +
                       " })";
            },
            [](const InvalidValue& e) -> std::string {
                return "InvalidValue { section: " + quoted(e.section) + ", key: " + quoted(e.key) +
                       ", expected: " + quoted(e.expected) + ", value: " + quoted(e.value) + " }";
            },
        },
        kind_);
}

std::expected<void, RulesError> validate_foundations(const RuleSet& rs) {
    for (const auto& t : rs.object_types)
        if (!t.foundation.valid()) return std::unexpected(RulesError::invalid_foundation(t.id));
    return {};
}

}  // namespace zarnik::rules::model
