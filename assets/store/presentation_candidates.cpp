// Candidate copies of interface art, by layer (the mod's or the game's).
#include "assets/store/presentation_candidates.h"

#include "assets/store/asset_store.h"

#include <utility>

#include "assets/archive/mix_hash.h"

namespace zarnik::assets::store {

namespace fs = std::filesystem;

// ---- presentation candidates ---------------------------------------------------------

PresentationCandidates presentation_asset_candidates(const AssetStoreBase& store, std::string_view name,
                                                     std::size_t limit, PresentationLayer layer) {
    const std::uint32_t id = archive::mix_hash::mix_hash(name);
    const LooseAsset* loose = nullptr;
    const auto& pinned = store.pinned_names();
    if (!(pinned && pinned->is_pinned(id))) {
        if (const LooseAsset* found = store.installed_loose_asset(name)) {
            const bool mod_file = store.mod_sources().under_mod_folder(found->path());
            if (layer == PresentationLayer::Mod) {
                loose = mod_file ? found : nullptr;
            } else {
                loose = mod_file ? found->shadowed() : found;
            }
        }
    }
    return PresentationCandidates(store, loose, limit, id, layer);
}

std::optional<PresentationCandidate> PresentationCandidates::next() {
    if (const LooseAsset* loose = std::exchange(loose_, nullptr)) {
        auto bytes = store_->mod_sources().read_loose(*loose, loose->path().filename().string(), limit_);
        if (bytes && *bytes) return PresentationCandidate{**bytes, loose->label()};
    }
    const auto& mounted = store_->mounted_archives();
    while (cursor_ < mounted.size()) {
        const NamedArchive& archive = mounted[cursor_++];
        const fs::path* source = archive.archive.source_path();
        const bool passes = (source != nullptr && store_->mod_folder())
                                ? store_->mod_sources().under_mod_folder(*source) == (layer_ == PresentationLayer::Mod)
                                : layer_ == PresentationLayer::Base;
        if (!passes) continue;
        const auto bytes = archive.archive.get_by_id(id_);
        if (!bytes || bytes->size() > limit_) continue;
        return PresentationCandidate{*bytes, archive.name};
    }
    return std::nullopt;
}

}  // namespace zarnik::assets::store
