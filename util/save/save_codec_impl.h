#pragma once
// Generic writing and reading of saved values by kind (see util/save/saved.h).
// Included by util/save/save_codec.h; not meant to be included on its own.

#include <bit>

#include "util/fatal.h"

namespace zarnik::util::save::save_codec {
namespace detail {

template <typename T>
Result write_value(Serializer& s, const T& v);
template <typename T>
Result read_value(Deserializer& d, T& v);

template <typename T>
inline constexpr bool packed_integers = save::saved::Integer<T> && std::endian::native == std::endian::little;

template <typename T>
Result write_fields(Serializer& s, const T& v) {
    Result r;
    save::saved::for_each_field(T::saved_form(), [&](const auto& f, auto) {
        r = write_value(s, v.*(f.member));
        return r.has_value();
    });
    return r;
}

template <typename T>
Result write_value(Serializer& s, const T& v) {
    using namespace saved;
    if constexpr (Proxy<T>) {
        const auto& view = saved::view_of(v, s.context());
        using View = std::remove_cvref_t<decltype(view)>;
        if constexpr (std::is_same_v<View, typename T::saved_type>) {
            return write_value(s, view);
        } else {
            ZARNIK_TRY(s.begin_seq(static_cast<std::uint64_t>(view.size())));
            using E = typename T::saved_type::value_type;
            if constexpr (packed_integers<E> && requires { view.chunks(); }) {
                for (const auto& chunk : view.chunks()) s.write_bytes(chunk.data(), chunk.size() * sizeof(E));
            } else {
                for (const auto& e : view) ZARNIK_TRY(write_value(s, e));
            }
            return {};
        }
    } else if constexpr (std::is_same_v<T, bool>) {
        s.write_bool(v);
        return {};
    } else if constexpr (Integer<T> || Wide<T>) {
        s.write_int(v);
        return {};
    } else if constexpr (std::is_same_v<T, float>) {
        s.write_f32(v);
        return {};
    } else if constexpr (std::is_same_v<T, double>) {
        s.write_f64(v);
        return {};
    } else if constexpr (String<T>) {
        s.write_str(v);
        return {};
    } else if constexpr (Optional<T>) {
        if (!v) {
            s.output.push_back(0);
            return {};
        }
        s.output.push_back(1);
        return write_value(s, *v);
    } else if constexpr (Box<T>) {
        ZARNIK_ASSERT(v != nullptr, "a saved owned pointer holds a value");
        return write_value(s, *v);
    } else if constexpr (Sequence<T>) {
        ZARNIK_TRY(s.begin_seq(static_cast<std::uint64_t>(v.size())));
        using E = typename T::value_type;
        if constexpr (packed_integers<E> && std::is_same_v<T, std::vector<E>>) {
            s.write_bytes(v.data(), v.size() * sizeof(E));
        } else {
            for (const auto& e : v) ZARNIK_TRY(write_value(s, static_cast<const E&>(e)));
        }
        return {};
    } else if constexpr (Map<T>) {
        ZARNIK_TRY_ASSIGN(auto map, s.begin_map(static_cast<std::uint64_t>(v.size())));
        for (const auto& [k, val] : v) ZARNIK_TRY(map.entry(k, val));
        return map.end();
    } else if constexpr (Tuple<T>) {
        Result r;
        std::apply([&](const auto&... parts) { (void)((r = write_value(s, parts), r.has_value()) && ...); }, v);
        return r;
    } else if constexpr (Named<T>) {
        return write_fields(s, v);
    } else if constexpr (UnitEnum<T>) {
        constexpr auto info = saved_enum_info(static_cast<T*>(nullptr));
        for (std::size_t i = 0; i < info.values.size(); ++i) {
            if (info.values[i] == v) {
                s.write_variant(static_cast<std::uint32_t>(i));
                return {};
            }
        }
        fatal("a saved enum holds one of its declared values");
    } else if constexpr (OneOf<T>) {
        const auto& var = as_variant(v);
        ZARNIK_ASSERT(!var.valueless_by_exception(), "a saved variant holds a value");
        s.write_variant(static_cast<std::uint32_t>(var.index()));
        return std::visit([&](const auto& alt) { return write_fields(s, alt); }, var);
    } else {
        static_assert(sizeof(T) == 0, "not a saved type");
    }
}

// ---- reading ----

class NamedDepth {
public:
    explicit NamedDepth(Deserializer& d) : d_(d) { ++d_.state().named_depth; }
    ~NamedDepth() { --d_.state().named_depth; }
    bool too_deep() const { return d_.state().named_depth > kMaxNamedDepth; }
    NamedDepth(const NamedDepth&) = delete;
    NamedDepth& operator=(const NamedDepth&) = delete;

private:
    Deserializer& d_;
};

inline Error too_deep() {
    return Error::custom(fmt::format("saved value nests more than {} named types", kMaxNamedDepth));
}

Result check_lacking_variant(Deserializer& d, std::string_view enum_name,
                             std::span<const std::string_view> variants);
Result check_lacking_fields(const PreviousLayout& prev, std::string_view struct_name,
                            std::span<const std::string_view> fields);
Bytes absent_bytes_of(const PreviousLayout& prev, std::string_view struct_name, std::string_view field);
Error variant_index_error(std::uint32_t index, std::size_t count);
Error read_past_absent(std::string_view struct_name, std::string_view field);

template <typename T>
Result read_fields(Deserializer& d, T& v) {
    Result r;
    save::saved::for_each_field(T::saved_form(), [&](const auto& f, auto) {
        r = read_value(d, v.*(f.member));
        return r.has_value();
    });
    return r;
}

template <typename T>
Result read_fields_historical(Deserializer& d, T& v) {
    constexpr auto rec = T::saved_form();
    const PreviousLayout& prev = *d.previous();
    ZARNIK_TRY(check_lacking_fields(prev, rec.name, rec.names));
    Result r;
    save::saved::for_each_field(rec, [&](const auto& f, auto) {
        auto& field = v.*(f.member);
        if (removes(prev, rec.name, f.name)) {
            const std::uint64_t start = d.offset();
            ++d.state().removed_depth;
            r = read_value(d, field);
            --d.state().removed_depth;
            // A removed field is dropped whole: nothing read inside it may leave
            // records of its own, or the rewrite would inject or cut bytes of a
            // field that no longer exists.
            if (r && d.state().removed_depth == 0)
                d.removals()->push_back(Removal{start, d.offset() - start});
        } else if (lacks(prev.lacking, rec.name, f.name)) {
            const Bytes absent = absent_bytes_of(prev, rec.name, f.name);
            Deserializer sub(absent, d.context());
            sub.state().named_depth = d.state().named_depth;
            r = read_value(sub, field);
            if (r) {
                const Bytes rest = sub.remaining();
                if (rest.size() > absent.size() || rest.data() + rest.size() != absent.data() + absent.size()) {
                    r = std::unexpected(read_past_absent(rec.name, f.name));
                } else if (d.state().removed_depth == 0) {
                    d.insertions()->push_back(Insertion{d.offset(), absent.first(absent.size() - rest.size())});
                }
            }
        } else {
            r = read_value(d, field);
        }
        return r.has_value();
    });
    return r;
}

template <typename E>
Result check_count(std::uint64_t count) {
    if constexpr (save::saved::min_saved_size<E>() == 0) {
        if (count > kMaxEmptyElements)
            return std::unexpected(Error::custom(fmt::format(
                "invalid length {}, expected at most {} elements with an empty saved form", count, kMaxEmptyElements)));
    }
    return {};
}

// Room reserved before the first element: never more than 1 MiB, and never
// more elements than the remaining bytes can hold, so a forged count costs no
// more memory than the input that backs it.
template <typename E>
std::size_t reservation(std::uint64_t count, std::size_t remaining) {
    std::uint64_t cap = kReserveBytes / sizeof(E);
    constexpr std::size_t min_size = save::saved::min_saved_size<E>();
    if constexpr (min_size > 0) cap = std::min<std::uint64_t>(cap, remaining / min_size);
    return static_cast<std::size_t>(std::min<std::uint64_t>(count, cap));
}

template <typename T>
Result read_value(Deserializer& d, T& v) {
    using namespace saved;
    if constexpr (Proxy<T>) {
        typename T::saved_type inner{};
        ZARNIK_TRY(read_value(d, inner));
        auto assigned = saved::assign_to(v, std::move(inner), d.context());
        if (!assigned) return std::unexpected(Error::custom(std::move(assigned).error()));
        return {};
    } else if constexpr (std::is_same_v<T, bool>) {
        ZARNIK_TRY_ASSIGN(v, d.read_bool());
        return {};
    } else if constexpr (Integer<T> || Wide<T>) {
        ZARNIK_TRY_ASSIGN(v, d.read_int<T>());
        return {};
    } else if constexpr (std::is_same_v<T, float>) {
        ZARNIK_TRY_ASSIGN(const std::uint32_t bits, d.read_int<std::uint32_t>());
        v = std::bit_cast<float>(bits);
        return {};
    } else if constexpr (std::is_same_v<T, double>) {
        ZARNIK_TRY_ASSIGN(const std::uint64_t bits, d.read_int<std::uint64_t>());
        v = std::bit_cast<double>(bits);
        return {};
    } else if constexpr (String<T>) {
        ZARNIK_TRY_ASSIGN(v, d.read_string());
        return {};
    } else if constexpr (Optional<T>) {
        ZARNIK_TRY_ASSIGN(const bool present, d.read_option_tag());
        if (!present) {
            v.reset();
            return {};
        }
        typename T::value_type inner{};
        ZARNIK_TRY(read_value(d, inner));
        v = std::move(inner);
        return {};
    } else if constexpr (Box<T>) {
        auto inner = std::make_unique<typename T::element_type>();
        ZARNIK_TRY(read_value(d, *inner));
        v = std::move(inner);
        return {};
    } else if constexpr (Sequence<T>) {
        using E = typename T::value_type;
        ZARNIK_TRY_ASSIGN(const std::uint64_t count, d.read_len());
        ZARNIK_TRY(check_count<E>(count));
        T out;
        if constexpr (packed_integers<E> && std::is_same_v<T, std::vector<E>>) {
            if (count > d.remaining().size() / sizeof(E)) return std::unexpected(Error::unexpected_end());
            ZARNIK_TRY_ASSIGN(const Bytes bytes, d.take(count * sizeof(E)));
            out.resize(static_cast<std::size_t>(count));
            // An empty vector's data() may be null, and memcpy must never see a null pointer.
            if (!bytes.empty()) std::memcpy(out.data(), bytes.data(), bytes.size());
        } else {
            if constexpr (requires { out.reserve(std::size_t{}); }) out.reserve(reservation<E>(count, d.remaining().size()));
            for (std::uint64_t i = 0; i < count; ++i) {
                E e{};
                ZARNIK_TRY(read_value(d, e));
                if constexpr (is_set<T>::value) out.insert(std::move(e));
                else out.push_back(std::move(e));
            }
        }
        v = std::move(out);
        return {};
    } else if constexpr (Map<T>) {
        using K = typename T::key_type;
        using V = typename T::mapped_type;
        ZARNIK_TRY_ASSIGN(const std::uint64_t count, d.read_len());
        ZARNIK_TRY(check_count<std::pair<K, V>>(count));
        T out;
        if constexpr (!is_ordered_map<T>::value) out.reserve(reservation<std::pair<K, V>>(count, d.remaining().size()));
        for (std::uint64_t i = 0; i < count; ++i) {
            K k{};
            ZARNIK_TRY(read_value(d, k));
            V val{};
            ZARNIK_TRY(read_value(d, val));
            out.insert_or_assign(std::move(k), std::move(val));
        }
        v = std::move(out);
        return {};
    } else if constexpr (Tuple<T>) {
        Result r;
        std::apply([&](auto&... parts) { (void)((r = read_value(d, parts), r.has_value()) && ...); }, v);
        return r;
    } else if constexpr (Named<T>) {
        NamedDepth depth(d);
        if (depth.too_deep()) return std::unexpected(too_deep());
        constexpr auto rec = T::saved_form();
        if constexpr (rec.form == Form::Struct) {
            if (d.previous() && d.previous()->mentions(rec.name)) return read_fields_historical(d, v);
        }
        return read_fields(d, v);
    } else if constexpr (UnitEnum<T>) {
        constexpr auto info = saved_enum_info(static_cast<T*>(nullptr));
        if (d.previous()) ZARNIK_TRY(check_lacking_variant(d, info.name, info.names));
        ZARNIK_TRY_ASSIGN(const std::uint32_t index, d.read_int<std::uint32_t>());
        if (index >= info.values.size()) return std::unexpected(variant_index_error(index, info.values.size()));
        v = info.values[index];
        return {};
    } else if constexpr (OneOf<T>) {
        NamedDepth depth(d);
        if (depth.too_deep()) return std::unexpected(too_deep());
        using Var = variant_of<T>;
        constexpr std::size_t n = std::variant_size_v<Var>;
        constexpr auto names = []<std::size_t... I>(std::index_sequence<I...>) {
            return std::array<std::string_view, n>{std::variant_alternative_t<I, Var>::saved_form().name...};
        }(std::make_index_sequence<n>{});
        if (d.previous()) ZARNIK_TRY(check_lacking_variant(d, T::saved_enum_name(), names));
        ZARNIK_TRY_ASSIGN(const std::uint32_t index, d.read_int<std::uint32_t>());
        if (index >= n) return std::unexpected(variant_index_error(index, n));
        Result r;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (void)((index == I ? (r = read_fields(d, as_variant(v).template emplace<I>()), true) : false) || ...);
        }(std::make_index_sequence<n>{});
        return r;
    } else {
        static_assert(sizeof(T) == 0, "not a saved type");
    }
}

}  // namespace detail

template <typename T>
Result Serializer::write(const T& value) {
    return detail::write_value(*this, value);
}

template <typename T>
Result Deserializer::read(T& out) {
    return detail::read_value(*this, out);
}

// Writes a value; on error no partial bytes are returned.
template <typename T>
std::expected<std::vector<std::uint8_t>, Error> serialize(const T& value, Context context = {}) {
    Serializer s(context);
    ZARNIK_TRY(s.write(value));
    return std::move(s.output);
}

// Reads a value from the front of `input` and returns it with the unread rest.
template <typename T>
std::expected<std::pair<T, Bytes>, Error> deserialize_prefix(Bytes input, Context context = {}) {
    Deserializer d(input, context);
    ZARNIK_TRY_ASSIGN(T value, d.read<T>());
    return std::pair<T, Bytes>(std::move(value), d.remaining());
}

// Reads a value from the front of `input`; whatever follows it is ignored.
template <typename T>
std::expected<T, Error> deserialize(Bytes input, Context context = {}) {
    Deserializer d(input, context);
    return d.read<T>();
}

// Reads bytes of an earlier layout with the current types, recording where
// removed fields lie and where lacking fields belong. Records appended before
// a failure stay in the lists. `context` says how the caller reads that
// layout: set `historical_layout` when its saved types must read the fields
// that layout still kept in place.
template <typename T>
std::expected<std::pair<T, Bytes>, Error> deserialize_previous_with_removals(Bytes input,
                                                                             const PreviousLayout& previous,
                                                                             std::vector<Insertion>& insertions,
                                                                             std::vector<Removal>& removals,
                                                                             Context context = {}) {
    Deserializer d(input, previous, insertions, removals, context);
    ZARNIK_TRY_ASSIGN(T value, d.read<T>());
    return std::pair<T, Bytes>(std::move(value), d.remaining());
}

}  // namespace zarnik::util::save::save_codec
