#pragma once
// Reading [SmudgeTypes] and the listed smudge sections.

#include "rules/model/smudge_type.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers {

// Never fails: no [SmudgeTypes] gives an empty registry; a listed name
// without a section takes the defaults.
model::SmudgeTypeRegistry smudge_registry_from_ini(const ini_read::File& rules, const ini_read::Context& context);

}  // namespace zarnik::rules::readers
