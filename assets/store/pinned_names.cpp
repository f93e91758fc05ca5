#include "assets/store/pinned_names.h"

#include "assets/archive/mix_hash.h"

namespace zarnik::assets::store {

PinnedNames::Source PinnedNames::Source::borrow(std::string label, const archive::MixArchive& archive) {
    Source s;
    s.label = std::move(label);
    s.borrowed = &archive;
    return s;
}

PinnedNames::Source PinnedNames::Source::own(std::string label, archive::MixArchive archive) {
    Source s;
    s.label = std::move(label);
    s.owned = std::move(archive);
    return s;
}

PinnedNames PinnedNames::create(std::span<const std::string> names, std::vector<Source> archives) {
    PinnedNames pinned;
    for (const auto& name : names) pinned.ids_.insert(archive::mix_hash::mix_hash(name));
    for (Source& source : archives) {
        const archive::MixArchive* archive = source.owned ? &*source.owned : source.borrowed;
        if (archive == nullptr) continue;
        const std::size_t position = pinned.archives_.size();
        bool owns_any = false;
        for (std::uint32_t id : pinned.ids_) {
            if (pinned.owners_.contains(id) || !archive->contains_id(id)) continue;
            pinned.owners_.emplace(id, position);
            owns_any = true;
        }
        if (!owns_any) continue;
        if (source.owned) {
            pinned.archives_.push_back(NamedArchive{std::move(source.label), std::move(*source.owned)});
        } else {
            pinned.archives_.push_back(NamedArchive{std::move(source.label), *source.borrowed});
        }
    }
    return pinned;
}

const NamedArchive* PinnedNames::owner(std::uint32_t id) const {
    auto it = owners_.find(id);
    return it == owners_.end() ? nullptr : &archives_[it->second];
}

}  // namespace zarnik::assets::store
