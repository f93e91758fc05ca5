#pragma once
// Reading the general rules from the projected rules INI.
//
// Keys are read in one fixed order (the order the read recorder notes them
// in). Phase 1 reads [JumpjetControls], the [General] switches and the first
// keys of [IQ], [AudioVisual], [CombatDamage], [AI] and
// [MultiplayerDialogSettings]; when the INI has no [General] section the
// reader stops there and every later key keeps its built-in value. Nothing
// fails and nothing is reported: malformed values follow the INI readers.

#include <cstdint>

#include "rules/model/general_rules.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers {

// `context` gives the dialect (the Ozzar one switches the Ozzar keys on) and
// the recorder that notes the keys found.
model::GeneralRules general_rules_from_ini(const ini_read::File& ini, const ini_read::Context& context);

// "CliffBackImpassability" of a section as an integer, 0 without a section.
std::int32_t read_cliff_back_impassability(const ini_read::Reader* section);

}  // namespace zarnik::rules::readers
