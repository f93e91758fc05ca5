#include "map/terrain/zone_build.h"

#include <algorithm>
#include <deque>

#include "util/fatal.h"

namespace zarnik::map::terrain::zone_build {

namespace {

class Fill {
public:
    Fill(std::span<const std::uint8_t> classes, std::span<const std::uint8_t> levels, bool signed_levels,
         std::int32_t w, std::int32_t h)
        : classes_(classes), levels_(levels), signed_(signed_levels), w_(w), h_(h),
          nodes_(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0) {}

    bool inside(std::int32_t x, std::int32_t y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
    std::size_t at(std::int32_t x, std::int32_t y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x);
    }
    std::uint8_t cls(std::int32_t x, std::int32_t y) const {
        const auto i = at(x, y);
        ZARNIK_ASSERT(i < classes_.size(), "zone class index in range");
        return classes_[i];
    }
    std::int32_t level(std::int32_t x, std::int32_t y) const {
        const auto i = at(x, y);
        ZARNIK_ASSERT(i < levels_.size(), "zone level index in range");
        return signed_ ? std::int32_t{static_cast<std::int8_t>(levels_[i])} : std::int32_t{levels_[i]};
    }
    std::int32_t& node(std::int32_t x, std::int32_t y) { return nodes_[at(x, y)]; }

    void edge(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t n, std::uint8_t k) {
        if (!inside(x1, y1)) return;
        const std::int32_t m = node(x1, y1);
        if (m == 0 || m == n) return;
        const bool link = inside(x2, y2) ? (std::abs(level(x1, y1) - level(x2, y2)) <= 1 || k == 6) : k == 6;
        if (link) buckets_.register_native_pair(static_cast<std::uint32_t>(m), static_cast<std::uint32_t>(n));
    }

    ScanlineRun fill_run(std::int32_t x, std::int32_t y, std::int32_t first_level, std::int32_t n, std::uint8_t k) {
        std::int32_t prev = first_level;
        std::int32_t left = x;
        while (left >= 0 && cls(left, y) == k && std::abs(level(left, y) - prev) <= 1) {
            prev = level(left, y);
            node(left, y) = n;
            --left;
        }
        edge(left, y, left + 1, y, n, k);
        prev = left + 1 < w_ ? level(left + 1, y) : first_level;
        std::int32_t right = x;
        while (right < w_ && cls(right, y) == k && std::abs(level(right, y) - prev) <= 3) {
            prev = level(right, y);
            node(right, y) = n;
            ++right;
        }
        edge(right, y, right - 1, y, n, k);
        return {x, y, left, right, left, false};
    }

    void flood(std::int32_t n, std::uint8_t k, ScanlineRun seed) {
        std::vector<ScanlineRun> stack{seed};
        while (!stack.empty()) {
            ScanlineRun& t = stack.back();
            if (t.cursor > t.right) {
                if (!t.second_pass) {
                    t.second_pass = true;
                    t.cursor = t.left;
                    continue;
                }
                const ScanlineRun done = t;
                stack.pop_back();
                if (!stack.empty()) {
                    ScanlineRun& p = stack.back();
                    p.cursor += p.second_pass ? done.right - done.x - 1 : done.right - done.x;
                }
                continue;
            }
            const std::int32_t c = t.cursor;
            const std::int32_t ny = t.second_pass ? t.y + 1 : t.y - 1;
            const std::int32_t sx = std::min(c + 1, t.right - 1);
            if (!inside(c, ny) || !inside(sx, t.y)) {
                ++t.cursor;
                continue;
            }
            const std::int32_t diff = std::abs(level(c, ny) - level(sx, t.y));
            const std::int32_t m = node(c, ny);
            if (m == 0) {
                if (cls(c, ny) == k && diff <= 1) {
                    const auto child = fill_run(c, ny, level(c, ny), n, k);
                    stack.push_back(child);  // t may dangle from here on
                } else {
                    ++t.cursor;
                }
            } else {
                if (m != n && (diff <= 1 || k == 6))
                    buckets_.register_native_pair(static_cast<std::uint32_t>(m), static_cast<std::uint32_t>(n));
                ++t.cursor;
            }
        }
    }

    BaseZoneComponents run() {
        std::int32_t n = 1;
        for (std::int32_t y = 0; y < h_; ++y) {
            std::int32_t x = 0;
            while (x < w_) {
                const std::uint8_t k = cls(x, y);
                if (k == kNoNodeClass || node(x, y) != 0) {
                    ++x;
                    continue;
                }
                const auto seed = fill_run(x, y, level(x, y), n, k);
                flood(n, k, seed);
                ++n;
                x = seed.right - 1;
            }
        }
        return {std::move(nodes_), std::move(buckets_), static_cast<std::uint32_t>(n - 1)};
    }

private:
    std::span<const std::uint8_t> classes_;
    std::span<const std::uint8_t> levels_;
    bool signed_;
    std::int32_t w_;
    std::int32_t h_;
    std::vector<std::int32_t> nodes_;
    BaseEdgeBuckets buckets_;
};

constexpr std::array<std::array<std::uint8_t, 8>, 13> kPassability{{
    {1, 2, 2, 2, 2, 2, 2, 3},
    {1, 1, 2, 2, 2, 2, 2, 3},
    {1, 1, 1, 2, 2, 2, 2, 3},
    {1, 1, 1, 1, 1, 1, 2, 3},
    {1, 1, 2, 1, 1, 2, 2, 3},
    {1, 2, 2, 1, 1, 2, 2, 3},
    {1, 1, 1, 2, 2, 2, 1, 3},
    {1, 2, 2, 2, 2, 1, 2, 3},
    {1, 1, 1, 2, 2, 1, 2, 3},
    {1, 1, 1, 1, 1, 1, 1, 3},
    {2, 2, 2, 2, 1, 2, 2, 3},
    {2, 2, 2, 1, 1, 2, 2, 3},
    {1, 1, 1, 2, 2, 2, 2, 3},
}};

}  // namespace

void BaseEdgeBuckets::register_native_pair(std::uint32_t a, std::uint32_t b) {
    auto& bucket = buckets_[((a * 16u) % 256u) + (b % 16u)];
    const std::pair<std::uint32_t, std::uint32_t> p{a, b};
    if (std::find(bucket.begin(), bucket.end(), p) == bucket.end()) bucket.push_back(p);
}

std::vector<std::vector<std::uint32_t>> BaseEdgeBuckets::into_adjacency(std::uint32_t n) const {
    std::vector<std::vector<std::uint32_t>> adj(std::size_t{n} + 1);
    const auto add = [&](std::uint32_t from, std::uint32_t to) {
        ZARNIK_ASSERT(from <= n, "zone node number within the node count");
        auto& list = adj[from];
        if (std::find(list.begin(), list.end(), to) == list.end()) list.push_back(to);
    };
    for (const auto& bucket : buckets_)
        for (const auto& [a, b] : bucket) {
            add(a, b);
            add(b, a);
        }
    return adj;
}

BaseZoneComponents rebuild_node_indices(std::span<const std::uint8_t> classes, std::span<const std::uint8_t> levels,
                                        bool signed_levels, std::uint16_t width, std::uint16_t height) {
    if (width == 0 || height == 0)
        return {std::vector<std::int32_t>(std::size_t{width} * height, 0), BaseEdgeBuckets{}, 0};
    return Fill(classes, levels, signed_levels, width, height).run();
}

std::vector<std::uint8_t> node_movement_classes(std::span<const std::uint8_t> classes,
                                                std::span<const std::int32_t> node_indices, std::uint32_t n) {
    std::vector<std::uint8_t> out(std::size_t{n} + 1, kNoNodeClass);
    const std::size_t count = std::min(classes.size(), node_indices.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t m = node_indices[i];
        if (m == 0) continue;
        ZARNIK_ASSERT(m > 0 && static_cast<std::uint32_t>(m) <= n, "zone node number within the node count");
        if (out[static_cast<std::size_t>(m)] == kNoNodeClass) out[static_cast<std::size_t>(m)] = classes[i];
    }
    return out;
}

std::vector<std::int32_t> rebuild_zone_ids_for_passability(std::span<const std::uint8_t> node_classes, std::uint32_t n,
                                                           const std::vector<std::vector<std::uint32_t>>& adjacency,
                                                           const std::function<bool(std::uint8_t)>& passable,
                                                           std::int32_t entry0) {
    ZARNIK_ASSERT(node_classes.size() > n, "zone node classes cover every node");
    std::vector<std::int32_t> ids(std::size_t{n} + 1, 1);
    for (std::uint32_t i = 1; i <= n; ++i)
        if (passable(node_classes[i])) ids[i] = 0;
    std::int32_t z = 2;
    std::deque<std::uint32_t> queue;
    for (std::uint32_t i = 1; i <= n; ++i) {
        if (ids[i] != 0) continue;
        ids[i] = z;
        queue.push_back(i);
        while (!queue.empty()) {
            const std::uint32_t a = queue.front();
            queue.pop_front();
            ZARNIK_ASSERT(a < adjacency.size(), "zone node within the adjacency list");
            for (const std::uint32_t b : adjacency[a]) {
                ZARNIK_ASSERT(b <= n, "zone neighbour within the node count");
                if (ids[b] == 0) {
                    ids[b] = z;
                    queue.push_back(b);
                }
            }
        }
        ++z;
    }
    ids[0] = entry0;
    return ids;
}

bool movement_zone_passable(std::uint8_t zone, std::uint8_t cls) {
    ZARNIK_ASSERT(zone < kPassability.size() && cls < 8, "movement zone and class in range");
    return kPassability[zone][cls] == 1;
}

}  // namespace zarnik::map::terrain::zone_build
