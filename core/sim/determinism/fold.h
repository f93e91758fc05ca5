#pragma once
// The folding vocabulary of every digest that peers compare or replays record:
// named folds over util::save::StateHasher. The order, tags, widths and conditions of
// the folds a digest applies are a format: changing any of them changes every
// hash, so a changed section takes a new versioned tag.
//
//   seed             the state 0x243f6a8885a308d3
//   word w           one integer, zero-extended from its width (bool: 1 or 0)
//   bytes b          one StateHasher::write of b (folds b's length with it)
//   tag t            word(len t), then bytes t
//   text t           bytes t, then word 0xFF
//   flag / optional  word 1 or 0, then the value when present
//   list             word(count), then each element (integers word by word)
//   id bytes         word(count), then one byte fold of the 64-bit LE ids
//   ordered map      word(count), then key and value of each entry in key order
//   fixed array      word(count), then the elements (integers as one byte fold)
//   finish           MurmurHash3's fmix64 of the state
//
// util::save::hash_value's packed sequences are the "id bytes" form; a "list" of
// integers here folds one word per element.

#include <bit>
#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <ranges>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "util/save/state_hasher.h"

namespace zarnik::sim::determinism::fold {

using Hasher = util::save::StateHasher;

inline constexpr std::uint64_t kSeed = 0x243f6a8885a308d3ULL;
inline constexpr std::uint64_t kTextEnd = 0xFF;

// A hasher at the seed.
inline Hasher seed() { return Hasher(kSeed); }

// One integer, zero-extended from its own width.
template <typename I>
    requires std::is_integral_v<I>
void word(Hasher& h, I value) {
    h.write_word(value);
}
// An enumeration's code, zero-extended from its underlying width.
template <typename E>
    requires std::is_enum_v<E>
void word(Hasher& h, E value) {
    h.write_word(static_cast<std::underlying_type_t<E>>(value));
}
// A signed value widened with its sign first (only where a format says so).
template <std::signed_integral I>
void sign_extended(Hasher& h, I value) {
    h.write_word(static_cast<std::int64_t>(value));
}
// Floating values fold by their bit patterns.
inline void bits(Hasher& h, float value) { h.write_word(std::bit_cast<std::uint32_t>(value)); }
inline void bits(Hasher& h, double value) { h.write_word(std::bit_cast<std::uint64_t>(value)); }

// A fixed number that opens a section in place of a tag.
inline void marker(Hasher& h, std::uint64_t number) { h.write_word(number); }

inline void bytes(Hasher& h, std::span<const std::uint8_t> b) { h.write(b); }
inline void bytes(Hasher& h, std::string_view b) { h.write(b); }

inline void tag(Hasher& h, std::string_view t) {
    h.write_word(static_cast<std::uint64_t>(t.size()));
    h.write(t);
}

inline void text(Hasher& h, std::string_view t) {
    h.write(t);
    h.write_word(kTextEnd);
}

inline void flag(Hasher& h, bool present) { h.write_word(present); }

template <typename T, typename F>
void optional(Hasher& h, const std::optional<T>& value, F&& fold_value) {
    flag(h, value.has_value());
    if (value) fold_value(h, *value);
}
// An optional integer: flag, then the value as a word.
template <typename I>
    requires std::is_integral_v<I>
void optional(Hasher& h, const std::optional<I>& value) {
    optional(h, value, [](Hasher& hh, I v) { word(hh, v); });
}

template <std::ranges::sized_range R, typename F>
void list(Hasher& h, const R& elements, F&& fold_element) {
    h.write_word(static_cast<std::uint64_t>(std::ranges::size(elements)));
    for (const auto& e : elements) fold_element(h, e);
}
// A list of integers: the count, then one word per element.
template <std::ranges::sized_range R>
    requires std::is_integral_v<std::ranges::range_value_t<R>>
void list(Hasher& h, const R& elements) {
    list(h, elements, [](Hasher& hh, auto v) { word(hh, v); });
}

// Little-endian bytes of integer elements, in order.
template <std::ranges::range R>
    requires std::is_integral_v<std::ranges::range_value_t<R>>
std::vector<std::uint8_t> le_bytes(const R& elements) {
    using E = std::ranges::range_value_t<R>;
    using U = std::make_unsigned_t<std::conditional_t<std::is_same_v<E, bool>, unsigned char, E>>;
    std::vector<std::uint8_t> out;
    if constexpr (std::ranges::sized_range<R>) out.reserve(std::ranges::size(elements) * sizeof(E));
    for (const auto& e : elements) {
        const auto u = static_cast<U>(e);
        for (std::size_t i = 0; i < sizeof(E); ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    return out;
}

// Ids as the count, then one byte fold of their 64-bit little-endian values.
template <std::ranges::sized_range R>
    requires std::is_integral_v<std::ranges::range_value_t<R>>
void id_bytes(Hasher& h, const R& ids) {
    h.write_word(static_cast<std::uint64_t>(std::ranges::size(ids)));
    std::vector<std::uint8_t> b;
    b.reserve(std::ranges::size(ids) * 8);
    for (const auto& id : ids) {
        const auto v = static_cast<std::uint64_t>(id);
        for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    h.write(b);
}

template <typename K, typename V, typename C, typename A, typename FK, typename FV>
void ordered_map(Hasher& h, const std::map<K, V, C, A>& map, FK&& fold_key, FV&& fold_value) {
    h.write_word(static_cast<std::uint64_t>(map.size()));
    for (const auto& [key, value] : map) {
        fold_key(h, key);
        fold_value(h, value);
    }
}

// A fixed array of integers: its length, then one byte fold of its elements.
template <std::ranges::sized_range R>
    requires std::is_integral_v<std::ranges::range_value_t<R>>
void fixed_array(Hasher& h, const R& elements) {
    h.write_word(static_cast<std::uint64_t>(std::ranges::size(elements)));
    h.write(le_bytes(elements));
}
// A fixed array of other values: its length, then each element.
template <std::ranges::sized_range R, typename F>
void fixed_array(Hasher& h, const R& elements, F&& fold_element) {
    list(h, elements, std::forward<F>(fold_element));
}

// MurmurHash3's fmix64 of the state; folding may go on afterwards.
inline std::uint64_t finish(const Hasher& h) { return h.finish(); }

}  // namespace zarnik::sim::determinism::fold
