#pragma once
// Art sections that hold only this program's own art keys ("Picture",
// "PictureSize", "CameoPicture", "AltCameoPicture", "Model", "ModelSize",
// "ModelVoxels") are invisible to the classic readers.

#include <array>
#include <string_view>

#include "rules/ini/ini_parser.h"

namespace zarnik::rules::art {

inline constexpr std::array<std::string_view, 7> kOwnArtKeys{"Picture", "PictureSize", "CameoPicture",
                                                             "AltCameoPicture", "Model", "ModelSize", "ModelVoxels"};

// At least one entry, and every key one of the own art keys (exact bytes).
bool zarn_only_section(const ini::IniSection& section);
// The named section unless it is absent or holds only own art keys.
const ini::IniSection* sim_art_section(const ini::IniFile& art, std::string_view name);

}  // namespace zarnik::rules::art
