#pragma once
// Small records read from the rules INI in one call each: radar events, the
// per-mission control table, the default threat coefficients, the mind
// control rules, the airstrike target set of warheads and the secret lab's
// production override. None fails: absent keys and sections give defaults.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/model/ai_lists.h"
#include "rules/model/handles.h"
#include "rules/model/mission_type.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers {

struct RadarEventConfig {
    std::int32_t min_radius = 5;
    float speed = 1.0F;
    float rotation_speed = 0.1F;
    float color_speed = 0.05F;
    // The second group, read from the same keys.
    std::int32_t alt_min_radius = 5;
    float alt_rotation_speed = 0.1F;
    float alt_color_speed = 0.05F;
    friend bool operator==(const RadarEventConfig&, const RadarEventConfig&) = default;

    static RadarEventConfig from_ini(const ini_read::File& rules, const ini_read::Context& context = {});
};

struct MissionControlEntry {
    std::int32_t rate = 14;  // frames
    std::int32_t aa_rate = 14;
    bool no_threat = false;
    bool zombie = false;
    bool recruitable = true;
    bool paralyzed = false;
    bool retaliate = true;
    bool scatter = true;
    friend bool operator==(const MissionControlEntry&, const MissionControlEntry&) = default;
};

struct MissionControl {
    std::map<model::MissionType, MissionControlEntry> entries;
    static MissionControl from_ini(const ini_read::File& rules, const ini_read::Context& context = {});
};

// Bit patterns of the five doubles, in order: my effectiveness, target
// effectiveness, target special threat, target strength, target distance.
struct ThreatCoefficients {
    std::array<std::uint64_t, 5> bits{};
    void read_defaults(ini_read::Reader general);
};

struct MindControlRules {
    std::array<std::optional<std::string>, 2> leading_names;  // none; filled by their consumers
    std::vector<std::int32_t> overload_count, overload_damage, overload_frames;
    std::array<std::optional<std::string>, 3> projected_names;  // copied in by the projection
    std::vector<std::int32_t> ai_capture_low_money, ai_capture_low_power, ai_capture_wounded, ai_capture_normal;
    std::int32_t ai_capture_low_money_mark = 0;
    float ai_capture_wounded_mark = 0.0F;
    std::int32_t projection_value = 0;
    std::int32_t first_setting = 1;
    std::int32_t second_setting = 15;
    friend bool operator==(const MindControlRules&, const MindControlRules&) = default;

    static MindControlRules from_ini(const ini_read::File& rules, std::int32_t projection_value,
                                     const ini_read::Context& context = {});
};

// The target kinds of airstrikes: 1 land, 2 water, 4 empty, 8 infantry,
// 16 units, 32 buildings, 64 aircraft; "all" 255, "none" 0. A comma list,
// pieces trimmed; an empty or unknown piece refuses the whole list.
std::optional<std::uint8_t> parse_airstrike_targets(std::string_view text);

// The first present override of infantry, vehicle, building.
std::optional<std::pair<model::ObjectCategory, std::string>> production_override(const model::SecretLabRules& lab);

}  // namespace zarnik::rules::readers
