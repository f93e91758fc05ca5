#pragma once
// The asset store's cache of file loads by name id: shared copies of a file's
// bytes and source label, kept until the archive or pinned name they came from
// changes. Safe to use from many threads at once.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "assets/store/shared_bytes.h"

namespace zarnik::assets::store {

// A shared copy of a file's bytes and source label (the load cache's entries).
struct MixFileLoad {
    SharedBytes bytes;
    std::shared_ptr<const std::string> source;
};

class LoadCache {
public:
    std::optional<MixFileLoad> find(std::uint32_t id) const;
    // Stores the load unless the id already has one; returns the stored one.
    MixFileLoad offer(std::uint32_t id, MixFileLoad load);
    // Puts an entry back as it was: the load, or none.
    void restore(std::uint32_t id, std::optional<MixFileLoad> load);
    // Drops the loads whose source is one of these labels.
    void drop_from(const std::vector<std::string>& labels);
    void drop_ids(const std::unordered_set<std::uint32_t>& ids);
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::uint32_t, MixFileLoad> entries_;
};

}  // namespace zarnik::assets::store
