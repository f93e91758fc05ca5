#include "rules/readers/color_add.h"

#include <algorithm>
#include <string>

namespace zarnik::rules::readers {

void ColorAddTable::apply_pass(const ini_read::File& layer, const ini_read::Context& context) {
    if (!ini_read::has_section(layer, "ColorAdd")) return;
    const ini_read::Reader in = ini_read::section_of(layer, "ColorAdd", context);
    const auto& keys = in.section().key_order();
    const std::size_t n = std::min<std::size_t>(keys.size(), slots.size());
    // The components live for the whole call: a value that scans fewer than
    // three numbers keeps the previous slot's remaining ones.
    ini_read::Triple components{};
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& key = keys[i];
        const ini_read::Rgb rgb = ini::read_color_rgb(in, key, ini_read::Rgb{}, &components);
        slots[i].name = key;
        slots[i].rgb = {rgb.r, rgb.g, rgb.b};
    }
}

std::uint32_t ColorAddTable::rgb565_word(std::uint32_t slot) const {
    if (slot >= slots.size()) return 0;
    const auto& rgb = slots[slot].rgb;
    const std::uint32_t w = rgb[0] + 256U * rgb[1];
    const std::uint32_t b = rgb[2];
    return (w << 10) | (w << 11) | ((w >> 3) & ~0x1FU) | ((w >> 9) << 6) | ((w >> 9) << 5) | b;
}

std::uint32_t ColorAddTable::pellux_word(std::uint32_t slot, bool convert) const {
    if (slot >= slots.size()) return 0;
    const std::uint32_t r = slots[slot].rgb[0], g = slots[slot].rgb[1], b = slots[slot].rgb[2];
    if (convert) return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    return (r << 11) | (g << 5) | b;
}

}  // namespace zarnik::rules::readers
