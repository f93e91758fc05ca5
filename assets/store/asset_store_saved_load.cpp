// What a saved game's load preparation may change in the asset store, taken
// before and put back when it fails.
#include "assets/store/asset_store.h"

#include <algorithm>

#include "assets/archive/mix_hash.h"

namespace zarnik::assets::store {

namespace fs = std::filesystem;

namespace {

// The palettes whose cached loads a failed saved-game preparation puts back.
constexpr std::string_view kSavedLoadPalettes[] = {"VKII.PAL", "OBSERVER.PAL", "SIDEBAR.PAL", "SIDEBAR.PAL",
                                                   "UIBKGD.PAL"};

}  // namespace

AssetStoreBase::SavedLoadSnapshot AssetStoreBase::saved_load_snapshot() const {
    SavedLoadSnapshot snapshot{pinned_, mounted_, active_theater_, theater_names_, sidebar_names_, {}};
    for (std::string_view palette : kSavedLoadPalettes) {
        const std::uint32_t id = archive::mix_hash::mix_hash(palette);
        snapshot.palette_loads.emplace_back(id, load_cache_->find(id));
    }
    return snapshot;
}

void AssetStoreBase::restore_saved_load_snapshot(SavedLoadSnapshot snapshot) {
    const auto in_snapshot = [&](const std::string& label) {
        return std::any_of(snapshot.mounted.begin(), snapshot.mounted.end(),
                           [&](const NamedArchive& kept) { return kept.name == label; });
    };
    std::vector<NamedArchive> taken = std::move(mounted_);
    mounted_.clear();
    for (NamedArchive& archive : taken) {
        if (in_snapshot(archive.name)) continue;
        const bool known = std::any_of(unmounted_.begin(), unmounted_.end(),
                                       [&](const NamedArchive& held) { return held.name == archive.name; });
        if (!known) unmounted_.push_back(std::move(archive));
    }
    std::erase_if(unmounted_, [&](const NamedArchive& held) { return in_snapshot(held.name); });
    pinned_ = std::move(snapshot.pinned);
    mounted_ = std::move(snapshot.mounted);
    active_theater_ = std::move(snapshot.active_theater);
    theater_names_ = std::move(snapshot.theater_names);
    sidebar_names_ = std::move(snapshot.sidebar_names);
    for (auto& [id, load] : snapshot.palette_loads) load_cache_->restore(id, std::move(load));
    rebuild_id_index();
}

}  // namespace zarnik::assets::store
