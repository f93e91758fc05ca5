#pragma once
// A mod's resource set adapted to the game folder actually used: the client
// installation found there, a folder that holds the classic game without its
// expansion, and the file names the mod's DLLs patch.

#include <expected>
#include <string>

#include "assets/store/asset_store.h"
#include "assets/install/mod_definition.h"
#include "util/packaging/mod_package.h"
#include "assets/install/install_error.h"

namespace zarnik::assets::install::mod_resources {

std::expected<ResourceConfig, InstallError> mod_resources_for_media(const util::packaging::mod_package::ModFolder& game_folder,
                                                                   const ModDefinition& definition,
                                                                   const util::platform::IniRootConfig& launch_roots,
                                                                   store::MediaArchiveMode media);

}  // namespace zarnik::assets::install::mod_resources
