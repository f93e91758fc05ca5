#pragma once
// The community client's multiplayer catalog: the game modes and maps it lists,
// kept only where we can play them as the client would.

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "assets/install/client_ini.h"
#include "assets/install/install_error.h"

namespace zarnik::assets::install {

struct ClientMode {
    std::string name;  // as written in the catalog's GameModes section
    std::optional<std::filesystem::path> ini;
    bool operator==(const ClientMode&) const = default;
};

struct ClientMap {
    std::string file;  // '/'-separated, relative to the client folder, on-disk case
    std::vector<std::string> game_modes;
    std::optional<std::string> description;
    std::optional<std::uint8_t> min_players;
    std::optional<std::uint8_t> max_players;
    bool operator==(const ClientMap&) const = default;
};

struct ClientMultiplayer {
    std::vector<ClientMap> maps;
    std::vector<ClientMode> modes;
};

namespace client_install {

// Whether a catalog section relies on a client feature we do not provide.
bool unsupported(const ClientIni& catalog, std::string_view section, bool is_mode);

struct InvalidCount {
    bool operator==(const InvalidCount&) const = default;
};
// The value of the first present key: none when no key is present, a count of
// 0 to 255, or invalid.
std::variant<std::monostate, std::uint8_t, InvalidCount> player_count(const ClientIni& catalog,
                                                                       std::string_view section,
                                                                       const std::array<std::string_view, 3>& keys);

// Reads the catalog named by the definitions. None when the default catalog
// file does not exist.
std::expected<std::optional<ClientMultiplayer>, InstallError> read_multiplayer(const std::filesystem::path& root,
                                                                              const ClientIni& definitions);

}  // namespace client_install
}  // namespace zarnik::assets::install
