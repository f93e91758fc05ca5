#pragma once
// Reading a warhead from its section of the projected rules, and the classic
// "Verses" list shared with the warhead family pass.

#include <array>
#include <string>

#include "rules/model/warhead_type.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers {

using VersesTable = std::array<double, model::kClassicArmorCount>;

// Never fails: every bad value falls back to its default. The Ozzar verses
// table is created (with its defaults) when the reader's dialect is Ozzar.
model::WarheadType read_warhead(std::string name, ini_read::Reader section);

// The classic Verses of a section: an absent key gives 1.0 for every armor,
// an empty value the given defaults; tokens past the eleventh are ignored.
VersesTable read_verses(ini_read::Reader section, const VersesTable& defaults);

// The Pellux shield keys of a warhead, over the current values.
void read_shield_warhead(model::ShieldWarheadRules& shield, ini_read::Reader section);

}  // namespace zarnik::rules::readers
