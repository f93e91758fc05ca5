#pragma once
// The classic engine's bounded binary heap: a least-first priority queue whose
// tie-breaks decide which of two equally cheap items comes out first. Path
// searches, the random-map generator and the ore growth queue use it.
//
// The caller gives the order with every call as a predicate greater(a, b),
// true when a must come after b. Items are usually indices into the caller's
// array of search nodes.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "util/save/saved.h"

namespace zarnik::util::classic {

template <typename T>
struct NativeHeap {
    // The heap array: the least item at 0, the children of i at 2i+1 and 2i+2.
    std::vector<T> slots;
    // The bound: a push is refused when the heap already holds size - 1 items.
    std::size_t size = 0;

    // Saved as the struct "NativeHeap": the slots (a u64 count, then each
    // item), then the bound as a u64.
    ZARNIK_SAVED(NativeHeap, slots, size)

    NativeHeap() = default;
    explicit NativeHeap(std::size_t bound) : size(bound) {}

    std::size_t item_count() const noexcept { return slots.size(); }
    bool empty() const noexcept { return slots.empty(); }

    // Adds `item` unless the bound is reached (then the item is dropped
    // silently, as the classic heap did). An equal parent stays above it.
    template <typename Greater>
    void push(T item, Greater greater) {
        if (slots.size() + 1 >= size) return;
        slots.push_back(item);
        std::size_t hole = slots.size() - 1;
        while (hole > 0) {
            const std::size_t parent = (hole - 1) / 2;
            if (!greater(slots[parent], item)) break;
            slots[hole] = std::move(slots[parent]);
            hole = parent;
        }
        slots[hole] = std::move(item);
    }

    // Removes and returns the least item; none when empty. The left child
    // wins ties on the way down.
    template <typename Greater>
    std::optional<T> pop(Greater greater) {
        if (slots.empty()) return std::nullopt;
        T root = std::move(slots.front());
        T last = std::move(slots.back());
        slots.pop_back();
        const std::size_t count = slots.size();
        if (count == 0) return root;

        std::size_t hole = 0;
        for (;;) {
            const std::size_t left = 2 * hole + 1;
            if (left >= count) break;
            std::size_t right = 2 * hole + 2;
            if (right > count - 1) right = count - 1;
            const std::size_t child = greater(slots[left], slots[right]) ? right : left;
            if (!greater(last, slots[child])) break;
            slots[hole] = std::move(slots[child]);
            hole = child;
        }
        slots[hole] = std::move(last);
        return root;
    }
};

}  // namespace zarnik::util::classic
