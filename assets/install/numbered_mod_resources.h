#pragma once
// Whether a mod folder carries the classic game's base data (rules.ini,
// expand01.mix...) rather than the expansion's.

#include <expected>
#include <filesystem>
#include <string>
#include "assets/install/install_error.h"

namespace zarnik::assets::install::numbered_mod_resources {

inline constexpr std::string_view log_target = "zarnik_assets::assets::numbered_mod_resources";

std::expected<bool, InstallError> uses_classic_iv2(const std::filesystem::path& folder);

}  // namespace zarnik::assets::install::numbered_mod_resources
