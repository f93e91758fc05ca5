#pragma once
// The classic engine's quicksort over arrays of pointers.
//
// It is not stable: where later code depends on the position of equal
// elements (the first of a run of equal keys found by a binary search, a list
// shown in sorted order, a pick of the first candidate), sorting with this
// routine puts every tie where the classic engine put it. It takes the middle
// item as pivot, partitions from both ends, keeps the larger part on a stack
// and finishes ranges of 8 items or fewer with a selection pass.
//
// The comparison returns an ordering of its first argument against the second
// (std::strong_ordering, std::weak_ordering or a negative/zero/positive int).

#include <concepts>
#include <cstddef>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

namespace zarnik::util::classic::pointer_sort {

template <typename Cmp, typename T>
concept ThreeWayComparison = requires(Cmp& cmp, const T& a, const T& b) {
    { cmp(a, b) < 0 } -> std::convertible_to<bool>;
    { cmp(a, b) > 0 } -> std::convertible_to<bool>;
};

// Sorts `items` in place in the classic engine's order of equal items.
template <typename T, typename Cmp>
    requires ThreeWayComparison<Cmp, T>
void sort_by(std::span<T> items, Cmp cmp) {
    using Index = std::ptrdiff_t;
    const auto n = static_cast<Index>(items.size());
    if (n < 2) return;

    auto at = [&](Index i) -> T& { return items[static_cast<std::size_t>(i)]; };
    auto greater = [&](Index a, Index b) { return cmp(at(a), at(b)) > 0; };
    auto less = [&](Index a, Index b) { return cmp(at(a), at(b)) < 0; };
    auto swap_items = [&](Index a, Index b) {
        using std::swap;
        swap(at(a), at(b));
    };

    std::vector<std::pair<Index, Index>> pending;
    Index lo = 0;
    Index hi = n - 1;
    for (;;) {
        const Index size = hi - lo + 1;
        bool next_range_set = false;
        if (size <= 8) {
            // Selection pass: the first of equal maxima goes to the end.
            while (hi > lo) {
                Index max = lo;
                for (Index p = lo + 1; p <= hi; ++p)
                    if (greater(p, max)) max = p;
                swap_items(max, hi);
                --hi;
            }
        } else {
            swap_items(lo + size / 2, lo);  // the pivot waits at lo
            Index loguy = lo;
            Index higuy = hi + 1;
            for (;;) {
                do {
                    ++loguy;
                } while (loguy <= hi && !greater(loguy, lo));
                do {
                    --higuy;
                } while (higuy > lo && !less(higuy, lo));
                if (higuy < loguy) break;
                swap_items(loguy, higuy);
            }
            swap_items(lo, higuy);

            // The larger part waits on the stack; the smaller one goes next.
            if (higuy - 1 - lo >= hi - loguy) {
                if (lo + 1 < higuy) pending.emplace_back(lo, higuy - 1);
                if (loguy < hi) {
                    lo = loguy;
                    next_range_set = true;
                }
            } else {
                if (loguy < hi) pending.emplace_back(loguy, hi);
                if (lo + 1 < higuy) {
                    hi = higuy - 1;
                    next_range_set = true;
                }
            }
        }
        if (next_range_set) continue;
        if (pending.empty()) return;
        std::tie(lo, hi) = pending.back();
        pending.pop_back();
    }
}

template <typename T, typename Cmp>
    requires ThreeWayComparison<Cmp, T>
void sort_by(std::vector<T>& items, Cmp cmp) {
    sort_by(std::span<T>(items), std::move(cmp));
}

// Sorts row indices that stand for rows of another list; `cmp` compares two
// indices (usually by looking both rows up).
template <typename Cmp>
    requires ThreeWayComparison<Cmp, std::size_t>
void sort_indices_by(std::span<std::size_t> indices, Cmp cmp) {
    sort_by(indices, std::move(cmp));
}

}  // namespace zarnik::util::classic::pointer_sort
