#pragma once
// Terrain file names pinned to the archives that must supply them.
//
// While the store holds pinned names, a pinned name has no loose file and its
// archive entry comes only from the pinned archive that owns its id, whatever
// loose files, mods or other archives hold.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "assets/store/asset_manager.h"

namespace zarnik::assets::store {

class PinnedNames {
public:
    // One archive offered to `create`: borrowed (copied if it becomes a pinned
    // archive; the copy shares the mapped bytes) or owned (moved in).
    struct Source {
        std::string label;
        std::optional<std::string> second;  // carried by callers; plays no part
        const archive::MixArchive* borrowed = nullptr;
        std::optional<archive::MixArchive> owned;

        static Source borrow(std::string label, const archive::MixArchive& archive);
        static Source own(std::string label, archive::MixArchive archive);
    };

    PinnedNames() = default;
    // Pins the ids of `names`; each id is owned by the first given archive that
    // contains it. Only archives that own an id are kept, in the given order.
    static PinnedNames create(std::span<const std::string> names, std::vector<Source> archives);

    bool is_pinned(std::uint32_t id) const { return ids_.contains(id); }
    // The pinned archive owning a pinned id, or null.
    const NamedArchive* owner(std::uint32_t id) const;

    const std::vector<NamedArchive>& archives() const { return archives_; }
    const std::unordered_set<std::uint32_t>& ids() const { return ids_; }
    const std::unordered_map<std::uint32_t, std::size_t>& owners() const { return owners_; }

private:
    std::vector<NamedArchive> archives_;
    std::unordered_set<std::uint32_t> ids_;
    std::unordered_map<std::uint32_t, std::size_t> owners_;
};

}  // namespace zarnik::assets::store
