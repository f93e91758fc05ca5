#pragma once
// Campaigns that the community client offers: its chapter menu, its main battle
// file and numbered battle files, each listing missions in a [Battles] section.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/install/client_ini.h"
#include "assets/install/install_error.h"

namespace zarnik::assets::install {

struct ClientCampaign {
    std::string section;      // the mission's section in its battle file
    std::string menu_label;   // the chapter or campaign button that listed it
    std::string group;        // group display name
    std::string description;  // may be a string-table key
    std::string map;          // '/'-separated client path, or a bare name for the game's archives
    std::string final_movie;
    std::int32_t cd = 0;
    bool client_file = false;  // `map` names a file of the client folder
    bool enabled = true;
    bool no_difficulty = false;
    bool build_off_ally = false;
    bool operator==(const ClientCampaign&) const = default;
};

// Lower-cased group identifier -> display name.
using CampaignGroups = std::map<std::string, std::string, std::less<>>;

// Collects missions over all battle files of one reading pass.
class CampaignReader {
public:
    static constexpr std::size_t max_battle_rows = 4096;

    explicit CampaignReader(std::filesystem::path root) : root_(std::move(root)) {}

    // Reads one battle file (relative to the client folder) and appends its
    // missions. False when the file does not exist; true when it was read or
    // skipped with a warning; an error for the row limit or an unusable path.
    std::expected<bool, InstallError> append(std::string_view file, std::string_view menu_label,
                                            const CampaignGroups* groups);

    const std::vector<ClientCampaign>& campaigns() const { return campaigns_; }
    std::vector<ClientCampaign> take() { return std::move(campaigns_); }

private:
    std::filesystem::path root_;
    std::vector<ClientCampaign> campaigns_;
    std::size_t battle_rows_ = 0;
};

namespace campaigns {

inline constexpr std::string_view log_target = "zarnik_assets::assets::client_install::campaigns";

// The client's campaign catalog; none when the client has no campaign source.
std::expected<std::optional<std::vector<ClientCampaign>>, InstallError> read(
    const std::filesystem::path& root, const ClientIni& definitions, const std::optional<std::string>& theme_folder);

// A signed 32-bit decimal with optional sign; 0 for anything else.
std::int32_t parse_cd(std::string_view text);

}  // namespace campaigns
}  // namespace zarnik::assets::install
