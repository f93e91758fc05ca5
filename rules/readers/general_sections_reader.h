#pragma once
// Readers of the general sibling sections: layer passes for the records the
// registry state keeps, whole-INI readers for the ones the projection builds.

#include "rules/model/general_sections.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers {

// One difficulty section ([Easy], [Normal] or [Difficult]); keys the section
// lacks take the fixed defaults, not the earlier row.
model::DifficultyRules difficulty_read_pass(ini_read::Reader section);
// [General] of one layer. In the classic dialect the stored modifier is taken
// as the default percent and multiplied by 100 again (a layer without the key
// multiplies it by 100), wrapping like the classic conversion.
model::PrismSupportRules prism_support_read_pass(const model::PrismSupportRules& current, ini_read::Reader general);

model::ProductionRules production_rules_from_ini(const ini_read::File& ini, const ini_read::Context& context);
model::ElevationModel elevation_model_from_ini(const ini_read::File& ini, const ini_read::Context& context);
model::GarrisonRules garrison_rules_from_ini(const ini_read::File& ini, const ini_read::Context& context);
model::BridgeRules bridge_rules_from_ini(const ini_read::File& ini, const ini_read::Context& context);
model::RadiationRules radiation_rules_from_ini(const ini_read::File& ini, const ini_read::Context& context);

}  // namespace zarnik::rules::readers
