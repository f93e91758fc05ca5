#pragma once
// [Waypoints]: the numbered cells of a map, their letter names (A to ZZZ),
// and the start positions and player capacity they give.

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rules/ini/ini_parser.h"

namespace zarnik::map::files {

struct Waypoint {
    std::uint32_t index = 0;
    std::uint16_t rx = 0;
    std::uint16_t ry = 0;
    friend bool operator==(const Waypoint&, const Waypoint&) = default;
};

using WaypointMap = std::unordered_map<std::uint32_t, Waypoint>;

// 26 + 26^2 + 26^3 slots: A to ZZZ.
inline constexpr std::uint32_t kWaypointSlots = 18278;

WaypointMap parse_waypoints(const rules::ini::IniFile& ini);
// Waypoints numbered first..last-1 of a section, in number order (value 0: none).
std::vector<Waypoint> read_numbered_waypoints(const rules::ini::IniSection& section, std::uint32_t first,
                                              std::uint32_t last);
std::optional<std::uint32_t> decode_waypoint_token(std::string_view text);
constexpr bool waypoint_slot(std::uint32_t number) { return number < kWaypointSlots; }
std::int32_t multiplayer_start_slot_limit(std::int32_t capacity);
std::vector<Waypoint> multiplayer_start_waypoints_for_capacity(const WaypointMap& waypoints, std::int32_t capacity);
std::vector<Waypoint> multiplayer_start_waypoints(const WaypointMap& waypoints);
std::optional<Waypoint> first_multiplayer_start(const WaypointMap& waypoints);
std::uint32_t skirmish_player_capacity(const rules::ini::IniFile& ini);
// Start cells by position (cell i gives waypoint i; (0, 0) is undefined).
std::vector<Waypoint> start_cells_to_waypoints(const std::vector<std::pair<std::int16_t, std::int16_t>>& cells);

}  // namespace zarnik::map::files
