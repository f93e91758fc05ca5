// Candidate copies of interface art, by layer (the mod's or the game's).
#include "assets/store/asset_store.h"

#include <utility>

#include "assets/archive/mix_hash.h"

namespace zarnik::assets::store {

namespace fs = std::filesystem;

// ---- presentation candidates ---------------------------------------------------------

PresentationCandidates AssetStoreBase::presentation_asset_candidates(std::string_view name, std::size_t limit,
                                                                     PresentationLayer layer) const {
    const std::uint32_t id = archive::mix_hash::mix_hash(name);
    const LooseAsset* loose = nullptr;
    if (!(pinned_ && pinned_->is_pinned(id))) {
        if (const LooseAsset* found = installed_loose_asset(name)) {
            const bool mod_file = under_mod_folder(found->path());
            if (layer == PresentationLayer::Mod) {
                loose = mod_file ? found : nullptr;
            } else {
                loose = mod_file ? found->shadowed() : found;
            }
        }
    }
    return PresentationCandidates(*this, loose, limit, id, layer);
}

std::optional<PresentationCandidate> PresentationCandidates::next() {
    if (const LooseAsset* loose = std::exchange(loose_, nullptr)) {
        auto bytes = store_->read_loose(*loose, loose->path().filename().string(), limit_);
        if (bytes && *bytes) return PresentationCandidate{**bytes, loose->label()};
    }
    const auto& mounted = store_->mounted_archives();
    while (cursor_ < mounted.size()) {
        const NamedArchive& archive = mounted[cursor_++];
        const fs::path* source = archive.archive.source_path();
        const bool passes = (source != nullptr && store_->mod_folder())
                                ? store_->under_mod_folder(*source) == (layer_ == PresentationLayer::Mod)
                                : layer_ == PresentationLayer::Base;
        if (!passes) continue;
        const auto bytes = archive.archive.get_by_id(id_);
        if (!bytes || bytes->size() > limit_) continue;
        return PresentationCandidate{*bytes, archive.name};
    }
    return std::nullopt;
}

}  // namespace zarnik::assets::store
