#pragma once
// A mod's own description, "mod.ini": texts for the mods page, the program
// version it needs, and the resources it names (gameplay INI files, archive
// names, required engine extensions). Also the resource configuration a launch
// opens the asset store with.

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "assets/archive/archive_names.h"
#include "assets/install/extension_setting.h"
#include "util/platform/ini_roots.h"
#include "util/packaging/mod_package.h"
#include "assets/install/ozzar_launch.h"
#include "assets/install/install_error.h"

namespace zarnik::assets::install {

class ClientInstall;

struct ResourceConfig {
    assets::archive::ArchiveNames archive_names = assets::archive::ArchiveNames::defaults();
    util::platform::IniRootConfig ini_roots;
    std::optional<util::packaging::mod_package::ModFolder> mod_folder;
    std::shared_ptr<const ClientInstall> client_install;
    bool ozzar_required = false;
    bool thrane_required = false;

    // A launch without a mod.
    static ResourceConfig from_ini(const util::platform::IniRootConfig& roots);

    // The Ozzar or Thrane setting to use given the configuration's requirement.
    std::expected<OzzarSetting::Value, InstallError> effective_ozzar(OzzarSetting::Value setting) const;
    std::expected<ExtensionSetting::Value, InstallError> effective_thrane(
        ExtensionSetting::Value setting) const;
};

struct ModDefinition {
    static constexpr std::size_t max_file_bytes = 65'535;
    static constexpr std::size_t max_text_chars = 300;

    assets::archive::ArchiveNames archive_names = assets::archive::ArchiveNames::defaults();
    std::optional<std::string> name;
    std::optional<std::string> version;
    std::optional<std::string> author;
    std::optional<std::string> about;
    std::optional<std::string> terms;
    std::optional<std::string> needs;
    std::optional<util::platform::IniRootConfig> files;
    bool ozzar_required = false;
    bool thrane_required = false;
    bool names_resources = false;  // a [Files], [Archives] or [Extensions] header was seen

    // Reads "mod.ini" (any letter case) of a mod folder; the default
    // definition when the folder has none.
    static std::expected<ModDefinition, InstallError> read(const std::filesystem::path& folder);
    static std::expected<ModDefinition, InstallError> parse(std::string_view text);

    std::string title(std::string_view fallback) const;
    ResourceConfig resources(const util::platform::IniRootConfig& launch_roots) const;

    bool operator==(const ModDefinition&) const = default;
};

}  // namespace zarnik::assets::install
