#pragma once
// The colour schemes of [Colors]: one entry per key, the first of several
// keys that differ only in letter case winning.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/model/house_colors.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers {

std::vector<model::ColorSchemeEntry> parse_color_schemes(ini_read::Reader colors);

// The values of the listed keys, each read as a name of at most 63 characters;
// absent and empty keys are skipped.
std::vector<std::string> listed_names(ini_read::Reader section, std::span<const std::string_view> keys);

}  // namespace zarnik::rules::readers
