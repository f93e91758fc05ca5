#pragma once
// Reading one voxel animation section.

#include <string_view>

#include "rules/model/voxel_anim_type.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers {

model::VoxelAnimType voxel_anim_type_from_ini_section(std::string_view name, ini_read::Reader section);
// Degrees as written (absent: -1); zero or non-finite keeps `current`.
double read_angular_velocity(ini_read::Reader section, std::string_view key, double current);

}  // namespace zarnik::rules::readers
