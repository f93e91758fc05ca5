#pragma once
// The rule set's table of sound names: every sound name the rules mention
// gets a small index, so the simulation can emit a sound as an index instead
// of a string. An index is meaningful only with the table that issued it:
// each table draws its own serial from the rule-set serial counter.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "rules/model/general_rules.h"
#include "rules/model/handles.h"
#include "rules/model/object_type.h"
#include "util/save/lookup_hash.h"

namespace zarnik::rules::model {

class SoundNames;

class SoundName {
public:
    struct Index {
        std::uint64_t serial = 0;
        std::uint32_t index = 0;
        friend bool operator==(const Index&, const Index&) = default;
    };
    static SoundName indexed(std::uint64_t serial, std::uint32_t index) { return SoundName(Index{serial, index}); }
    static SoundName text(std::string name) { return SoundName(std::move(name)); }

    bool is_index() const { return std::holds_alternative<Index>(form_); }
    const Index* index() const { return std::get_if<Index>(&form_); }
    // The name as text: the text form's own, or the issuing table's entry.
    std::optional<std::string_view> resolve(const SoundNames* table) const;
    friend bool operator==(const SoundName&, const SoundName&) = default;

private:
    explicit SoundName(Index i) : form_(i) {}
    explicit SoundName(std::string s) : form_(std::move(s)) {}
    std::variant<Index, std::string> form_;
};

class SoundNames {
public:
    SoundNames() = default;
    // Distinct names in first-appearance order (exact bytes), under a new serial.
    template <typename Range>
    static SoundNames build(const Range& names) {
        SoundNames t;
        t.serial_ = next_rule_set_serial();
        for (const auto& n : names) t.add(std::string_view(n));
        return t;
    }
    SoundName name(std::string_view name) const;
    const std::vector<std::string>& names() const { return names_; }
    std::uint64_t serial() const { return serial_; }
    std::optional<std::uint32_t> index_of_name(std::string_view name) const;
    void add(std::string_view name);

private:
    std::vector<std::string> names_;
    std::unordered_map<std::string, std::uint32_t, util::save::lookup_hash::Hash<std::string>, std::equal_to<>> index_;
    std::uint64_t serial_ = 0;
};

// The sound names of the general rules and of one object type, in the
// table's order.
std::vector<std::string_view> general_sound_names(const GeneralRules& g);
std::vector<std::string_view> object_type_sound_names(const ObjectType& t);

// The sound registry of the sound INI as the binders see it: the registry's
// own spelling of an upper-cased name, or none.
class SoundRegistryLookup {
public:
    virtual ~SoundRegistryLookup() = default;
    virtual std::optional<std::string_view> find_upper(std::string_view upper) const = 0;
    std::optional<std::string> find(std::string_view name) const;
};

}  // namespace zarnik::rules::model
