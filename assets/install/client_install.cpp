#include "assets/install/client_install.h"
#include "assets/install/client_ini.h"

#include <algorithm>
#include <charconv>

#include "assets/store/asset_log.h"
#include "assets/install/client_paths.h"
#include "util/platform/case_insensitive_path.h"
#include "util/text/utf8.h"
#include "util/error.h"

namespace zarnik::assets::install {

namespace {

// The folder of a Themes value "name, folder" when it has a comma and a name.
std::optional<std::string> folder_of(std::string_view value) {
    const std::size_t comma = value.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    if (util::text::utf8::trim(value.substr(0, comma)).empty()) return std::nullopt;
    return std::string(util::text::utf8::trim(value.substr(comma + 1)));
}

std::optional<std::filesystem::path> theme_art(const std::filesystem::path& root,
                                               const std::optional<std::string>& theme, std::string_view name) {
    auto found = install::client_install::theme_file(root, theme, name);
    if (!found) return std::nullopt;
    return *found;
}

}  // namespace

std::optional<std::string> ClientInstall::theme_folder(const std::filesystem::path& root,
                                                       const ClientIni& definitions) {
    std::optional<std::string> chosen;
    const std::string_view settings_name = definitions.value("Settings", "SettingsFile").value_or("Settings.ini");
    if (auto settings_file = install::client_install::resolve_file(root, settings_name); settings_file && *settings_file) {
        if (auto settings = ClientIni::read(**settings_file)) {
            if (const auto theme = settings->value("MultiPlayer", "Theme")) chosen = std::string(*theme);
        }
    }

    std::optional<std::string> folder;
    const ClientSection* themes = definitions.section("Themes");
    bool decided = false;
    if (chosen && themes != nullptr) {
        for (const auto& [key, value] : themes->entries) {
            const std::size_t comma = value.find(',');
            if (comma == std::string::npos) continue;
            const std::string_view name = util::text::utf8::trim(std::string_view(value).substr(0, comma));
            if (!name.empty() && name == *chosen) {
                folder = std::string(util::text::utf8::trim(std::string_view(value).substr(comma + 1)));
                decided = true;
                break;
            }
        }
    }
    if (!decided && chosen) {
        if (const auto number = parse_client_u32(*chosen)) {
            if (const auto value = definitions.value("Themes", std::to_string(*number))) {
                folder = folder_of(*value);
                decided = folder.has_value();
            }
        }
    }
    if (!decided) {
        if (const auto value = definitions.value("Themes", "0")) folder = folder_of(*value);
    }
    if (folder && folder->empty()) folder.reset();
    return folder;
}

std::expected<ClientInstall::Found, InstallError> ClientInstall::read_with_resource_dlls(
    const std::filesystem::path& game_folder) {
    ZARNIK_TRY_ASSIGN(auto root, install::client_install::canonical(game_folder));
    ZARNIK_TRY_ASSIGN(auto definitions_file, install::client_install::resolve_file(root, "Resources/ClientDefinitions.ini"));
    if (!definitions_file) return Found{nullptr, ResourceDlls::all_dlls()};
    ZARNIK_TRY_ASSIGN(auto read, ClientIni::read(*definitions_file));
    const ClientIni& definitions = read;

    ResourceDlls dlls = ResourceDlls::from_launch(definitions.value("Settings", "GameExecutableNames"),
                                                  definitions.value("Settings", "GameLauncherExecutableName"),
                                                  definitions.value("Settings", "ExtraCommandLineParams"));
    const std::optional<std::string> theme = theme_folder(root, definitions);

    auto install = std::make_shared<ClientInstall>();
    if (auto campaigns = campaigns::read(root, definitions, theme)) {
        install->campaigns = std::move(*campaigns);
    } else {
        store::log::record(store::log::Level::Warn, log_target, "Skipping the client's campaign catalog: {}", campaigns.error().display());
        install->campaigns.emplace();
    }

    std::string background = "gamelobbybg.png";
    if (const auto lobby = theme_art(root, theme, "SkirmishLobby.ini")) {
        if (auto lobby_ini = ClientIni::read(*lobby)) {
            if (const auto value = lobby_ini->value("SkirmishLobby", "BackgroundTexture")) background = *value;
        }
    }
    install->theme.splash_screen = theme_art(root, theme, "splashScreen.png");
    install->theme.lobby_background = theme_art(root, theme, background);

    auto multiplayer = install::client_install::read_multiplayer(root, definitions);
    bool no_catalog = false;
    if (!multiplayer) {
        store::log::record(store::log::Level::Warn, log_target, "Skipping the client's multiplayer catalog: {}", multiplayer.error().display());
    } else if (!*multiplayer) {
        no_catalog = true;
    } else {
        install->maps = std::move((*multiplayer)->maps);
        install->modes = std::move((*multiplayer)->modes);
    }
    if (no_catalog && !install->campaigns) return Found{nullptr, std::move(dlls)};
    return Found{std::move(install), std::move(dlls)};
}

const ClientCampaign* ClientInstall::loose_campaign(std::string_view name) const {
    if (!campaigns) return nullptr;
    std::string wanted(name);
    std::replace(wanted.begin(), wanted.end(), '\\', '/');
    for (const ClientCampaign& campaign : *campaigns) {
        if (campaign.client_file && util::platform::case_insensitive_path::names_equal(campaign.map, wanted)) return &campaign;
    }
    return nullptr;
}

std::expected<std::filesystem::path, InstallError> install::client_install::loose_path(
    const ClientCampaign& campaign, const std::filesystem::path& game_folder) {
    ZARNIK_TRY_ASSIGN(auto found, resolve_client_file(game_folder, campaign.map));
    if (found) {
        const std::filesystem::path expected = game_folder / std::filesystem::path(campaign.map);
        if (std::ranges::equal(*found, expected)) return *found;
    }
    return std::unexpected(InstallError::missing(fmt::format("Launcher mission map {} has moved or is missing from the mod", campaign.map)));
}

}  // namespace zarnik::assets::install
