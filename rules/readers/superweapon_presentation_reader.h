#pragma once
// Reading an Ozzar super weapon's presentation: its animation, who sees it
// and its timer, the messages and sidebar texts of each state, and its EVA
// voices. One layer at a time over the current values.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "rules/model/superweapon_records.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers {

// The presentation a super weapon starts with: seen by all houses, the
// classic sidebar texts, no colour scheme.
model::OzzarSuperWeaponPresentation default_presentation();
model::OzzarSuperWeaponTexts default_presentation_texts();

// `animation` is the family pass's reading of "SW.Animation" (none when the
// layer leaves it); `color_scheme` its colour scheme index for this layer.
void read_presentation_pass(model::OzzarSuperWeaponPresentation& p, ini_read::Reader section,
                            std::optional<model::TriText> animation, std::int32_t color_scheme);

// An EVA key's value and the current event name to the new one (the EVA
// registry's reference reader).
using EvaReference = std::function<std::optional<std::string>(std::string_view value, std::string_view current)>;

void read_presentation_eva_pass(model::OzzarSuperWeaponEva& eva, ini_read::Reader section, const EvaReference& eva_ref);

}  // namespace zarnik::rules::readers
