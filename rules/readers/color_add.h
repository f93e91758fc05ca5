#pragma once
// The colour-add table: the sixteen colours of [ColorAdd] that the renderer
// adds to objects under effects (laser target, Iron Curtain, berserk, force
// shield select entries by index). Every rules pass reads its layer's
// [ColorAdd] into the table; the renderer takes an entry as a 16-bit word.

#include <array>
#include <cstdint>

#include "rules/model/house_colors.h"
#include "rules/readers/ini_adapter.h"
#include "util/save/saved.h"

namespace zarnik::rules::readers {

struct ColorAddTable {
    std::array<model::ColorAddEntry, 16> slots{};

    friend bool operator==(const ColorAddTable&, const ColorAddTable&) = default;
    ZARNIK_SAVED(ColorAddTable, slots)

    static ColorAddTable defaults() { return {}; }
    // Reads the layer's [ColorAdd]: its first 16 distinct keys fill slots 0
    // up; a component a value leaves out keeps the previous slot's (within
    // this call); slots past the section's keys keep their contents.
    void apply_pass(const ini_read::File& layer, const ini_read::Context& context = {});
    // The entry as the renderer's 5-6-5 word; 0 past slot 15.
    std::uint32_t rgb565_word(std::uint32_t slot) const;
    // The entry as the Pellux colour word: reduced from 8-bit components to
    // 5-6-5 when `convert`, else the components taken as they stand.
    std::uint32_t pellux_word(std::uint32_t slot, bool convert) const;
};

}  // namespace zarnik::rules::readers
