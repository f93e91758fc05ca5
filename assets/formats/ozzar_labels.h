#pragma once
// The order of the extension's string table: an introspective quicksort over
// (label, text) pairs comparing labels by bytes. It is not stable, and which
// of two equal labels ends up first decides which text a lookup returns, so
// every step (median-of-three or -nine, the three-way partition gathering the
// keys equal to the pivot, the heap sort past the depth budget, the insertion
// sort of short ranges) follows the extension exactly.

#include <cstddef>
#include <span>

#include "assets/formats/csf_file.h"

namespace zarnik::assets::formats::csf_file::ozzar_labels {

// The whole list, with the depth budget equal to its length.
void sort_labels(std::span<CsfLabelEntry> list);
// The first `n` elements with the depth budget `ideal`.
void sort(std::span<CsfLabelEntry> list, std::size_t n, std::size_t ideal);
// Orders positions a, b, c of `range`.
void median(std::span<CsfLabelEntry> range, std::size_t a, std::size_t b, std::size_t c);
// Sifts `value` into the heap `range`[0, bottom) from `hole`.
void adjust_heap(std::span<CsfLabelEntry> range, std::size_t hole, std::size_t bottom, CsfLabelEntry value);

// Byte order of the labels, the shorter first on a common prefix.
inline bool less(const CsfLabelEntry& x, const CsfLabelEntry& y) { return x.first < y.first; }

// The binary search of the ordered table: the probe sequence decides which of
// repeated labels is found.
std::optional<std::size_t> find(std::span<const CsfLabelEntry> list, std::string_view key);

}  // namespace zarnik::assets::formats::csf_file::ozzar_labels
