#include "assets/install/mod_resources.h"

#include <system_error>

#include "assets/install/client_install.h"
#include "assets/install/mod_filenames.h"
#include "assets/install/numbered_mod_resources.h"
#include "util/platform/case_insensitive_path.h"
#include "util/platform/iv2_launch.h"
#include "util/error.h"

namespace zarnik::assets::install::mod_resources {

namespace {

bool regular_file_any_case(const std::filesystem::path& folder, std::string_view name) {
    const auto found = util::platform::case_insensitive_path::find(folder, name);
    if (!found) return false;
    std::error_code error;
    return std::filesystem::is_regular_file(*found, error);
}

}  // namespace

std::expected<ResourceConfig, InstallError> mod_resources_for_media(const util::packaging::mod_package::ModFolder& game_folder,
                                                                   const ModDefinition& definition,
                                                                   const util::platform::IniRootConfig& launch_roots,
                                                                   store::MediaArchiveMode media) {
    ResourceConfig config = definition.resources(launch_roots);
    config.mod_folder = game_folder;
    if (definition.names_resources) return config;

    const std::filesystem::path& root = game_folder.root();
    ZARNIK_TRY_ASSIGN(auto client, ClientInstall::read_with_resource_dlls(root));
    if (client.install) {
        config.ozzar_required = regular_file_any_case(root, "ozzar.dll") && regular_file_any_case(root, "ozzar.dll.inj");
        config.client_install = client.install;
    } else if (launch_roots.profile != util::platform::IniProfile::Custom) {
        ZARNIK_TRY_ASSIGN(auto classic, install::numbered_mod_resources::uses_classic_iv2(root));
        if (classic) {
            util::platform::IniRootConfig& roots = config.ini_roots;
            roots.profile = util::platform::IniProfile::Custom;
            roots.rules = "rules.ini";
            roots.art = "art.ini";
            roots.ai = "ai.ini";
            if (!roots.modes) roots.modes = "mpmodes.ini";
            if (!roots.map_catalog) roots.map_catalog = "missions.pkt";
            config.archive_names.expansion_prefix = "expand";
            config.archive_names.multiplayer = "multi.mix";
        }
    }
    // A launch of the game without its expansion takes no patched names.
    if (launch_roots.profile != util::platform::IniProfile::Iv2 && !util::platform::iv2_launch::enabled()) {
        ZARNIK_TRY(install::mod_filenames::apply(root, client.resource_dlls, config,
                                                 media.kind == store::MediaArchiveMode::Kind::CdWildcard));
    }
    return config;
}

}  // namespace zarnik::assets::install::mod_resources
