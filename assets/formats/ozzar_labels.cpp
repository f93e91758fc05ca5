#include "assets/formats/ozzar_labels.h"

#include <utility>

namespace zarnik::assets::formats::csf_file::ozzar_labels {
namespace {

using Range = std::span<CsfLabelEntry>;

bool equal(const CsfLabelEntry& x, const CsfLabelEntry& y) { return x.first == y.first; }

void swap_at(Range r, std::size_t a, std::size_t b) {
    using std::swap;
    swap(r[a], r[b]);
}

void insertion_sort(Range r) {
    for (std::size_t i = 1; i < r.size(); ++i) {
        for (std::size_t j = i; j > 0 && less(r[j], r[j - 1]); --j) swap_at(r, j, j - 1);
    }
}

void heap_sort(Range r) {
    const std::size_t n = r.size();
    for (std::size_t hole = n / 2; hole-- > 0;) {
        CsfLabelEntry value = std::move(r[hole]);
        adjust_heap(r, hole, n, std::move(value));
    }
    for (std::size_t m = n; m >= 2; --m) {
        CsfLabelEntry value = std::move(r[m - 1]);
        r[m - 1] = std::move(r[0]);
        adjust_heap(r, 0, m - 1, std::move(value));
    }
}

std::pair<std::size_t, std::size_t> partition(Range r) {
    const std::size_t n = r.size();
    const std::size_t mid = n / 2;
    const std::size_t last = n - 1;
    if (n >= 42) {
        const std::size_t step = n / 8;
        const std::size_t two = 2 * step;
        median(r, 0, step, two);
        median(r, mid - step, mid, mid + step);
        median(r, last - two, last - step, last);
        median(r, step, mid, last - step);
    } else {
        median(r, 0, mid, last);
    }

    std::size_t pfirst = mid;
    std::size_t plast = mid + 1;
    while (pfirst > 0 && equal(r[pfirst - 1], r[pfirst])) --pfirst;
    while (plast < n && equal(r[plast], r[pfirst])) ++plast;

    std::size_t gfirst = plast;
    std::size_t glast = pfirst;
    for (;;) {
        for (; gfirst < n; ++gfirst) {
            if (less(r[pfirst], r[gfirst])) continue;
            if (less(r[gfirst], r[pfirst])) break;
            if (plast != gfirst) swap_at(r, plast, gfirst);
            ++plast;
        }
        for (; glast > 0; --glast) {
            if (less(r[glast - 1], r[pfirst])) continue;
            if (less(r[pfirst], r[glast - 1])) break;
            --pfirst;
            if (pfirst != glast - 1) swap_at(r, pfirst, glast - 1);
        }
        if (glast == 0 && gfirst == n) return {pfirst, plast};
        if (glast == 0) {
            if (plast != gfirst) swap_at(r, pfirst, plast);
            ++plast;
            swap_at(r, pfirst, gfirst);
            ++pfirst;
            ++gfirst;
        } else if (gfirst == n) {
            --glast;
            --pfirst;
            if (glast != pfirst) swap_at(r, glast, pfirst);
            --plast;
            swap_at(r, pfirst, plast);
        } else {
            --glast;
            swap_at(r, gfirst, glast);
            ++gfirst;
        }
    }
}

}  // namespace

void median(std::span<CsfLabelEntry> r, std::size_t a, std::size_t b, std::size_t c) {
    if (less(r[b], r[a])) swap_at(r, a, b);
    if (less(r[c], r[b])) {
        swap_at(r, c, b);
        if (less(r[b], r[a])) swap_at(r, b, a);
    }
}

void adjust_heap(std::span<CsfLabelEntry> r, std::size_t hole, std::size_t bottom, CsfLabelEntry value) {
    const std::size_t top = hole;
    std::size_t idx = 2 * hole + 2;
    while (idx < bottom) {
        if (less(r[idx], r[idx - 1])) --idx;
        r[hole] = std::move(r[idx]);
        hole = idx;
        idx = 2 * idx + 2;
    }
    if (idx == bottom) {
        r[hole] = std::move(r[bottom - 1]);
        hole = bottom - 1;
    }
    while (hole > top) {
        const std::size_t parent = (hole - 1) / 2;
        if (!less(r[parent], value)) break;
        r[hole] = std::move(r[parent]);
        hole = parent;
    }
    r[hole] = std::move(value);
}

void sort(std::span<CsfLabelEntry> list, std::size_t n, std::size_t ideal) {
    Range r = list.first(n);
    for (;;) {
        const std::size_t size = r.size();
        if (size <= 32) {
            insertion_sort(r);
            return;
        }
        if (ideal == 0) {
            heap_sort(r);
            return;
        }
        const auto [pfirst, plast] = partition(r);
        ideal = ideal / 2 + ideal / 4;
        if (pfirst < size - plast) {
            sort(r, pfirst, ideal);
            r = r.subspan(plast);
        } else {
            sort(r.subspan(plast), size - plast, ideal);
            r = r.first(pfirst);
        }
    }
}

void sort_labels(std::span<CsfLabelEntry> list) { sort(list, list.size(), list.size()); }

std::optional<std::size_t> find(std::span<const CsfLabelEntry> list, std::string_view key) {
    std::size_t left = 0;
    std::size_t size = list.size();
    while (size > 0) {
        const std::size_t half = (size - 1) / 2;
        const std::size_t mid = left + half;
        const int order = key.compare(list[mid].first);
        if (order > 0) {
            left = mid + 1;
            size = size - half - 1;
        } else if (order < 0) {
            size = half;
        } else {
            return mid;
        }
    }
    return std::nullopt;
}

}  // namespace zarnik::assets::formats::csf_file::ozzar_labels
