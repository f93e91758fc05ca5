// The asset store: its state, name resolution, the loose folders and the
// registration of archives.
#include "assets/store/asset_store.h"

#include <fmt/format.h>

#include <algorithm>

#include "assets/archive/mix_hash.h"
#include "assets/store/asset_log.h"
#include "util/text/ascii.h"
#include "util/error.h"

namespace zarnik::assets::store {

namespace fs = std::filesystem;
using store::log::kAssetManagerTarget;

namespace {

bool valid_text(std::string_view name) { return store::asset_manager::loose_lookup_key(name).has_value(); }

}  // namespace

namespace detail {
std::uint32_t name_id(std::string_view name) { return archive::mix_hash::mix_hash(name); }
}  // namespace detail

AssetStoreBase::AssetStoreBase() : load_cache_(std::make_unique<LoadCache>()) {}

// ---- name resolution ------------------------------------------------------------

bool AssetStoreBase::is_pinned(std::string_view name) const {
    return pinned_ && pinned_->is_pinned(archive::mix_hash::mix_hash(name));
}

const LooseAsset* AssetStoreBase::installed_loose_asset(std::string_view name) const {
    auto key = store::asset_manager::loose_lookup_key(name);
    if (!key) return nullptr;
    auto it = loose_.find(*key);
    return it == loose_.end() ? nullptr : &it->second;
}

const LooseAsset* AssetStoreBase::loose_asset(std::string_view name) const {
    if (is_pinned(name)) return nullptr;
    return installed_loose_asset(name);
}

std::pair<const NamedArchive*, std::uint32_t> AssetStoreBase::lookup_registered_entry(std::string_view name) const {
    const std::uint32_t id = archive::mix_hash::mix_hash(name);
    const AssetLocation* found = id_index_.find(id);
    if (found == nullptr) return {nullptr, id};
    const AssetLocation& at = *found;
    if (at.position >= mounted_.size()) return {nullptr, at.entry_id};
    return {&mounted_[at.position], at.entry_id};
}

std::pair<const NamedArchive*, std::uint32_t> AssetStoreBase::lookup_asset_entry(std::string_view name) const {
    const std::uint32_t id = archive::mix_hash::mix_hash(name);
    if (pinned_ && pinned_->is_pinned(id)) return {pinned_->owner(id), id};
    return lookup_registered_entry(name);
}

std::optional<std::span<const std::uint8_t>> AssetStoreBase::get_ref_installed(std::string_view name) const {
    if (const LooseAsset* loose = loose_asset(name)) {
        auto bytes = mod_.read_loose(*loose, name, std::nullopt);
        if (!bytes) {
            ModSources::warn_refused(*loose, bytes.error());
            return std::nullopt;
        }
        if (*bytes) {
            store::log::record(store::log::Level::Trace, kAssetManagerTarget, "Found loose '{}' at {}", name, loose->path().string());
            return **bytes;
        }
    }
    auto [archive, id] = lookup_asset_entry(name);
    if (archive == nullptr) return std::nullopt;
    store::log::record(store::log::Level::Trace, kAssetManagerTarget, "Found '{}' in {}", name, archive->name);
    return archive->archive.get_by_id(id);
}

std::optional<std::vector<std::uint8_t>> AssetStoreBase::get_installed(std::string_view name) const {
    auto bytes = get_ref_installed(name);
    if (!bytes) return std::nullopt;
    return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

std::optional<SharedBytes> AssetStoreBase::get_shared(std::string_view name) const {
    if (const LooseAsset* loose = loose_asset(name)) {
        if (auto checked = mod_.check_file(*loose, name); !checked) {
            ModSources::warn_refused(*loose, checked.error());
            return std::nullopt;
        }
        if (auto shared = mod_.loose_shared(*loose, name)) return shared;
    }
    auto [archive, id] = lookup_asset_entry(name);
    if (archive == nullptr) return std::nullopt;
    return archive->archive.get_shared_by_id(id);
}

bool AssetStoreBase::contains(std::string_view name) const {
    if (lookup_asset_entry(name).first != nullptr) return true;
    if (is_pinned(name)) return false;
    return installed_loose_asset(name) != nullptr;
}

std::optional<fs::path> AssetStoreBase::loose_path(std::string_view name) const {
    const LooseAsset* loose = loose_asset(name);
    if (loose == nullptr) return std::nullopt;
    // The caller reads the file itself: a mod file is checked as any read is.
    if (auto checked = mod_.check_file(*loose, name); !checked) {
        ModSources::warn_refused(*loose, checked.error());
        return std::nullopt;
    }
    return loose->path();
}

std::expected<std::optional<AssetResolutionRef>, AssetError> AssetStoreBase::resolve_file_with_limit(
    std::string_view name, std::optional<std::size_t> limit) const {
    if (const LooseAsset* loose = loose_asset(name)) {
        ZARNIK_TRY_ASSIGN(auto bytes, mod_.read_loose(*loose, name, limit));
        if (bytes) return AssetResolutionRef{*bytes, loose->label(), archive::mix_hash::mix_hash(name)};
    }
    auto [archive, id] = lookup_asset_entry(name);
    if (archive == nullptr) return std::nullopt;
    auto bytes = archive->archive.get_by_id(id);
    if (!bytes) return std::nullopt;
    if (limit && *limit < bytes->size()) return std::unexpected(AssetError::read_limit_exceeded(*limit, bytes->size()));
    return AssetResolutionRef{*bytes, archive->name, id};
}

// ---- loose folders ----------------------------------------------------------------

std::expected<std::unordered_map<std::string, LooseAsset>, AssetError> AssetStoreBase::open_loose_root(
    const fs::path& folder) {
    std::unordered_map<std::string, LooseAsset> table;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return std::unexpected(AssetError::io(ec));
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return std::unexpected(AssetError::io(ec));
        const fs::directory_entry& entry = *it;
        std::error_code status_error;
        const auto status = entry.status(status_error);
        if (status_error && status.type() != fs::file_type::not_found) return std::unexpected(AssetError::io(status_error));
        if (!fs::is_regular_file(status)) continue;  // folders, broken links and the like
        const std::string file_name = entry.path().filename().string();
        if (!valid_text(file_name)) continue;
        std::string key = util::text::ascii::lower(file_name);
        auto held = table.find(key);
        if (held == table.end()) {
            table.emplace(std::move(key), LooseAsset(entry.path()));
            continue;
        }
        // Two spellings of one name: the smallest in byte order stays.
        const std::string held_name = held->second.path().filename().string();
        if (held_name > file_name) held->second = LooseAsset(entry.path());
        held->second.set_ambiguous(true);
    }
    if (ec) return std::unexpected(AssetError::io(ec));
    return table;
}

// ---- registration ------------------------------------------------------------------

void AssetStoreBase::append_registered_archive(NamedArchive archive) {
    const std::size_t position = mounted_.size();
    store::asset_manager::index_first_matches(id_index_, position, archive.archive);
    store::log::record(store::log::Level::Info, kAssetManagerTarget, "Registered {} at priority {} ({} entries)", archive.name,
                position, archive.archive.entry_count());
    mounted_.push_back(std::move(archive));
}

void AssetStoreBase::rebuild_id_index() {
    id_index_.clear();
    std::size_t total = 0;
    for (const auto& named : mounted_) total += named.archive.entry_count();
    id_index_.reserve(total);
    for (std::size_t i = 0; i < mounted_.size(); ++i) store::asset_manager::index_first_matches(id_index_, i, mounted_[i].archive);
}

}  // namespace zarnik::assets::store
