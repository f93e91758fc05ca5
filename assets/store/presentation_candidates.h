#pragma once
// The walk over the copies of one name in one layer (the mod's or the game's),
// for interface art that may come from either.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "assets/store/loose_asset.h"
#include "assets/store/store_types.h"

namespace zarnik::assets::store {

class AssetStoreBase;
class PresentationCandidates;

// The read limit for interface art.
inline constexpr std::size_t kPresentationReadLimit = 0x4000000;

// The copies of the name in the layer: a loose file (unless the name is
// pinned), then the mounted archives, each at most `limit` bytes.
PresentationCandidates presentation_asset_candidates(const AssetStoreBase& store, std::string_view name,
                                                     std::size_t limit, PresentationLayer layer);

// The copies of one name in one layer, in priority order: the loose file, then
// every mounted archive holding the name. Lazy and single-pass; it borrows the
// store and must not outlive it or a change of its archives.
class PresentationCandidates {
public:
    std::optional<PresentationCandidate> next();

private:
    friend PresentationCandidates presentation_asset_candidates(const AssetStoreBase&, std::string_view, std::size_t,
                                                                PresentationLayer);
    PresentationCandidates(const AssetStoreBase& store, const LooseAsset* loose, std::size_t limit, std::uint32_t id,
                           PresentationLayer layer)
        : store_(&store), loose_(loose), limit_(limit), id_(id), layer_(layer) {}

    const AssetStoreBase* store_;
    const LooseAsset* loose_;  // emptied when visited
    std::size_t limit_;
    std::uint32_t id_;
    std::size_t cursor_ = 0;
    PresentationLayer layer_;
};

}  // namespace zarnik::assets::store
