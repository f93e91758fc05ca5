#include "assets/store/load_cache.h"

#include <algorithm>

namespace zarnik::assets::store {

std::optional<MixFileLoad> LoadCache::find(std::uint32_t id) const {
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(id); it != entries_.end()) return it->second;
    return std::nullopt;
}

MixFileLoad LoadCache::offer(std::uint32_t id, MixFileLoad load) {
    std::lock_guard lock(mutex_);
    return entries_.try_emplace(id, std::move(load)).first->second;
}

void LoadCache::restore(std::uint32_t id, std::optional<MixFileLoad> load) {
    std::lock_guard lock(mutex_);
    if (load) {
        entries_.insert_or_assign(id, std::move(*load));
    } else {
        entries_.erase(id);
    }
}

void LoadCache::drop_from(const std::vector<std::string>& labels) {
    if (labels.empty()) return;
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const auto& entry) {
        return std::find(labels.begin(), labels.end(), *entry.second.source) != labels.end();
    });
}

void LoadCache::drop_ids(const std::unordered_set<std::uint32_t>& ids) {
    if (ids.empty()) return;
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const auto& entry) { return ids.contains(entry.first); });
}

std::size_t LoadCache::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace zarnik::assets::store
