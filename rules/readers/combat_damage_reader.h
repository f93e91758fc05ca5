#pragma once
// Readers of the combat-side records: [CombatDamage] once per rule set, the
// gattling block and the warhead web pass by pass.

#include <optional>

#include "rules/model/combat_damage.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers {

model::CombatDamageDefaults combat_damage_from_ini_section(ini_read::Reader section);
void apply_gattling_pass(model::GattlingStages& stages, ini_read::Reader section, bool is_gattling);
std::optional<model::WarheadWeb> warhead_web_read_pass(const std::optional<model::WarheadWeb>& previous,
                                                       ini_read::Reader section);

}  // namespace zarnik::rules::readers
