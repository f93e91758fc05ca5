#pragma once
// The mod folder as a source of files: where it is, what keeps an expanded
// package alive, the client install that came with it, and the one checked
// path every read of a loose file takes.
//
// A file of the mod folder is outside input: it is refused when the folder
// holds several spellings of its name, and read only when it is at most
// `kModLooseReadLimit` bytes. Other loose files are checked against the
// caller's limit alone.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "assets/install/mod_definition.h"
#include "assets/store/asset_error.h"
#include "assets/store/loose_asset.h"
#include "assets/store/shared_bytes.h"
#include "util/packaging/mod_package.h"

namespace zarnik::assets::install {
class ClientInstall;
}

namespace zarnik::assets::store {

class AssetStoreBase;

class ModSources {
public:
    // Loose mod files are read at most this large through the plain getters.
    static constexpr std::size_t kModLooseReadLimit = std::size_t{1} << 30;

    ModSources() = default;
    explicit ModSources(std::optional<std::filesystem::path> folder) : folder_(std::move(folder)) {}

    const std::optional<std::filesystem::path>& folder() const { return folder_; }
    const std::shared_ptr<const install::ClientInstall>& client_install() const { return client_install_; }
    // Sets the configuration's mod folder (when it has one) and client install.
    void attach(const install::ResourceConfig& config);

    // A loose file that comes from the mod folder.
    bool from_mod_folder(const LooseAsset& loose) const;
    // Whether a path lies at or below the mod folder (whole components).
    bool under_mod_folder(const std::filesystem::path& path) const;

    // Every read of a loose file's bytes goes through here (see above; `limit`
    // applies as well when given).
    std::expected<std::optional<std::span<const std::uint8_t>>, AssetError> read_loose(
        const LooseAsset& loose, std::string_view name, std::optional<std::size_t> limit) const;
    // The same checks, without reading, for callers that map the file or read
    // it themselves: the spellings and the size on disk.
    std::expected<void, AssetError> check_file(const LooseAsset& loose, std::string_view name) const;
    // A loose file as shared bytes (mapped when large), through the checks of
    // `check_file`; refusals are logged.
    std::optional<SharedBytes> loose_shared(const LooseAsset& loose, std::string_view name) const;

    // Logs a loose file refused by the checks above.
    static void warn_refused(const LooseAsset& loose, const AssetError& error);

private:
    std::optional<std::filesystem::path> folder_;
    std::optional<util::packaging::mod_package::ModFolder> holder_;  // keeps an expanded package alive
    std::shared_ptr<const install::ClientInstall> client_install_;
};

// Logs a resolution refused by the mod-file checks.
void log_refused_resolution(std::string_view name, const AssetError& error);

// The loose file the mod folder itself supplies for the name.
const LooseAsset* mod_loose_asset(const AssetStoreBase& store, std::string_view name);
// The mod's own file read under a limit; nothing when the mod does not supply
// it; an error when the mod folder holds several spellings of it.
std::expected<std::optional<SharedBytes>, AssetError> read_mod_file_bounded(const AssetStoreBase& store,
                                                                            std::string_view name, std::size_t limit);
// Whether the file answering the name lies below the mod folder (loose or
// inside an archive there).
bool mod_supplies(const AssetStoreBase& store, std::string_view name);

}  // namespace zarnik::assets::store
