// The asset store's mod sources: the mod folder's own files and the one
// checked path every read of a mod file takes.
#include "assets/store/asset_store.h"

#include <algorithm>
#include <iterator>

#include "assets/store/asset_log.h"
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

bool AssetStoreBase::from_mod_folder(const LooseAsset& loose) const {
    return mod_folder_ && loose.path().has_parent_path() && loose.path().parent_path() == *mod_folder_;
}

const LooseAsset* AssetStoreBase::mod_loose_asset(std::string_view name) const {
    if (!mod_folder_) return nullptr;
    const LooseAsset* loose = installed_loose_asset(name);
    if (loose == nullptr || !from_mod_folder(*loose)) return nullptr;
    return loose;
}

std::expected<void, AssetError> AssetStoreBase::check_mod_file(const LooseAsset& loose, std::string_view name) const {
    if (!from_mod_folder(loose)) return {};
    if (loose.ambiguous()) return std::unexpected(AssetError::ambiguous_loose_name(std::string(name)));
    std::error_code ec;
    const std::uint64_t size = fs::file_size(loose.path(), ec);
    // A file that cannot be sized is left to the read, which reports it.
    if (!ec && size > kModLooseReadLimit) return std::unexpected(AssetError::read_limit_exceeded(kModLooseReadLimit, size));
    return {};
}

std::expected<std::optional<std::span<const std::uint8_t>>, AssetError> AssetStoreBase::read_loose(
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

void AssetStoreBase::log_refused_resolution(std::string_view name, const AssetError& error) {
    store::log::record(store::log::Level::Warn, kAssetManagerTarget, "Cannot resolve {}: {}", name, error.display());
}

void AssetStoreBase::warn_refused(const LooseAsset& loose, const AssetError& error) {
    if (error.kind() == AssetError::Kind::AmbiguousLooseName) {
        store::log::record(store::log::Level::Warn, kAssetManagerTarget, "{}", error.display());
    } else {
        store::log::record(store::log::Level::Warn, kAssetManagerTarget, "Cannot read {}: {}", loose.path().string(),
                           error.display());
    }
}

std::expected<std::optional<SharedBytes>, AssetError> AssetStoreBase::read_mod_file_bounded(std::string_view name,
                                                                                            std::size_t limit) const {
    const LooseAsset* loose = mod_loose_asset(name);
    if (loose == nullptr) return std::optional<SharedBytes>{};
    if (loose->ambiguous()) return std::unexpected(AssetError::ambiguous_loose_name(std::string(name)));
    ZARNIK_TRY_ASSIGN(auto bytes, loose->read(true, std::min(limit, kModLooseReadLimit)));
    return std::optional<SharedBytes>{std::move(bytes)};
}

bool AssetStoreBase::mod_supplies(std::string_view name) const {
    if (!mod_folder_) return false;
    auto resolved = resolve_file_with_limit(name, std::nullopt);
    if (!resolved) {
        // A refused mod file supplies nothing.
        store::log::record(store::log::Level::Warn, kAssetManagerTarget, "{}", resolved.error().display());
        return false;
    }
    if (!*resolved) return false;
    fs::path candidate;
    if (const LooseAsset* loose = loose_asset(name); loose != nullptr && (*resolved)->source == loose->label()) {
        candidate = loose->path();
    } else {
        const auto [archive, id] = lookup_asset_entry(name);
        if (archive == nullptr || !archive->archive.source_path()) return false;
        candidate = *archive->archive.source_path();
    }
    return path_below(candidate, *mod_folder_);
}

void AssetStoreBase::attach_mod_sources(const install::ResourceConfig& config) {
    if (config.mod_folder) {
        mod_holder_ = config.mod_folder;
        mod_folder_ = config.mod_folder->root();
    }
    client_install_ = config.client_install;
}

void AssetStoreBase::warn_without_ozzar_archive() const {
    if (ozzar_ != assets::install::OzzarSetting::On) return;
    for (const NamedArchive& archive : mounted_) {
        if (store::asset_manager::archive_name_matches(archive.name, "ozzar.mix")) return;
    }
    store::log::record(store::log::Level::Warn, kAssetManagerTarget,
                "The Ozzar setting is On, but no ozzar.mix was found: the game reads the Ozzar way without Ozzar' own "
                "archive");
}

bool AssetStoreBase::under_mod_folder(const fs::path& path) const { return mod_folder_ && path_below(path, *mod_folder_); }

}  // namespace zarnik::assets::store
