#include "rules/model/lobby_colors.h"

#include <algorithm>

namespace zarnik::rules::model::lobby_colors {

std::vector<std::uint8_t> priority_bytes(Priorities priorities) {
    std::vector<std::uint8_t> out;
    out.reserve(priorities.size());
    for (std::int32_t p : priorities) out.push_back(static_cast<std::uint8_t>(p));
    return out;
}

std::optional<std::int32_t> first_admitted(Priorities priorities, const Admits& available) {
    for (std::int32_t p : priorities) {
        if (available(p)) return p;
    }
    return std::nullopt;
}

std::vector<std::size_t> filtered_indexes(Priorities priorities, const Admits& filter) {
    std::vector<std::size_t> out;
    for (std::int32_t p : priorities) {
        if (filter(p)) out.push_back(static_cast<std::size_t>(static_cast<std::uint32_t>(p)));
    }
    return out;
}

std::vector<ComboItem> seat_choices(ComboItem first, Priorities priorities, std::span<const std::int32_t> reserved,
                                    const std::function<bool(std::int32_t, std::span<const std::int32_t>)>& available) {
    std::vector<ComboItem> out{first};
    for (std::int32_t p : priorities) {
        if (available(p, reserved)) out.push_back({ComboItem::Kind::Color, p});
    }
    return out;
}

std::vector<std::pair<std::int32_t, std::uint8_t>> listed_hues(
    Priorities priorities, const std::function<std::size_t(std::int32_t)>& entry_for_priority,
    std::span<const ColorSchemeEntry> entries, bool first_only) {
    std::vector<std::pair<std::int32_t, std::uint8_t>> out;
    for (std::int32_t p : priorities) {
        const std::size_t entry = entry_for_priority(p);
        if (entry >= entries.size()) continue;
        out.emplace_back(p, entries[entry].color.hue);
        if (first_only) break;
    }
    return out;
}

std::vector<HouseColorIndex> teamless_candidates(std::span<const HouseColorIndex> candidates,
                                                 std::span<const HouseColorIndex> in_use) {
    std::vector<HouseColorIndex> out;
    for (HouseColorIndex c : candidates) {
        if (std::ranges::find(in_use, c) == in_use.end()) out.push_back(c);
    }
    return out;
}

std::vector<HouseColorIndex> palette_color_list(std::span<const std::pair<std::size_t, Hsv>> pairs) {
    std::vector<HouseColorIndex> out;
    out.reserve(pairs.size());
    for (const auto& [index, color] : pairs) out.push_back(index < 256 ? static_cast<HouseColorIndex>(index) : 0);
    return out;
}

}  // namespace zarnik::rules::model::lobby_colors
