#pragma once
// A community client installed in the game folder: its multiplayer maps and
// modes, its campaigns and its theme art, read once into an immutable record,
// plus which DLLs its launch puts into the game process.

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/install/campaigns.h"
#include "assets/install/client_ini.h"
#include "assets/install/client_multiplayer.h"
#include "assets/install/resource_dlls.h"
#include "assets/install/install_error.h"

namespace zarnik::assets::install {

struct ClientTheme {
    std::optional<std::filesystem::path> splash_screen;
    std::optional<std::filesystem::path> lobby_background;
    bool operator==(const ClientTheme&) const = default;
};

class ClientInstall {
public:
    static constexpr std::string_view log_target = "zarnik_assets::assets::client_install";

    std::vector<ClientMap> maps;
    std::vector<ClientMode> modes;
    // Absent when the client has no campaign catalog; empty when it was skipped.
    std::optional<std::vector<ClientCampaign>> campaigns;
    ClientTheme theme;

    struct Found {
        std::shared_ptr<const ClientInstall> install;  // null without a client installation
        ResourceDlls resource_dlls;
    };
    // Reads the installation of a game folder, if it holds one.
    static std::expected<Found, InstallError> read_with_resource_dlls(const std::filesystem::path& game_folder);

    // The first campaign with a client file whose map equals `name` ignoring
    // ASCII case, '\' read as '/'.
    const ClientCampaign* loose_campaign(std::string_view name) const;

    // The theme folder the client's settings choose (see the reader).
    static std::optional<std::string> theme_folder(const std::filesystem::path& root, const ClientIni& definitions);
};

namespace client_install {
// The absolute path of a campaign's map file below the game folder as given;
// fails when the file is missing or only found under another letter case.
std::expected<std::filesystem::path, InstallError> loose_path(const ClientCampaign& campaign,
                                                             const std::filesystem::path& game_folder);
}  // namespace client_install

}  // namespace zarnik::assets::install
