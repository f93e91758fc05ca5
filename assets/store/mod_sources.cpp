// The mod folder as a source of files, and the one checked path for reading
// loose files.
#include "assets/store/mod_sources.h"

#include <algorithm>
#include <iterator>

#include "assets/store/asset_log.h"
#include "assets/store/asset_store.h"
#include "util/error.h"

namespace zarnik::assets::store {

namespace fs = std::filesystem;
using store::log::kAssetManagerTarget;

namespace {

bool path_below(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty() && std::next(f) == folder.end()) break;  // a trailing separator
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}

}  // namespace

// ---- the mod folder ----------------------------------------------------------------

void ModSources::attach(const install::ResourceConfig& config) {
    if (config.mod_folder) {
        holder_ = config.mod_folder;
        folder_ = config.mod_folder->root();
    }
    client_install_ = config.client_install;
}

bool ModSources::from_mod_folder(const LooseAsset& loose) const {
    return folder_ && loose.path().has_parent_path() && loose.path().parent_path() == *folder_;
}

bool ModSources::under_mod_folder(const fs::path& path) const { return folder_ && path_below(path, *folder_); }

// ---- checked reads ------------------------------------------------------------------

std::expected<void, AssetError> ModSources::check_file(const LooseAsset& loose, std::string_view name) const {
    if (!from_mod_folder(loose)) return {};
    if (loose.ambiguous()) return std::unexpected(AssetError::ambiguous_loose_name(std::string(name)));
    std::error_code ec;
    const std::uint64_t size = fs::file_size(loose.path(), ec);
    // A file that cannot be sized is left to the read, which reports it.
    if (!ec && size > kModLooseReadLimit) return std::unexpected(AssetError::read_limit_exceeded(kModLooseReadLimit, size));
    return {};
}

std::expected<std::optional<std::span<const std::uint8_t>>, AssetError> ModSources::read_loose(
    const LooseAsset& loose, std::string_view name, std::optional<std::size_t> limit) const {
    if (from_mod_folder(loose)) {
        // Mod files are outside input: never pick one of several spellings,
        // and check the size before reading.
        if (loose.ambiguous()) return std::unexpected(AssetError::ambiguous_loose_name(std::string(name)));
        return loose.bytes_bounded(std::min(limit.value_or(kModLooseReadLimit), kModLooseReadLimit));
    }
    if (limit) return loose.bytes_bounded(*limit);
    return loose.bytes();
}

std::optional<SharedBytes> ModSources::loose_shared(const LooseAsset& loose, std::string_view name) const {
    if (auto checked = check_file(loose, name); !checked) {
        warn_refused(loose, checked.error());
        return std::nullopt;
    }
    auto shared = loose.shared();
    // A mod file that grew past the cap after its size was checked.
    if (shared && from_mod_folder(loose) && shared->size() > kModLooseReadLimit) {
        warn_refused(loose, AssetError::read_limit_exceeded(kModLooseReadLimit, shared->size()));
        return std::nullopt;
    }
    return shared;
}

void ModSources::warn_refused(const LooseAsset& loose, const AssetError& error) {
    if (error.kind() == AssetError::Kind::AmbiguousLooseName) {
        store::log::record(store::log::Level::Warn, kAssetManagerTarget, "{}", error.display());
    } else {
        store::log::record(store::log::Level::Warn, kAssetManagerTarget, "Cannot read {}: {}", loose.path().string(),
                           error.display());
    }
}

void log_refused_resolution(std::string_view name, const AssetError& error) {
    store::log::record(store::log::Level::Warn, kAssetManagerTarget, "Cannot resolve {}: {}", name, error.display());
}

// ---- the mod's files in a store --------------------------------------------------------

const LooseAsset* mod_loose_asset(const AssetStoreBase& store, std::string_view name) {
    const ModSources& mod = store.mod_sources();
    if (!mod.folder()) return nullptr;
    const LooseAsset* loose = store.installed_loose_asset(name);
    if (loose == nullptr || !mod.from_mod_folder(*loose)) return nullptr;
    return loose;
}

std::expected<std::optional<SharedBytes>, AssetError> read_mod_file_bounded(const AssetStoreBase& store,
                                                                            std::string_view name, std::size_t limit) {
    const LooseAsset* loose = mod_loose_asset(store, name);
    if (loose == nullptr) return std::optional<SharedBytes>{};
    if (loose->ambiguous()) return std::unexpected(AssetError::ambiguous_loose_name(std::string(name)));
    ZARNIK_TRY_ASSIGN(auto bytes, loose->read(true, std::min(limit, ModSources::kModLooseReadLimit)));
    return std::optional<SharedBytes>{std::move(bytes)};
}

bool mod_supplies(const AssetStoreBase& store, std::string_view name) {
    const auto& folder = store.mod_sources().folder();
    if (!folder) return false;
    auto resolved = store.resolve_file_with_limit(name, std::nullopt);
    if (!resolved) {
        // A refused mod file supplies nothing.
        store::log::record(store::log::Level::Warn, kAssetManagerTarget, "{}", resolved.error().display());
        return false;
    }
    if (!*resolved) return false;
    fs::path candidate;
    if (const LooseAsset* loose = store.loose_asset(name); loose != nullptr && (*resolved)->source == loose->label()) {
        candidate = loose->path();
    } else {
        const auto [archive, id] = store.lookup_asset_entry(name);
        if (archive == nullptr || !archive->archive.source_path()) return false;
        candidate = *archive->archive.source_path();
    }
    return path_below(candidate, *folder);
}

}  // namespace zarnik::assets::store
