#pragma once
// LookupHasher: the unseeded, deterministic hasher of the program's in-memory
// hash maps and sets. A map filled by the same insertions has the same layout
// and iteration order in every run. Saved bytes never depend on it (maps are
// saved sorted by key bytes).
//
// Word step of the Fx hash: h = (rotl(h, 5) ^ w) * FX for each whole LE word,
// then one such step per remaining byte. Integers go through `write` as their
// LE bytes (8-bit: one byte step, 64-bit: one word step); a string is its bytes
// followed by the single byte 0xFF; pairs, tuples, arrays and saved structs
// (util/save/saved.h) feed their fields in order.
//
//   std::unordered_map<std::string, int, lookup_hash::Hash<std::string>> names;

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "util/save/saved.h"

namespace zarnik::util::save {

class LookupHasher {
public:
    static constexpr std::uint64_t FX = 0x517cc1b727220a95ULL;

    void write(std::span<const std::uint8_t> bytes) {
        std::size_t at = 0;
        const std::size_t n = bytes.size();
        for (; at + 8 <= n; at += 8) {
            std::uint64_t w;
            std::memcpy(&w, bytes.data() + at, 8);
            if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
            step(w);
        }
        for (; at < n; ++at) step(bytes[at]);
    }
    void write(std::string_view s) {
        write(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
    }
    std::uint64_t finish() const { return hash_; }

private:
    void step(std::uint64_t w) { hash_ = (std::rotl(hash_, 5) ^ w) * FX; }
    std::uint64_t hash_ = 0;
};

namespace lookup_hash {

template <typename T>
void feed(LookupHasher& h, const T& v);

namespace detail {
template <typename T> struct is_pair_or_tuple : std::false_type {};
template <typename A, typename B> struct is_pair_or_tuple<std::pair<A, B>> : std::true_type {};
template <typename... A> struct is_pair_or_tuple<std::tuple<A...>> : std::true_type {};
}  // namespace detail

template <typename T>
void feed(LookupHasher& h, const T& v) {
    if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        using I = std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
        std::uint8_t bytes[sizeof(I)];
        auto u = static_cast<std::make_unsigned_t<std::conditional_t<std::is_same_v<I, bool>, unsigned char, I>>>(v);
        for (std::size_t i = 0; i < sizeof(I); ++i) bytes[i] = static_cast<std::uint8_t>(u >> (8 * i));
        h.write(std::span<const std::uint8_t>(bytes, sizeof(I)));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        h.write(std::string_view(v));
        const std::uint8_t end = 0xFF;
        h.write(std::span<const std::uint8_t>(&end, 1));
    } else if constexpr (detail::is_pair_or_tuple<T>::value || save::saved::is_tuple<T>::value) {
        std::apply([&](const auto&... parts) { (feed(h, parts), ...); }, v);
    } else if constexpr (save::saved::Named<T>) {
        save::saved::for_each_field(T::saved_form(), [&](const auto& f, auto) {
            feed(h, v.*(f.member));
            return true;
        });
    } else {
        static_assert(sizeof(T) == 0, "no lookup hash for this key type");
    }
}

// Hash functor for std::unordered_map / std::unordered_set; heterogeneous for strings.
template <typename K>
struct Hash {
    using is_transparent = void;
    std::size_t operator()(const K& key) const {
        LookupHasher h;
        feed(h, key);
        return static_cast<std::size_t>(h.finish());
    }
    std::size_t operator()(std::string_view key) const
        requires std::is_same_v<K, std::string>
    {
        LookupHasher h;
        feed(h, key);
        return static_cast<std::size_t>(h.finish());
    }
};

}  // namespace lookup_hash
}  // namespace zarnik::util::save
