#pragma once
// Countries (the classic house types) and sides as the rule set holds them.
// The projection fills the records from the country sections and the Ozzar
// side and country keys; the rule set's queries read them.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "rules/model/general_rules.h"

namespace zarnik::rules::model {

using CountryIdx = std::uint16_t;
using SideIdx = std::uint8_t;

struct CountryRules {
    bool multiplay = false;
    bool multiplay_passive = false;
    bool wall_owner = true;
    float income_mult = 1.0f;
    std::array<float, 5> armor_mults{1, 1, 1, 1, 1};       // infantry, units, aircraft, buildings, defenses
    std::array<float, 5> cost_mults{1, 1, 1, 1, 1};        // the same order
    std::array<float, 3> speed_mults{1, 1, 1};             // infantry, units, aircraft
    std::array<float, 5> build_time_mults{1, 1, 1, 1, 1};  // as the armour multipliers
    // Firepower, Groundspeed, Airspeed, Armor, ROF, Cost, BuildTime.
    std::array<double, 7> difficulty_biases{1, 1, 1, 1, 1, 1, 1};
    std::optional<std::string> ui_name;
    std::optional<std::string> name;
    std::int32_t color_scheme = 0;
    std::string parent_country;

    // Ozzar keys.
    std::array<std::vector<std::string>, 4> veteran_lists;  // infantry, units, aircraft, buildings
    std::vector<std::string> paradrop_types;
    std::vector<std::int32_t> paradrop_num;
    std::optional<std::string> paradrop_aircraft;
    std::optional<std::string> parachute_anim;
    std::optional<std::vector<std::string>> start_in_multiplayer_types;
    bool start_in_multiplayer_with_const = false;
    bool gives_bounty = false;
    std::optional<bool> degrades;
    std::optional<bool> can_be_driven;
    std::vector<std::string> power_plants;
    std::optional<std::string> file_flag;
    std::optional<std::string> file_taunt;
    std::optional<std::string> menu_text_status;
    std::int32_t list_index = 100;
    std::int32_t random_selection_weight = 1;
    std::optional<std::int32_t> ai_random_selection_weight;
};

// A name of a side that may inherit the general value: not given (nullopt),
// given as none, or a name.
using SideName = std::optional<std::optional<std::string>>;

struct SideRules {
    std::optional<std::vector<std::string>> ai_base_defenses;
    std::optional<std::vector<std::int32_t>> ai_base_defense_counts;
    std::optional<std::vector<std::string>> paradrop_types;
    std::optional<std::vector<std::int32_t>> paradrop_num;
    SideName paradrop_aircraft, parachute_anim, default_disguise, crew, engineer, technician, hunter_seeker;
    std::optional<std::string> graphical_text_image, graphical_text_palette;
    Rgb8 tooltip_color{};
    std::int32_t message_text_color = 0;
    std::optional<std::int32_t> survivor_divisor;
    std::int32_t eva_voice_index = 0;
};

// General values the sides fall back to, by classic side (Allied, Ruvure, third).
struct SideFallbacks {
    std::array<std::optional<std::string>, 3> disguise;
    std::array<std::optional<std::int32_t>, 3> survivor_divisor;
    std::array<std::vector<std::int32_t>, 3> base_defense_counts;
};

struct CommanderFeedback {
    std::map<std::string, std::string> entries;
    double value = 0.0;
    bool first = false;
    bool second = false;
    friend bool operator==(const CommanderFeedback&, const CommanderFeedback&) = default;
};

}  // namespace zarnik::rules::model
