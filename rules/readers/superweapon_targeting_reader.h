#pragma once
// Reading a super weapon's Ozzar targeting settings, layer by layer, and the
// two mask readers shared with the presentation and lightning readers.

#include <optional>
#include <string_view>

#include "rules/model/superweapon_records.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers {

// A comma list of mask words as an Ozzar read; absent or unreadable: none.
std::optional<model::TargetMask> read_target_mask_ozzar(ini_read::Reader section, std::string_view key);
std::optional<model::HouseMask> read_house_mask_ozzar(ini_read::Reader section, std::string_view key);

// One layer's reading over the current state; the kind defaults are applied
// on the first reading only. Returns whether this was the first reading.
bool read_targeting_pass(model::OzzarSuperWeaponTargetingState& state, ini_read::Reader section,
                         std::optional<std::string_view> kind);

}  // namespace zarnik::rules::readers
