#pragma once
// The type references of the general sections, accumulated layer by layer by
// the rules pass processor and applied to the rule set when the rules are
// projected. The record keeps each reference by its INI key; five static key
// tables say what each key sets in the rule set.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "util/save/saved.h"

namespace zarnik::rules::model {

struct RuleSet;

// A pointer value as the pass processor delivers it: absent (the layer does
// not give the key, or gives it empty), cleared ("none", "<none>" or a name it
// cannot resolve) or a resolved type key.
struct PointerAbsent {};
struct PointerCleared {};
using PointerValue = std::variant<PointerAbsent, PointerCleared, std::string>;

// The saved form: both maps as a count and their entries in plain byte order
// of the keys (the codec's own map order, by encoded key, would put shorter
// keys first).
struct SavedRulesTypeReferences {
    std::vector<std::pair<std::string, std::string>> pointers;
    std::vector<std::pair<std::string, std::vector<std::string>>> lists;
    ZARNIK_SAVED_AS(SavedRulesTypeReferences, "RulesTypeReferences", pointers, lists)
};

struct RulesTypeReferences {
    std::map<std::string, std::string> pointers;
    std::map<std::string, std::vector<std::string>> lists;
    friend bool operator==(const RulesTypeReferences&, const RulesTypeReferences&) = default;

    using saved_type = SavedRulesTypeReferences;
    SavedRulesTypeReferences saved_view() const {
        return {{pointers.begin(), pointers.end()}, {lists.begin(), lists.end()}};
    }
    void saved_assign(SavedRulesTypeReferences&& saved) {
        pointers = {std::make_move_iterator(saved.pointers.begin()), std::make_move_iterator(saved.pointers.end())};
        lists = {std::make_move_iterator(saved.lists.begin()), std::make_move_iterator(saved.lists.end())};
    }

    // `ozzar_way` is the thread's Ozzar reading mode, decided by the caller.
    void read_pointer(std::string_view key, const PointerValue& value, bool ozzar_way);
    void read_list(std::string_view key, const std::optional<std::vector<std::string>>& value);
    void apply_to(RuleSet& rs, bool ozzar_way) const;

    // Whether a key is one of the table keys (for the pass processor).
    static bool is_pointer_key(std::string_view key, bool ozzar_way);
    static bool is_list_key(std::string_view key);
};

}  // namespace zarnik::rules::model
