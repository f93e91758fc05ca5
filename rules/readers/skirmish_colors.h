#pragma once
// Lobby colours beyond the classic eight (with a built-in list of 22 extra
// schemes that rules may replace), and the palette of warm colours given to
// enemy AI teams.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "rules/model/house_colors.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers::skirmish_colors {

inline constexpr std::string_view kLogTarget = "zarnik_rules::rules::skirmish_colors";

// The built-in [Colors] and [SkirmishColors] of the 22 extra lobby colours.
const ini_read::File& built_in();

// The first entry whose name equals `name` trimmed, ASCII case ignored.
std::optional<std::size_t> scheme_entry_by_name(const std::vector<model::ColorSchemeEntry>& schemes,
                                                std::string_view name);

// Reads [SkirmishColors] (or the built-in list); names the rules' [Colors]
// lacks are appended from the built-in colours when the rules define at
// least 15 schemes.
model::SkirmishColorMode mode_from_ini(const ini_read::File& rules, std::vector<model::ColorSchemeEntry>& schemes,
                                       const ini_read::Context& context = {});

// Priorities 0 to 7 are the classic eight, 8 a classic colour the lobby does
// not list, 9 + k extra slot k.
std::vector<std::int32_t> lobby_priorities(const model::SkirmishColorMode& mode);
bool is_lobby_priority(const model::SkirmishColorMode& mode, std::int32_t priority);
std::int32_t entry_for_priority(const model::SkirmishColorMode& mode, std::int32_t priority);
std::int32_t scheme_index_for_priority(const model::SkirmishColorMode& mode, std::int32_t priority);

// 64-bit FNV-1a.
std::uint64_t fnv1a64(std::string_view bytes);

struct EnemyTeamPalette {
    std::vector<model::HouseColorIndex> colors;  // at most 15

    static EnemyTeamPalette from_rules(const model::SkirmishColorMode& mode,
                                       const std::vector<model::ColorSchemeEntry>& schemes);
    std::optional<model::HouseColorIndex> team_color(std::uint32_t team) const;
    std::optional<model::HouseColorIndex> teamless_color(std::string_view name,
                                                         std::span<const model::HouseColorIndex> taken) const;
};

}  // namespace zarnik::rules::readers::skirmish_colors
