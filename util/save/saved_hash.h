#pragma once
// Feeding saved values into a StateHasher by the fixed rules written beside
// the hasher (util/save/state_hasher.h): each saved type's declaration (util/save/saved.h)
// gives the fields and their order.
//
//   util::save::StateHasher h;
//   h.write(std::string_view("scenario-pause-v1"));  // the section's versioned tag
//   util::save::hash_value(h, pause_state);
//
// Hash maps have no fixed order and are refused at compile time: keep hashed
// state in ordered maps.

#include <bit>
#include <vector>

#include "util/save/saved.h"
#include "util/save/state_hasher.h"

namespace zarnik::util::save {

template <typename T>
void hash_value(StateHasher& h, const T& v);

namespace detail {

// A run of elements: packed when they are integers, one by one otherwise.
template <typename E, typename Range>
void hash_elements(StateHasher& h, const Range& range, std::uint64_t count) {
    h.write_word(count);
    if constexpr (save::saved::Integer<E>) {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(static_cast<std::size_t>(count) * sizeof(E));
        for (const auto& e : range) {
            const auto u = static_cast<std::make_unsigned_t<E>>(e);
            for (std::size_t i = 0; i < sizeof(E); ++i) bytes.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
        }
        h.write(bytes);
    } else {
        for (const auto& e : range) hash_value(h, static_cast<const E&>(e));
    }
}

template <typename R, typename V>
void hash_fields(StateHasher& h, const R& rec, const V& v) {
    save::saved::for_each_field(rec, [&](const auto& f, auto) {
        hash_value(h, v.*(f.member));
        return true;
    });
}

template <typename T> struct is_std_array : std::false_type {};
template <typename T, std::size_t N> struct is_std_array<std::array<T, N>> : std::true_type {};

}  // namespace detail

template <typename T>
void hash_value(StateHasher& h, const T& v) {
    using namespace saved;
    if constexpr (Proxy<T>) {
        const auto& view = saved::view_of(v, saved::Context{});
        using View = std::remove_cvref_t<decltype(view)>;
        if constexpr (std::is_same_v<View, typename T::saved_type>) hash_value(h, view);
        else detail::hash_elements<typename T::saved_type::value_type>(h, view, view.size());
    } else if constexpr (std::is_same_v<T, bool> || Integer<T>) {
        h.write_word(v);
    } else if constexpr (std::is_same_v<T, float>) {
        h.write_word(std::bit_cast<std::uint32_t>(v));
    } else if constexpr (std::is_same_v<T, double>) {
        h.write_word(std::bit_cast<std::uint64_t>(v));
    } else if constexpr (Wide<T>) {
        const auto u = static_cast<u128>(v);
        h.write_word(static_cast<std::uint64_t>(u));
        h.write_word(static_cast<std::uint64_t>(u >> 64));
    } else if constexpr (String<T>) {
        h.write(std::string_view(v));
        h.write_word(std::uint64_t{0xFF});
    } else if constexpr (Optional<T>) {
        h.write_word(v.has_value());
        if (v) hash_value(h, *v);
    } else if constexpr (Box<T>) {
        hash_value(h, *v);
    } else if constexpr (Sequence<T> || detail::is_std_array<T>::value) {
        detail::hash_elements<typename T::value_type>(h, v, v.size());
    } else if constexpr (Map<T>) {
        static_assert(is_ordered_map<T>::value, "hashed maps must be ordered maps");
        h.write_word(static_cast<std::uint64_t>(v.size()));
        for (const auto& [key, value] : v) {
            hash_value(h, key);
            hash_value(h, value);
        }
    } else if constexpr (Tuple<T>) {
        std::apply([&](const auto&... parts) { (hash_value(h, parts), ...); }, v);
    } else if constexpr (Named<T>) {
        detail::hash_fields(h, T::saved_form(), v);
    } else if constexpr (UnitEnum<T>) {
        constexpr auto info = saved_enum_info(static_cast<T*>(nullptr));
        for (std::size_t i = 0; i < info.values.size(); ++i)
            if (info.values[i] == v) h.write_word(static_cast<std::uint64_t>(i));
    } else if constexpr (OneOf<T>) {
        const auto& var = as_variant(v);
        h.write_word(static_cast<std::uint64_t>(var.index()));
        std::visit([&](const auto& alt) { detail::hash_fields(h, std::remove_cvref_t<decltype(alt)>::saved_form(), alt); },
                   var);
    } else {
        static_assert(sizeof(T) == 0, "not a hashed type");
    }
}

}  // namespace zarnik::util::save
