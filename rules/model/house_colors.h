#pragma once
// House colours: the 16-step remap ramps built from the [Colors] schemes,
// the text colour of a house colour, the colour strength setting, the ranks
// of enemy team colours and the saved colour-add records.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "rules/model/general_rules.h"
#include "util/save/saved.h"

namespace zarnik::rules::model {

struct Hsv {
    std::uint8_t hue = 0, saturation = 0, value = 0;
    friend bool operator==(const Hsv&, const Hsv&) = default;
};

struct ColorSchemeEntry {
    std::string name;  // the key as written
    Hsv color;
};

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};
using ColorRamp = std::array<Rgba, 16>;

// A house colour: an index into the scheme order; 248, 249 and 250 are the
// fixed blue, green and red.
using HouseColorIndex = std::uint8_t;

// Integer hue-saturation-value to red-green-blue, as the classic code converts.
Rgb8 hsv_to_rgb(Hsv c);
// Packed colours hold hue in bits 0-7, saturation in 8-15, value in 16-23.
ColorRamp build_scheme_ramp(std::uint32_t packed);
ColorRamp boosted_scheme_ramp(std::uint32_t packed, std::uint8_t strength);
std::uint32_t pack_hsv(Hsv c);
// The strength setting clamped to 1..10.
std::uint8_t clamped_strength(std::int32_t strength);
// The text colour: red in bits 0-7, green 8-15, blue 16-23.
std::uint32_t house_text_rgb(const std::vector<ColorSchemeEntry>& entries, HouseColorIndex index);
// Colours ranked from 0 in ascending order, the own colour left out on request.
std::map<HouseColorIndex, std::uint32_t> enemy_team_ranks(const std::vector<HouseColorIndex>& colors,
                                                          bool exclude_own, HouseColorIndex own);

struct HouseColorRamps {
    std::vector<Hsv> base_colors;
    std::vector<ColorRamp> ramps;
    ColorRamp blue = fixed_ramp(0), green = fixed_ramp(1), red = fixed_ramp(2);
    std::uint8_t strength = 1;

    static HouseColorRamps from_schemes(const std::vector<ColorSchemeEntry>& entries);
    void set_strength(std::uint8_t s);
    static ColorRamp fixed_ramp(int which);  // 0 blue, 1 green, 2 red
};

struct ColorAddEntry {
    std::optional<std::string> name;
    std::array<std::uint8_t, 3> rgb{};
    friend bool operator==(const ColorAddEntry&, const ColorAddEntry&) = default;
    ZARNIK_SAVED(ColorAddEntry, name, rgb)
};

struct ColorAddSelectors {
    std::int32_t laser_target_color = 0, iron_curtain_color = 0, berserk_color = 0, force_shield_color = 0;
    friend bool operator==(const ColorAddSelectors&, const ColorAddSelectors&) = default;
    ZARNIK_SAVED(ColorAddSelectors, laser_target_color, iron_curtain_color, berserk_color, force_shield_color)
};

struct SkirmishColorMode {
    bool unlimited = false;
    std::array<std::uint8_t, 22> extra_entries{};
    std::uint8_t extra_count = 0;
    friend bool operator==(const SkirmishColorMode&, const SkirmishColorMode&) = default;
    ZARNIK_SAVED(SkirmishColorMode, unlimited, extra_entries, extra_count)
};

}  // namespace zarnik::rules::model
