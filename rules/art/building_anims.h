#pragma once
// Building animations: the up to 21 animation slots of a building (power-ups,
// active, production, special, super, idle, low power, turret), each with its
// damaged and garrisoned alternatives, drawing offsets and the timing read
// from the animation's own art section, and the power flags of each slot.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/ini/ini_parser.h"
#include "rules/ini/section_reader.h"
#include "rules/model/art_records.h"
#include "util/save/state_hasher.h"

namespace zarnik::rules::model {
struct ObjectType;
}

namespace zarnik::rules::art {

inline constexpr std::size_t kBuildingAnimSlots = 21;
inline constexpr std::uint8_t kTurretSlot = 9;

struct BuildingAnimVariant {
    std::string name;
    std::uint16_t loop_start = 0;
    std::uint16_t loop_end = 0;
    std::int32_t loop_count = 0;
    std::uint16_t frame_delay_ms = 67;
    std::uint16_t start = 0;
    bool ping_pong = false;
    friend bool operator==(const BuildingAnimVariant&, const BuildingAnimVariant&) = default;
};

struct BuildingAnimConfig {
    std::uint8_t slot = 0;
    std::string name;
    std::optional<BuildingAnimVariant> damaged;
    std::optional<BuildingAnimVariant> garrisoned;
    std::uint8_t role = 3;  // 0 active, 1 idle, 2 super, 4 production, 3 others
    bool base_variant = true;
    std::int32_t x = 0, y = 0, y_sort = 0, z_adjust = 0;
    std::uint16_t loop_start = 0, loop_end = 0;
    std::int32_t loop_count = 0;
    std::uint16_t frame_delay_ms = 67;
    std::uint16_t start = 0;
    bool ping_pong = false;
    friend bool operator==(const BuildingAnimConfig&, const BuildingAnimConfig&) = default;
    void hash(util::save::StateHasher& h) const;
};

struct SlotPower {
    bool powered = true, powered_light = false, powered_effect = false, powered_special = false;
    friend bool operator==(const SlotPower&, const SlotPower&) = default;
};
using BuildingAnimPower = std::array<SlotPower, kBuildingAnimSlots>;

// The name with the timing of its art section (defaults without one).
BuildingAnimVariant parse_building_anim_variant(std::string_view name, const ini::IniFile& art);
// Updates the power flags of slots 3 to 6 and 10 to 20 from an art section.
void read_building_anim_power(ini::SectionReader section, BuildingAnimPower& power);
// The building animation records of one art section: the three power-up
// records, then the families in slot order.
std::vector<BuildingAnimConfig> read_building_anims(ini::SectionReader section, const ini::IniFile& art);
// A power-up slot (0 to 2) from an upgrade's power-up art, default timings.
BuildingAnimConfig building_power_up_config(std::uint8_t slot, const model::BuildingPowerUpArt& art);
// The turret slot of a building type, default timings.
BuildingAnimConfig building_turret_anim_config(const model::ObjectType& type);
// The turret slot of a building whose turret is drawn from an SHP.
std::optional<BuildingAnimConfig> shp_turret_anim_config(const model::ObjectType& type);

}  // namespace zarnik::rules::art
