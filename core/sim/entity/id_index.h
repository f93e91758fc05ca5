#pragma once
// The store's hashed id-to-slot index: open addressing with linear probing
// over one array of (id, generation, slot) entries. An id hashes as the
// store's lookup hasher hashes one u64 word (the id times 0x517cc1b727220a95);
// the low bits of the product pick the home bucket. The multiplier is odd, so
// the low bits spread a run of consecutive ids (ids are handed out in order)
// over distinct buckets: one probe per look-up. (The high bits would not: the
// multiplier is close to 7/22 of 2^64, so ids 22 apart would land side by
// side.) Ids that share their low bits (a crafted save) would pile up; when
// an insertion probes too far, the index switches for good to buckets from
// the product folded with its high half. A generation of 0 marks
// an empty entry, since a slot's generation never is 0. Removal shifts the
// following entries back, so no tombstones build up. Nothing walks the index:
// every walk follows the slots.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "util/fatal.h"
#include "util/save/lookup_hash.h"

namespace zarnik::sim::entity {

// A handle to one store slot, valid while the slot keeps its generation.
struct EntitySlot {
    std::uint32_t generation = 0;
    std::uint32_t slot = 0;
    bool operator==(const EntitySlot&) const = default;
};

class IdIndex {
public:
    IdIndex() { rehash(16); }

    const EntitySlot* find(std::uint64_t id) const {
        std::size_t i = home(id);
        for (;;) {
            const Entry& e = entries_[i];
            if (e.id == id && e.where.generation != 0) return &e.where;
            if (e.where.generation == 0) return nullptr;
            i = (i + 1) & mask_;
        }
    }

    // Inserts or replaces the entry of `id`.
    void put(std::uint64_t id, EntitySlot where) {
        ZARNIK_ASSERT(where.generation != 0, "an indexed slot has a non-zero generation");
        if ((size_ + 1) * 8 > entries_.size() * 7) rehash(entries_.size() * 2);
        std::size_t i = home(id);
        for (std::size_t probes = 0;; ++probes) {
            Entry& e = entries_[i];
            if (e.where.generation == 0) {
                if (probes > kLongProbe && !folded_) {
                    folded_ = true;
                    rehash(entries_.size());
                    put(id, where);
                    return;
                }
                e = Entry{id, where};
                ++size_;
                return;
            }
            if (e.id == id) {
                e.where = where;
                return;
            }
            i = (i + 1) & mask_;
        }
    }

    // Removes the entry of `id`; false when there is none.
    bool erase(std::uint64_t id) {
        std::size_t i = home(id);
        for (;;) {
            Entry& e = entries_[i];
            if (e.where.generation == 0) return false;
            if (e.id == id) break;
            i = (i + 1) & mask_;
        }
        // Backward shift: move each following entry of the run into the gap
        // when the gap lies between its home and its place.
        std::size_t gap = i;
        std::size_t j = (i + 1) & mask_;
        for (;;) {
            Entry& next = entries_[j];
            if (next.where.generation == 0) break;
            const std::size_t h = home(next.id);
            if (((j - h) & mask_) >= ((j - gap) & mask_)) {
                entries_[gap] = next;
                gap = j;
            }
            j = (j + 1) & mask_;
        }
        entries_[gap] = Entry{};
        --size_;
        return true;
    }

    void clear() {
        for (Entry& e : entries_) e = Entry{};
        size_ = 0;
    }
    std::size_t size() const { return size_; }

private:
    struct Entry {
        std::uint64_t id = 0;
        EntitySlot where;
    };

    std::size_t home(std::uint64_t id) const {
        const std::uint64_t h = id * util::save::LookupHasher::FX;
        return static_cast<std::size_t>(folded_ ? h ^ (h >> 32) : h) & mask_;
    }

    void rehash(std::size_t buckets) {
        std::vector<Entry> old = std::move(entries_);
        entries_.assign(buckets, Entry{});
        mask_ = buckets - 1;
        size_ = 0;
        for (const Entry& e : old) {
            if (e.where.generation != 0) put(e.id, e.where);
        }
    }

    static constexpr std::size_t kLongProbe = 64;

    std::vector<Entry> entries_;
    bool folded_ = false;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};

}  // namespace zarnik::sim::entity
