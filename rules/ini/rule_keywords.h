#pragma once
// Parse steps of rule keys that hold a keyword, a small structure or a number
// with a unit. Rule readers hand them to `read_string_with` (steps taking the
// current value and the cut, trimmed, non-blank raw value) or to
// `read_double_with` (steps taking the current value and the classic float
// read of the raw value), both in section_reader.h:
//
//   pitch = read_double_with(in, "PitchAngle", pitch, ini::rule_keywords::pitch_angle);
//   mode = read_string_with(in, "PrismForwarding", 2048, mode,
//                           [](std::size_t, auto cur, auto v) { return ini::rule_keywords::prism_forwarding(cur, v); });
//
// A value a step refuses keeps the current value unless said otherwise.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarnik::rules::ini::rule_keywords {

// ---- Numbers with units (read_double_with) ----
// Degrees to signed 16.16 radians in single precision; -1 keeps.
std::int32_t pitch_angle(std::int32_t current, double degrees);
// Degrees to radians in double precision; -1 keeps.
double roll_angle(double current, double degrees);
// Truncated toward zero, low 32 bits; always replaces (non-finite gives 0).
std::int32_t raise_rate(std::int32_t current, double value);
// Minutes to frames (900 a minute), truncated and held in the i32 range; 0 keeps.
std::int32_t recharge_time(std::int32_t current, double minutes);

// ---- Texts (read_string_with) ----
// Appends the value and ".shp", cut to 255 bytes at a character boundary.
std::vector<std::string> rure_bomb_image(std::vector<std::string> current, std::string_view value);
// The first 31 characters (a none word is an ordinary label here).
std::optional<std::string> enemy_ui_name(std::optional<std::string> current, std::string_view value);
// A none word empties; else the first 31 characters.
std::string group_as(std::string current, std::string_view value);
// A none word empties; else the whole value (its buffer holds 24 characters).
std::string sw_post_dependent(std::string current, std::string_view value);

// ---- Small integers and keywords (read_string_with) ----
std::optional<std::uint8_t> deploy_dir(std::optional<std::uint8_t> current, std::string_view value);  // 0..7
std::int32_t dock_unload_facing(std::int32_t current, std::string_view value);                        // 0..31
// "body" 0, "turret" 1, "barrel" 2.
std::uint8_t spotlight_attached_to(std::uint8_t current, std::string_view value);
// "same" 0, "any" 1, "inrange" 2; anything else warns naming the section.
std::uint8_t target_zone_scan_type(std::uint8_t current, std::string_view value, std::string_view section);
// The first comma-separated piece, untrimmed: "none" 0, "normal" 1, "strong" 2.
std::uint8_t vhp_scan(std::uint8_t current, std::string_view value);
// "default" 0 ... "random" 7.
std::uint8_t house_selector(std::uint8_t current, std::string_view value);
// "forward" 2, "attack" 3, else the first-letter rule: yes 1, no 0.
std::uint8_t prism_forwarding(std::uint8_t current, std::string_view value);
// Whether the value is a well-formed 32-bit integer of the spawn file.
bool spawn_integer(bool current, std::string_view value);
// Parse function of the Pellux nullable scheme for SelfHealGainType:
// "noheal" 0, "infantry" 1, "units" 2; anything else warns and is refused.
std::optional<std::uint8_t> self_heal_gain_type(std::string_view value, std::string_view section);

}  // namespace zarnik::rules::ini::rule_keywords
