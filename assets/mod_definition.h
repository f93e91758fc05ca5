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

#include "util/archive_names.h"
#include "util/extension_setting.h"
#include "util/ini_roots.h"
#include "util/mod_package.h"
#include "util/ozzar_launch.h"

namespace zarnik::assets {

class ClientInstall;

struct ResourceConfig {
    util::ArchiveNames archive_names = util::ArchiveNames::defaults();
    util::IniRootConfig ini_roots;
    std::optional<util::mod_package::ModFolder> mod_folder;
    std::shared_ptr<const ClientInstall> client_install;
    bool ozzar_required = false;
    bool thrane_required = false;

    // A launch without a mod.
    static ResourceConfig from_ini(const util::IniRootConfig& roots);

    // The Ozzar or Thrane setting to use given the configuration's requirement.
    std::expected<util::OzzarSetting::Value, std::string> effective_ozzar(util::OzzarSetting::Value setting) const;
    std::expected<util::ExtensionSetting::Value, std::string> effective_thrane(
        util::ExtensionSetting::Value setting) const;
};

struct ModDefinition {
    static constexpr std::size_t max_file_bytes = 65'535;
    static constexpr std::size_t max_text_chars = 300;

    util::ArchiveNames archive_names = util::ArchiveNames::defaults();
    std::optional<std::string> name;
    std::optional<std::string> version;
    std::optional<std::string> author;
    std::optional<std::string> about;
    std::optional<std::string> terms;
    std::optional<std::string> needs;
    std::optional<util::IniRootConfig> files;
    bool ozzar_required = false;
    bool thrane_required = false;
    bool names_resources = false;  // a [Files], [Archives] or [Extensions] header was seen

    // Reads "mod.ini" (any letter case) of a mod folder; the default
    // definition when the folder has none.
    static std::expected<ModDefinition, std::string> read(const std::filesystem::path& folder);
    static std::expected<ModDefinition, std::string> parse(std::string_view text);

    std::string title(std::string_view fallback) const;
    ResourceConfig resources(const util::IniRootConfig& launch_roots) const;

    bool operator==(const ModDefinition&) const = default;
};

}  // namespace zarnik::assets
