#pragma once
// The starting objects of a map: [Units], [Aircraft], [Infantry] and
// [Structures], with the derelict marks of [ZarnDerelicts].

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/ini/ini_parser.h"
#include "util/save/saved.h"

namespace zarnik::map::files {

enum class EntityCategory : std::uint8_t { Unit, Infantry, Structure, Aircraft };
ZARNIK_SAVED_ENUM(EntityCategory, Unit, Infantry, Structure, Aircraft)
std::string_view entity_category_name(EntityCategory category);

struct StructureColumns {
    std::array<std::optional<std::string>, 3> upgrades;
    std::int32_t upgrade_count = 0;
    std::int32_t spotlight = 1;
    bool derelict = false;
    friend bool operator==(const StructureColumns&, const StructureColumns&) = default;
};

struct MapEntity {
    EntityCategory category = EntityCategory::Unit;
    std::string owner;
    std::string type_name;
    std::int32_t health = 0;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint8_t facing = 0;
    std::uint8_t subcell = 0;
    std::uint16_t mission = 0xFFFF;
    std::optional<std::string> tag;
    std::optional<std::int32_t> veterancy;
    std::int32_t group = -1;
    bool on_bridge = false;
    std::optional<std::int32_t> follows;
    bool recruitable_a = true;
    bool recruitable_b = true;
    bool ai_sellable = false;
    bool ai_repairable = false;
    bool powered = true;
    StructureColumns structure;
    friend bool operator==(const MapEntity&, const MapEntity&) = default;
};

// The mission kind of a mission name as maps write it; 0xFFFF for none.
std::uint16_t mission_from_map_name(std::string_view name);

std::vector<MapEntity> parse_map_entities(const rules::ini::IniFile& ini, std::int32_t format);
std::vector<std::string> object_line_fields(const rules::ini::IniSection& section, std::string_view key,
                                            std::int32_t format);
// A unit, aircraft or structure from its fields; none (after a warning) for a refused line.
std::optional<MapEntity> parse_common_fields(const std::vector<std::string>& fields, EntityCategory category,
                                             std::string_view key);

}  // namespace zarnik::map::files
