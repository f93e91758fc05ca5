#pragma once
// The colour lists of the skirmish lobby and of enemy teams: walks over the
// lobby colour priorities of a colour mode (1 to 7, then 9 upward for its
// extra colours, in the order the mode yields them), the colour choices of a
// seat, the hues the lobby lists, and the two lists of the enemy team palette.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "rules/model/house_colors.h"

namespace zarnik::rules::model::lobby_colors {

using Priorities = std::span<const std::int32_t>;
using Admits = std::function<bool(std::int32_t priority)>;

// The priorities cut to bytes (as the lobby stores them).
std::vector<std::uint8_t> priority_bytes(Priorities priorities);
std::optional<std::int32_t> first_admitted(Priorities priorities, const Admits& available);
// The priorities the combo filter admits, as unsigned indexes.
std::vector<std::size_t> filtered_indexes(Priorities priorities, const Admits& filter);

// One item of a seat's colour combo: the caller's first item, then colours.
struct ComboItem {
    enum class Kind : std::uint8_t { First, Color };
    Kind kind = Kind::First;
    std::int32_t priority = 0;
    friend bool operator==(const ComboItem&, const ComboItem&) = default;
};
// The caller's first item, then a colour item per admitted priority, in order.
// The availability test sees the reserved priorities.
std::vector<ComboItem> seat_choices(ComboItem first, Priorities priorities, std::span<const std::int32_t> reserved,
                                    const std::function<bool(std::int32_t, std::span<const std::int32_t>)>& available);

// (priority, hue of its scheme entry) for each priority whose entry index
// (`entry_for_priority`) is below the number of entries; `first_only` stops at
// the first such pair.
std::vector<std::pair<std::int32_t, std::uint8_t>> listed_hues(
    Priorities priorities, const std::function<std::size_t(std::int32_t)>& entry_for_priority,
    std::span<const ColorSchemeEntry> entries, bool first_only);

// Enemy team palette: the candidates, in order, that are not in use.
std::vector<HouseColorIndex> teamless_candidates(std::span<const HouseColorIndex> candidates,
                                                 std::span<const HouseColorIndex> in_use);
// One colour index byte per (scheme index, colour) pair; an index of 256 or more becomes 0.
std::vector<HouseColorIndex> palette_color_list(std::span<const std::pair<std::size_t, Hsv>> pairs);

}  // namespace zarnik::rules::model::lobby_colors
