// The asset store's pinned names and its cache of loads from archives.
#include "assets/store/asset_store.h"

#include <algorithm>

#include "assets/archive/mix_hash.h"

namespace zarnik::assets::store {

namespace fs = std::filesystem;

// ---- pinned names and the load cache -------------------------------------------------------

std::optional<PinnedNames> AssetStoreBase::replace_pinned_names(std::optional<PinnedNames> pinned) {
    // Cached loads of names pinned before or after the change may now resolve
    // elsewhere.
    std::unordered_set<std::uint32_t> affected;
    if (pinned_) affected.insert(pinned_->ids().begin(), pinned_->ids().end());
    if (pinned) affected.insert(pinned->ids().begin(), pinned->ids().end());
    load_cache_->drop_ids(affected);
    std::swap(pinned_, pinned);
    return pinned;
}

std::size_t AssetStoreBase::cached_load_count() const { return load_cache_->size(); }

std::optional<MixFileLoad> AssetStoreBase::load_file_from_mix(std::string_view name) const {
    const std::uint32_t id = archive::mix_hash::mix_hash(name);
    if (auto cached = load_cache_->find(id)) return cached;
    std::optional<std::span<const std::uint8_t>> bytes;
    std::string_view source;
    if (const LooseAsset* loose = loose_asset(name)) {
        auto read = mod_.read_loose(*loose, name, std::nullopt);
        if (!read) {
            ModSources::warn_refused(*loose, read.error());
            return std::nullopt;
        }
        bytes = *read;
        source = loose->label();
    }
    if (!bytes) {
        auto [archive, entry_id] = lookup_asset_entry(name);
        if (archive == nullptr) return std::nullopt;
        bytes = archive->archive.get_by_id(entry_id);
        source = archive->name;
    }
    if (!bytes) return std::nullopt;
    MixFileLoad load{SharedBytes::copy_of(*bytes), std::make_shared<const std::string>(source)};
    return load_cache_->offer(id, std::move(load));
}

}  // namespace zarnik::assets::store
