#include "rules/model/house_colors.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace zarnik::rules::model {

namespace {

constexpr std::array<float, 16> kSaturationFactors{
    0.76615393f, 0.7949071f, 0.8224137f, 0.84812033f, 0.8719708f, 0.8935689f, 0.91358703f, 0.93160576f,
    0.94734025f, 0.96128047f, 0.9731169f, 0.9826817f, 0.99027276f, 0.9956966f, 0.99890566f, 1.0f};
constexpr std::array<float, 16> kValueFactors{
    0.98078525f, 0.9088483f, 0.8719708f, 0.8289041f, 0.7807372f, 0.7274126f, 0.66928256f, 0.6067311f,
    0.5395258f, 0.4693662f, 0.39610583f, 0.32022873f, 0.2422361f, 0.16188638f, 0.08121144f, 1.2246064e-16f};

std::uint8_t clamp_byte(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }
std::uint8_t scaled(float factor, std::uint8_t x) {
    return clamp_byte(std::trunc(static_cast<double>(factor) * static_cast<double>(x)));
}

Hsv unpack(std::uint32_t packed) {
    return {static_cast<std::uint8_t>(packed), static_cast<std::uint8_t>(packed >> 8),
            static_cast<std::uint8_t>(packed >> 16)};
}

Rgba rgba(Rgb8 c) { return {c.r, c.g, c.b, 255}; }

}  // namespace

Rgb8 hsv_to_rgb(Hsv c) {
    const std::uint32_t h = c.hue, s = c.saturation, v = c.value;
    const std::uint32_t sector = (6 * h) / 255;
    const std::uint32_t fraction = 6 * h - 255 * sector;
    const auto p = static_cast<std::uint8_t>(((255 - s) * v) / 255);
    const auto q = static_cast<std::uint8_t>((v * (255 - (s * fraction) / 255)) / 255);
    const auto t = static_cast<std::uint8_t>((v * (255 - (s * (255 - fraction)) / 255)) / 255);
    const auto value = static_cast<std::uint8_t>(v);
    switch (sector) {
        case 1: return {q, value, p};
        case 2: return {p, value, t};
        case 3: return {p, q, value};
        case 4: return {t, p, value};
        case 5: return {value, p, q};
        default: return {value, t, p};
    }
}

std::uint32_t pack_hsv(Hsv c) {
    return std::uint32_t{c.hue} | (std::uint32_t{c.saturation} << 8) | (std::uint32_t{c.value} << 16);
}

ColorRamp build_scheme_ramp(std::uint32_t packed) {
    const Hsv c = unpack(packed);
    ColorRamp ramp;
    for (std::size_t i = 0; i < 16; ++i) {
        ramp[i] = rgba(hsv_to_rgb({c.hue, scaled(kSaturationFactors[i], c.saturation), scaled(kValueFactors[i], c.value)}));
    }
    return ramp;
}

ColorRamp boosted_scheme_ramp(std::uint32_t packed, std::uint8_t strength) {
    const double boost = strength == 0 ? 0.0 : (std::min<double>(strength, 10) - 1.0) / 9.0;
    if (!(boost > 0.0)) return build_scheme_ramp(packed);
    const double gain = 1.0 + 0.9 * boost;
    const double exponent = 1.0 / (1.0 + 0.35 * boost);
    const Hsv c = unpack(packed);
    ColorRamp ramp;
    for (std::size_t i = 0; i < 16; ++i) {
        const std::uint8_t base_s = scaled(kSaturationFactors[i], c.saturation);
        const std::uint8_t base_v = scaled(kValueFactors[i], c.value);
        const std::uint8_t s = clamp_byte(std::round(base_s * gain));
        const std::uint8_t v = clamp_byte(std::round(255.0 * std::pow(base_v / 255.0, exponent)));
        ramp[i] = rgba(hsv_to_rgb({c.hue, s, v}));
    }
    return ramp;
}

std::uint8_t clamped_strength(std::int32_t strength) { return static_cast<std::uint8_t>(std::clamp(strength, 1, 10)); }

std::uint32_t house_text_rgb(const std::vector<ColorSchemeEntry>& entries, HouseColorIndex index) {
    auto pack = [](Rgb8 c) { return std::uint32_t{c.r} | (std::uint32_t{c.g} << 8) | (std::uint32_t{c.b} << 16); };
    if (index == 248) return pack({25, 25, 255});
    if (index == 249) return pack({25, 255, 25});
    if (index == 250) return pack({255, 25, 25});
    if (index >= entries.size()) return pack({255, 255, 255});
    return pack(hsv_to_rgb(entries[index].color));
}

std::map<HouseColorIndex, std::uint32_t> enemy_team_ranks(const std::vector<HouseColorIndex>& colors,
                                                          bool exclude_own, HouseColorIndex own) {
    std::set<HouseColorIndex> distinct(colors.begin(), colors.end());
    if (exclude_own) distinct.erase(own);
    std::map<HouseColorIndex, std::uint32_t> ranks;
    std::uint32_t n = 0;
    for (auto c : distinct) ranks.emplace(c, n++);
    return ranks;
}

ColorRamp HouseColorRamps::fixed_ramp(int which) {
    ColorRamp ramp;
    for (std::size_t i = 0; i < 16; ++i) {
        const std::uint8_t v = scaled(kValueFactors[i], 255);
        const std::uint8_t s = scaled(kSaturationFactors[i], 230);
        const auto p = static_cast<std::uint8_t>((255u - s) * v / 255u);
        ramp[i] = which == 0 ? Rgba{p, p, v, 255} : which == 1 ? Rgba{p, v, p, 255} : Rgba{v, p, p, 255};
    }
    return ramp;
}

HouseColorRamps HouseColorRamps::from_schemes(const std::vector<ColorSchemeEntry>& entries) {
    HouseColorRamps r;
    for (const auto& e : entries) {
        r.base_colors.push_back(e.color);
        r.ramps.push_back(build_scheme_ramp(pack_hsv(e.color)));
    }
    return r;
}

void HouseColorRamps::set_strength(std::uint8_t s) {
    const std::uint8_t next = s == 0 ? 1 : std::min<std::uint8_t>(s, 10);
    if (next == strength) return;
    strength = next;
    const std::size_t n = std::min(base_colors.size(), ramps.size());
    for (std::size_t i = 0; i < n; ++i) ramps[i] = boosted_scheme_ramp(pack_hsv(base_colors[i]), strength);
}

}  // namespace zarnik::rules::model
