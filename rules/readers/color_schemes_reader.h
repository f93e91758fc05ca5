#pragma once
// The colour schemes of [Colors]: one entry per key, the first of several
// keys that differ only in letter case winning.

#include <vector>

#include "rules/model/house_colors.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers {

std::vector<model::ColorSchemeEntry> parse_color_schemes(ini_read::Reader colors);

}  // namespace zarnik::rules::readers
