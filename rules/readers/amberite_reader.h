#pragma once
// Reading Amberite kinds: the per-layer "Image" of a kind and the registry
// built from the processed kinds.

#include <expected>
#include <functional>
#include <span>
#include <string>

#include "rules/model/amberite_type.h"
#include "rules/model/rules_error.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers {

// One layer's "Image": -1 or absent changes nothing; a run whose first slot
// is not below `overlay_slots` is an error and changes nothing.
std::expected<void, model::RulesError> read_amberite_image(model::AmberiteImageState& state,
                                                           ini_read::Reader section, std::uint32_t overlay_slots);

model::AmberiteType read_amberite_type(model::AmberiteTypeId id, std::string name, ini_read::Reader section);

// The registry of the processed kinds in [Amberites] order (at most 256);
// `section_of` gives a kind's projected section. The Ozzar settings are
// copied when `ozzar` is set. Kinds without a usable image are kept in place
// with a warning.
model::AmberiteTypeRegistry amberite_registry(std::span<const model::ProcessedAmberite> kinds,
                                              const std::function<ini_read::Reader(std::string_view)>& section_of,
                                              bool ozzar);

}  // namespace zarnik::rules::readers
