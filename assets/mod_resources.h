#pragma once
// A mod's resource set adapted to the game folder actually used: the client
// installation found there, a folder that holds the classic game without its
// expansion, and the file names the mod's DLLs patch.

#include <expected>
#include <string>

#include "assets/asset_store.h"
#include "assets/mod_definition.h"
#include "util/mod_package.h"

namespace zarnik::assets::asset_manager {

std::expected<ResourceConfig, std::string> mod_resources_for_media(const util::mod_package::ModFolder& game_folder,
                                                                   const ModDefinition& definition,
                                                                   const util::IniRootConfig& launch_roots,
                                                                   MediaArchiveMode media);

}  // namespace zarnik::assets::asset_manager
