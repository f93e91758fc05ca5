#pragma once
// Reading one techno type's own rules section into its `ObjectType`.
//
// Keys are read in one fixed order (the order the read recorder notes them
// in); keys gated to a category are not read for the others, whose fields
// keep the neutral value. Nothing fails; an unknown "SelfHealGainType" and an
// unknown movement zone log a warning.

#include <string_view>

#include "rules/model/object_type.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers {

// The section reader carries the dialect (the Ozzar one switches the Ozzar
// keys and list lengths on) and the recorder that notes the keys found.
model::ObjectType object_type_from_ini_section(std::string_view id, ini_read::Reader section,
                                               model::ObjectCategory category);

model::JumpjetParams jumpjet_params_from_ini_section(ini_read::Reader section);

}  // namespace zarnik::rules::readers
