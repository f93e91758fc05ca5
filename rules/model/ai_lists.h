#pragma once
// Small derived lists of the AI INI registry, the personality catalogue and
// the program's AI tuning, and the saved forms of the crate, powerup and
// secret lab rules.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/save/saved.h"

namespace zarnik::rules::model {

struct CrateRules {
    bool free_mcv = false;
    std::optional<std::string> wood_crate_img, crate_img, water_crate_img, heal_crate_sound_binding;
    std::int32_t minimum = 0, maximum = 0, radius = 0;
    std::uint64_t regen = 0;  // f64 bits
    std::optional<std::string> unit_crate_type;
    std::int32_t solo_crate_money = 0;
    std::uint64_t silver_crate = 0, wood_crate = 0, water_crate = 0;
    friend bool operator==(const CrateRules&, const CrateRules&) = default;
    ZARNIK_SAVED(CrateRules, free_mcv, wood_crate_img, crate_img, water_crate_img, heal_crate_sound_binding, minimum,
                 maximum, radius, regen, unit_crate_type, solo_crate_money, silver_crate, wood_crate, water_crate)
};

struct PowerupTable {
    std::array<std::int32_t, 19> weights{};
    std::array<std::int32_t, 19> anim_indices{};
    std::array<bool, 19> over_water{};
    std::array<std::uint64_t, 19> magnitudes{};  // f64 bits
    friend bool operator==(const PowerupTable&, const PowerupTable&) = default;
    ZARNIK_SAVED(PowerupTable, weights, anim_indices, over_water, magnitudes)
};

struct SecretLabRules {
    bool enabled = false;
    std::array<std::optional<std::string>, 3> overrides;
    friend bool operator==(const SecretLabRules&, const SecretLabRules&) = default;
    ZARNIK_SAVED(SecretLabRules, enabled, overrides)
};

// (identity, position) of each record: the identity trimmed and upper-cased.
std::vector<std::pair<std::string, std::size_t>> identity_index(const std::vector<std::string_view>& identities);
// The same as a map; a repeated identity keeps the later position.
std::map<std::string, std::size_t> identity_index_map(const std::vector<std::string_view>& identities);

// An AI script action: its number and argument.
struct ScriptAction {
    std::int32_t action = 0;
    std::int32_t argument = 0;
};
// The animation keys that scripts play (action 51), in walking order;
// `anim_key` gives the runtime key of an animation index, or none.
template <typename AnimKey>
std::vector<std::string> script_anim_class_roots(const std::vector<std::vector<ScriptAction>>& scripts,
                                                 AnimKey&& anim_key) {
    std::vector<std::string> out;
    for (const auto& script : scripts)
        for (const auto& a : script)
            if (a.action == 51)
                if (std::optional<std::string> key = anim_key(a.argument)) out.push_back(std::move(*key));
    return out;
}

// Catalogue positions of the admitted personalities, below 65536.
template <typename Admits>
std::vector<std::uint16_t> personality_candidates(std::size_t count, Admits&& admits) {
    std::vector<std::uint16_t> out;
    for (std::size_t i = 0; i < count && i < 65536; ++i)
        if (admits(i)) out.push_back(static_cast<std::uint16_t>(i));
    return out;
}

// The items of a tuning list: empty items and "none" (any case) dropped.
std::vector<std::string> tuning_list_items(const std::vector<std::string_view>& items);

}  // namespace zarnik::rules::model
