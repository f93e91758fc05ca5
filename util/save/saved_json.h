#pragma once
// The JSON form of saved types, from the same declarations as their saved
// bytes (util/save/saved.h): structs are objects with their field names in order,
// newtype structs their inner value, unit structs null, tuples and arrays
// arrays, optionals null or the value, maps objects (string keys as they are,
// integer keys in decimal), unit enum values their variant name, and variants
// with a payload an object {"Variant": payload}. Proxies (Sparse, Synced,
// ChunkedVec) take their saved value's form, so an absent sparse entry is the
// default's object, never null. Non-finite floats are written as null.
//
//   auto j = save::saved_json::to_json(unit);           // expected<nlohmann::ordered_json, saved_json::Error>
//   auto u = save::saved_json::from_json<Unit>(*j);     // expected<Unit, saved_json::Error>

#include <charconv>
#include <cmath>
#include <expected>
#include <limits>
#include <map>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "util/save/saved.h"
#include "util/error.h"

namespace zarnik::util::save::saved_json {

using Json = nlohmann::ordered_json;
// A value that has no JSON form or JSON that is not a saved value's form:
// what is wrong and the path to it from the root (type names, field names,
// keys, indices), shown as "Thing > tasks > 0 > message".
class Error {
public:
    explicit Error(std::string message) : message_(std::move(message)) {}

    // The error with one more segment in front of its path.
    Error within(std::string_view segment) && {
        path_.insert(path_.begin(), std::string(segment));
        return std::move(*this);
    }

    const std::vector<std::string>& path() const { return path_; }
    const std::string& message() const { return message_; }
    std::string display() const {
        std::string out;
        for (const auto& segment : path_) out += segment + " > ";
        return out + message_;
    }
    bool operator==(const Error&) const = default;

private:
    std::vector<std::string> path_;
    std::string message_;
};

template <typename T>
std::expected<Json, Error> to_json(const T& value);
template <typename T>
std::expected<void, Error> read_json(const Json& j, T& out);

namespace detail {

inline Error at(std::string_view segment, Error inner) { return std::move(inner).within(segment); }
inline std::unexpected<Error> fail(std::string message) { return std::unexpected(Error(std::move(message))); }

template <typename K>
std::expected<std::string, Error> key_text(const K& k) {
    if constexpr (save::saved::String<K>) return k;
    else if constexpr (save::saved::Integer<K>) return std::to_string(k);
    else return std::unexpected(Error("a map key must be a string or an integer"));
}

template <typename K>
std::expected<K, Error> key_value(const std::string& text) {
    if constexpr (save::saved::String<K>) {
        return text;
    } else if constexpr (save::saved::Integer<K>) {
        K v{};
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec != std::errc() || end != text.data() + text.size())
            return detail::fail(fmt::format("invalid map key \"{}\"", text));
        return v;
    } else {
        return std::unexpected(Error("a map key must be a string or an integer"));
    }
}

template <typename R, typename V>
std::expected<Json, Error> record_to_json(const R& rec, const V& v) {
    using save::saved::Form;
    if constexpr (R::form == Form::Unit) {
        return Json(nullptr);
    } else {
        Json out = R::form == Form::Struct ? Json::object() : Json::array();
        std::expected<Json, Error> failed = Json();
        save::saved::for_each_field(rec, [&](const auto& f, auto) {
            auto inner = to_json(v.*(f.member));
            if (!inner) {
                failed = std::unexpected(at(f.name, inner.error()));
                return false;
            }
            if constexpr (R::form == Form::Struct) out[std::string(f.name)] = std::move(*inner);
            else out.push_back(std::move(*inner));
            return true;
        });
        if (!failed) return failed;
        if constexpr (R::form == Form::Newtype) return out.at(0);
        return out;
    }
}

template <typename R, typename V>
std::expected<void, Error> record_from_json(const R& rec, const Json& j, V& v) {
    using save::saved::Form;
    if constexpr (R::form == Form::Unit) {
        return {};
    } else if constexpr (R::form == Form::Newtype) {
        std::expected<void, Error> r;
        save::saved::for_each_field(rec, [&](const auto& f, auto) {
            r = read_json(j, v.*(f.member));
            return r.has_value();
        });
        return r;
    } else {
        if (R::form == Form::Struct && !j.is_object()) return std::unexpected(Error("expected an object"));
        if (R::form == Form::Tuple && (!j.is_array() || j.size() != R::count))
            return detail::fail(fmt::format("expected an array of {} elements", R::count));
        std::expected<void, Error> r;
        save::saved::for_each_field(rec, [&](const auto& f, auto index) {
            if constexpr (R::form == Form::Struct) {
                const auto it = j.find(std::string(f.name));
                if (it == j.end()) {
                    r = detail::fail(fmt::format("missing field \"{}\"", f.name));
                    return false;
                }
                r = read_json(*it, v.*(f.member));
            } else {
                r = read_json(j.at(index), v.*(f.member));
            }
            if (!r) r = std::unexpected(at(f.name, r.error()));
            return r.has_value();
        });
        return r;
    }
}

}  // namespace detail

template <typename T>
std::expected<Json, Error> to_json(const T& v) {
    using namespace saved;
    if constexpr (Proxy<T>) {
        const auto& view = saved::view_of(v, saved::Context{});
        using View = std::remove_cvref_t<decltype(view)>;
        if constexpr (std::is_same_v<View, typename T::saved_type>) {
            return to_json(view);
        } else {
            Json out = Json::array();
            for (const auto& e : view) {
                auto inner = to_json(e);
                if (!inner) return inner;
                out.push_back(std::move(*inner));
            }
            return out;
        }
    } else if constexpr (std::is_same_v<T, bool> || Integer<T>) {
        return Json(v);
    } else if constexpr (Wide<T>) {
        if constexpr (std::is_same_v<T, u128>) {
            if (v > UINT64_MAX) return std::unexpected(Error("a u128 beyond 64 bits has no JSON number"));
            return Json(static_cast<std::uint64_t>(v));
        } else {
            if (v > INT64_MAX || v < INT64_MIN) return std::unexpected(Error("an i128 beyond 64 bits has no JSON number"));
            return Json(static_cast<std::int64_t>(v));
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(v)) return Json(nullptr);
        return Json(v);
    } else if constexpr (String<T>) {
        return Json(v);
    } else if constexpr (Optional<T>) {
        if (!v) return Json(nullptr);
        return to_json(*v);
    } else if constexpr (Box<T>) {
        return to_json(*v);
    } else if constexpr (Sequence<T> || Tuple<T>) {
        Json out = Json::array();
        std::expected<void, Error> r;
        auto add = [&](const auto& e) {
            if (!r) return;
            auto inner = to_json(e);
            if (!inner) r = std::unexpected(inner.error());
            else out.push_back(std::move(*inner));
        };
        if constexpr (Sequence<T>) {
            for (const auto& e : v) add(static_cast<const typename T::value_type&>(e));
        } else {
            std::apply([&](const auto&... parts) { (add(parts), ...); }, v);
        }
        if (!r) return std::unexpected(r.error());
        return out;
    } else if constexpr (Map<T>) {
        // Keys in ascending order of their text, whatever the container's order.
        std::map<std::string, Json> sorted;
        for (const auto& [k, val] : v) {
            ZARNIK_TRY_ASSIGN(auto key, detail::key_text(k));
            auto inner = to_json(val);
            if (!inner) return std::unexpected(detail::at(key, inner.error()));
            sorted[key] = std::move(*inner);
        }
        Json out = Json::object();
        for (auto& [k, val] : sorted) out[k] = std::move(val);
        return out;
    } else if constexpr (Named<T>) {
        auto r = detail::record_to_json(T::saved_form(), v);
        if (!r) return std::unexpected(detail::at(T::saved_form().name, r.error()));
        return r;
    } else if constexpr (UnitEnum<T>) {
        constexpr auto info = saved_enum_info(static_cast<T*>(nullptr));
        for (std::size_t i = 0; i < info.values.size(); ++i)
            if (info.values[i] == v) return Json(std::string(info.names[i]));
        return detail::fail(fmt::format("{} holds an undeclared value", info.name));
    } else if constexpr (OneOf<T>) {
        return std::visit(
            [&](const auto& alt) -> std::expected<Json, Error> {
                constexpr auto rec = std::remove_cvref_t<decltype(alt)>::saved_form();
                if constexpr (rec.form == Form::Unit) return Json(std::string(rec.name));
                auto payload = detail::record_to_json(rec, alt);
                if (!payload) return std::unexpected(detail::at(rec.name, payload.error()));
                Json out = Json::object();
                out[std::string(rec.name)] = std::move(*payload);
                return out;
            },
            as_variant(v));
    } else {
        static_assert(sizeof(T) == 0, "not a saved type");
    }
}

template <typename T>
std::expected<void, Error> read_json(const Json& j, T& out) {
    using namespace saved;
    if constexpr (Proxy<T>) {
        typename T::saved_type inner{};
        ZARNIK_TRY(read_json(j, inner));
        auto assigned = saved::assign_to(out, std::move(inner), saved::Context{});
        if (!assigned) return std::unexpected(Error(std::move(assigned).error()));
        return {};
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return std::unexpected(Error("expected a boolean"));
        out = j.get<bool>();
        return {};
    } else if constexpr (Integer<T> || Wide<T>) {
        if (!j.is_number_integer()) return std::unexpected(Error("expected an integer"));
        if (j.is_number_unsigned()) {
            const auto u = j.get<std::uint64_t>();
            if constexpr (Integer<T>) {
                if (!std::in_range<T>(u)) return detail::fail(fmt::format("integer {} out of range", u));
            }
            out = static_cast<T>(u);
        } else {
            const auto s = j.get<std::int64_t>();
            if constexpr (Integer<T>) {
                if (!std::in_range<T>(s)) return detail::fail(fmt::format("integer {} out of range", s));
            } else if constexpr (std::is_same_v<T, u128>) {
                if (s < 0) return detail::fail(fmt::format("integer {} out of range", s));
            }
            out = static_cast<T>(s);
        }
        return {};
    } else if constexpr (std::is_floating_point_v<T>) {
        if (j.is_null()) {
            out = std::numeric_limits<T>::quiet_NaN();
            return {};
        }
        if (!j.is_number()) return std::unexpected(Error("expected a number"));
        out = j.get<T>();
        return {};
    } else if constexpr (String<T>) {
        if (!j.is_string()) return std::unexpected(Error("expected a string"));
        out = j.get<std::string>();
        return {};
    } else if constexpr (Optional<T>) {
        if (j.is_null()) {
            out.reset();
            return {};
        }
        typename T::value_type inner{};
        ZARNIK_TRY(read_json(j, inner));
        out = std::move(inner);
        return {};
    } else if constexpr (Box<T>) {
        auto inner = std::make_unique<typename T::element_type>();
        ZARNIK_TRY(read_json(j, *inner));
        out = std::move(inner);
        return {};
    } else if constexpr (Sequence<T>) {
        if (!j.is_array()) return std::unexpected(Error("expected an array"));
        T result;
        for (std::size_t i = 0; i < j.size(); ++i) {
            typename T::value_type e{};
            if (auto r = read_json(j[i], e); !r) return std::unexpected(detail::at(std::to_string(i), r.error()));
            if constexpr (is_set<T>::value) result.insert(std::move(e));
            else result.push_back(std::move(e));
        }
        out = std::move(result);
        return {};
    } else if constexpr (Tuple<T>) {
        constexpr std::size_t n = std::tuple_size_v<T>;
        if (!j.is_array() || j.size() != n) return detail::fail(fmt::format("expected an array of {} elements", n));
        std::expected<void, Error> r;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (void)((r = read_json(j[I], std::get<I>(out)),
                    r ? true : (r = std::unexpected(detail::at(std::to_string(I), r.error())), false)) &&
                   ...);
        }(std::make_index_sequence<n>{});
        return r;
    } else if constexpr (Map<T>) {
        if (!j.is_object()) return std::unexpected(Error("expected an object"));
        T result;
        for (const auto& [text, val] : j.items()) {
            ZARNIK_TRY_ASSIGN(auto key, detail::key_value<typename T::key_type>(text));
            typename T::mapped_type v{};
            if (auto r = read_json(val, v); !r) return std::unexpected(detail::at(text, r.error()));
            result.insert_or_assign(std::move(key), std::move(v));
        }
        out = std::move(result);
        return {};
    } else if constexpr (Named<T>) {
        auto r = detail::record_from_json(T::saved_form(), j, out);
        if (!r) return std::unexpected(detail::at(T::saved_form().name, r.error()));
        return r;
    } else if constexpr (UnitEnum<T>) {
        constexpr auto info = saved_enum_info(static_cast<T*>(nullptr));
        if (j.is_string()) {
            const auto name = j.get<std::string>();
            for (std::size_t i = 0; i < info.names.size(); ++i) {
                if (info.names[i] == name) {
                    out = info.values[i];
                    return {};
                }
            }
        }
        return detail::fail(fmt::format("{}: expected one of its variant names", info.name));
    } else if constexpr (OneOf<T>) {
        using Var = variant_of<T>;
        constexpr std::size_t n = std::variant_size_v<Var>;
        std::string name;
        const Json* payload = nullptr;
        if (j.is_string()) {
            name = j.get<std::string>();
        } else if (j.is_object() && j.size() == 1) {
            name = j.begin().key();
            payload = &j.begin().value();
        } else {
            return detail::fail(fmt::format("{}: expected a variant name or an object of one variant",
                                               T::saved_enum_name()));
        }
        std::expected<void, Error> r = detail::fail(fmt::format("{}: unknown variant \"{}\"", T::saved_enum_name(), name));
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (void)(([&] {
                 using Alt = std::variant_alternative_t<I, Var>;
                 constexpr auto rec = Alt::saved_form();
                 if (rec.name != name) return false;
                 auto& alt = as_variant(out).template emplace<I>();
                 if constexpr (rec.form == Form::Unit) {
                     r = {};
                 } else if (payload == nullptr) {
                     r = detail::fail(fmt::format("{}: variant {} needs a payload", T::saved_enum_name(), name));
                 } else {
                     r = detail::record_from_json(rec, *payload, alt);
                     if (!r) r = std::unexpected(detail::at(name, r.error()));
                 }
                 return true;
             }()) ||
                   ...);
        }(std::make_index_sequence<n>{});
        return r;
    } else {
        static_assert(sizeof(T) == 0, "not a saved type");
    }
}

template <typename T>
std::expected<T, Error> from_json(const Json& j) {
    T value{};
    ZARNIK_TRY(read_json(j, value));
    return value;
}

}  // namespace zarnik::util::save::saved_json
