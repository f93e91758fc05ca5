#pragma once
// Declarations of saved types: the one source of a type's saved field order and
// names, read by the codec's writer and reader (util/save/save_codec.h), the layout
// describer (util/save/save_layout.h) and the state-hash feeding (util/save/saved_hash.h).
//
// A saved struct declares its fields once, inside the struct:
//
//   struct Point {
//       std::int32_t x = 0;
//       std::int32_t y = 0;
//       ZARNIK_SAVED(Point, x, y)                 // struct "Point" {x, y}
//   };
//   struct Meters { std::int32_t raw = 0; ZARNIK_SAVED_NEWTYPE(Meters, raw) };
//   struct Marker { ZARNIK_SAVED_UNIT(Marker) };
//   template <int F> struct Fixed { std::int32_t bits = 0;
//       ZARNIK_SAVED_AS(Fixed, "FixedI32", bits)  // display name differs from the C++ name
//       static constexpr std::string_view saved_key = "FixedI32"; };  // one node for every F
//
// Unit-only enums are declared beside them, at namespace scope:
//
//   enum class Stance { Guard, Hunt, Sleep };
//   ZARNIK_SAVED_ENUM(Stance, Guard, Hunt, Sleep)  // enum "Stance", saved as a u32 index
//
// (inside a class, for an enum declared there: ZARNIK_SAVED_MEMBER_ENUM(Kind, A, B))
//
// Enums with payloads derive from std::variant; each alternative is a saved
// struct whose display name is the variant name and whose form gives the
// variant's kind (UNIT, NEWTYPE, TUPLE or plain struct):
//
//   struct Stop { ZARNIK_SAVED_UNIT(Stop) };
//   struct Move { std::uint64_t cell = 0; ZARNIK_SAVED_NEWTYPE(Move, cell) };
//   struct Attack { std::uint64_t target = 0; bool force = false; ZARNIK_SAVED(Attack, target, force) };
//   struct Order : std::variant<Stop, Move, Attack> {
//       using variant::variant;
//       ZARNIK_SAVED_ONEOF(Order)
//   };
//
// Standard containers need no declaration: bool, integers, u128/i128, float,
// double, std::string, std::optional, std::unique_ptr (as its value),
// std::vector, std::deque, std::set (sequences), std::map and std::unordered_map
// (maps), std::pair, std::tuple and std::array (tuples).
//
// A type with its own in-memory shape saves itself as another type (a proxy):
// it names `using saved_type = U;`, gives `saved_view()` (a const U& or a
// range with size()) and `saved_assign(U&&)`, which may return
// std::expected<void, std::string> to refuse a value with a message. Code that
// must know what the bytes at hand are (a layout of earlier saves, a layout
// description without data) takes a `const saved::Context&` as the last
// parameter of either: `saved_view(const Context&)`, `saved_assign(U&&, const
// Context&)`. The caller of the codec says what the context is; nothing about
// it is kept between calls or per thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "util/int128.h"

namespace zarnik::util::save::saved {

enum class Form { Struct, Newtype, Unit, Tuple };

template <typename C, typename M>
struct Field {
    using type = M;
    std::string_view name;
    M C::* member;
};

template <typename C, typename M>
constexpr Field<C, M> field(std::string_view name, M C::* member) {
    return {name, member};
}

template <Form F, typename... Fs>
struct Record {
    static constexpr Form form = F;
    static constexpr std::size_t count = sizeof...(Fs);
    std::string_view name;
    std::tuple<Fs...> fields;
    std::array<std::string_view, sizeof...(Fs)> names;
};

template <Form F, typename... Fs>
constexpr Record<F, Fs...> record(std::string_view name, Fs... fs) {
    return Record<F, Fs...>{name, std::tuple<Fs...>{fs...}, {fs.name...}};
}

// Calls f(field, index constant) for every field in declaration order; stops at
// the first call that returns false.
template <typename R, typename F>
constexpr bool for_each_field(const R& rec, F&& f) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return (f(std::get<I>(rec.fields), std::integral_constant<std::size_t, I>{}) && ...);
    }(std::make_index_sequence<R::count>{});
}

template <typename E, std::size_t N>
struct EnumInfo {
    std::string_view name;
    std::array<std::string_view, N> names;
    std::array<E, N> values;
};

// ---- kinds ------------------------------------------------------------------

template <typename T> struct is_optional : std::false_type {};
template <typename T> struct is_optional<std::optional<T>> : std::true_type {};
template <typename T> struct is_box : std::false_type {};
template <typename T> struct is_box<std::unique_ptr<T>> : std::true_type {};
template <typename T> struct is_sequence : std::false_type {};
template <typename T, typename A> struct is_sequence<std::vector<T, A>> : std::true_type {};
template <typename T, typename A> struct is_sequence<std::deque<T, A>> : std::true_type {};
template <typename T, typename C, typename A> struct is_sequence<std::set<T, C, A>> : std::true_type {};
template <typename T> struct is_map : std::false_type {};
template <typename K, typename V, typename C, typename A> struct is_map<std::map<K, V, C, A>> : std::true_type {};
template <typename K, typename V, typename H, typename E, typename A>
struct is_map<std::unordered_map<K, V, H, E, A>> : std::true_type {};
template <typename T> struct is_tuple : std::false_type {};
template <typename A, typename B> struct is_tuple<std::pair<A, B>> : std::true_type {};
template <typename... A> struct is_tuple<std::tuple<A...>> : std::true_type {};
template <typename T, std::size_t N> struct is_tuple<std::array<T, N>> : std::true_type {};
template <typename T> struct is_set : std::false_type {};
template <typename T, typename C, typename A> struct is_set<std::set<T, C, A>> : std::true_type {};
template <typename T> struct is_ordered_map : std::false_type {};
template <typename K, typename V, typename C, typename A> struct is_ordered_map<std::map<K, V, C, A>> : std::true_type {};

template <typename T>
concept Integer = std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) <= 8;
template <typename T>
concept Wide = std::is_same_v<T, u128> || std::is_same_v<T, i128>;
template <typename T>
concept Scalar = std::is_same_v<T, bool> || Integer<T> || Wide<T> || std::is_same_v<T, float> ||
                 std::is_same_v<T, double>;
template <typename T>
concept String = std::is_same_v<T, std::string>;
template <typename T>
concept Optional = is_optional<T>::value;
template <typename T>
concept Box = is_box<T>::value;
template <typename T>
concept Sequence = is_sequence<T>::value;
template <typename T>
concept Map = is_map<T>::value;
template <typename T>
concept Tuple = is_tuple<T>::value;
template <typename T>
concept Named = requires { T::saved_form(); };
template <typename T>
concept UnitEnum = std::is_enum_v<T> && requires(T* p) { saved_enum_info(p); };

template <typename... A>
std::variant<A...>& as_variant(std::variant<A...>& v) { return v; }
template <typename... A>
const std::variant<A...>& as_variant(const std::variant<A...>& v) { return v; }
template <typename T>
concept OneOf = requires(T& t) {
    T::saved_enum_name();
    save::saved::as_variant(t);
};
template <typename T>
concept Proxy = requires { typename T::saved_type; };

// What the bytes at hand are, as the caller of the codec, the describer or the
// JSON form declares it for one call.
struct Context {
    // The bytes are of an earlier layout the caller reads in its historical
    // form (the caller decides which layouts those are).
    bool historical_layout = false;
    // The types run without data to describe their layout: reading code
    // accepts the placeholders it is handed.
    bool describing = false;
};

// A proxy's saved form, with the context when it asks for one.
template <Proxy T>
decltype(auto) view_of(const T& v, const Context& context) {
    if constexpr (requires { v.saved_view(context); }) return v.saved_view(context);
    else return v.saved_view();
}

// Hands a proxy the value read for it, with the context when it asks for one;
// its refusal, if any, as a message.
template <Proxy T>
std::expected<void, std::string> assign_to(T& v, typename T::saved_type&& inner, const Context& context) {
    auto call = [&]() -> decltype(auto) {
        if constexpr (requires { v.saved_assign(std::move(inner), context); }) return v.saved_assign(std::move(inner), context);
        else return v.saved_assign(std::move(inner));
    };
    if constexpr (std::is_void_v<decltype(call())>) {
        call();
        return {};
    } else {
        auto r = call();
        if (!r) return std::unexpected(std::string(r.error()));
        return {};
    }
}

template <typename T>
using variant_of = std::remove_cvref_t<decltype(as_variant(std::declval<T&>()))>;

// The primitive name of a scalar in layout descriptions.
template <Scalar T>
constexpr std::string_view primitive_name() {
    if constexpr (std::is_same_v<T, bool>) return "bool";
    else if constexpr (std::is_same_v<T, float>) return "f32";
    else if constexpr (std::is_same_v<T, double>) return "f64";
    else if constexpr (std::is_same_v<T, u128>) return "u128";
    else if constexpr (std::is_same_v<T, i128>) return "i128";
    else if constexpr (std::is_signed_v<T>) {
        constexpr std::string_view names[] = {"i8", "i16", "", "i32", "", "", "", "i64"};
        return names[sizeof(T) - 1];
    } else {
        constexpr std::string_view names[] = {"u8", "u16", "", "u32", "", "", "", "u64"};
        return names[sizeof(T) - 1];
    }
}

// Identity of a named type in a layout description: unique per C++ type, type
// arguments included, unless the type shares one key on purpose (saved_key).
template <typename T>
std::string_view type_key() {
    if constexpr (requires { T::saved_key; }) return T::saved_key;
    else return typeid(T).name();
}

template <typename T>
constexpr std::string_view display_name() {
    if constexpr (Named<T>) return T::saved_form().name;
    else if constexpr (UnitEnum<T>) return saved_enum_info(static_cast<T*>(nullptr)).name;
    else return T::saved_enum_name();
}

// The fewest bytes any saved form of T takes. Zero for unit structs, empty
// tuples and records of them: a count of such elements is not bounded by the
// input, so readers cap it separately.
template <typename T>
constexpr std::size_t min_saved_size() {
    if constexpr (Proxy<T>) return min_saved_size<typename T::saved_type>();
    else if constexpr (Scalar<T>) return sizeof(T);
    else if constexpr (String<T> || Sequence<T> || Map<T>) return 8;
    else if constexpr (Optional<T>) return 1;
    else if constexpr (Box<T>) return min_saved_size<typename T::element_type>();
    else if constexpr (Tuple<T>) {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return (std::size_t{0} + ... + min_saved_size<std::tuple_element_t<I, T>>());
        }(std::make_index_sequence<std::tuple_size_v<T>>{});
    } else if constexpr (Named<T>) {
        std::size_t total = 0;
        for_each_field(T::saved_form(), [&](const auto& f, auto) {
            total += min_saved_size<typename std::remove_cvref_t<decltype(f)>::type>();
            return true;
        });
        return total;
    } else if constexpr (UnitEnum<T> || OneOf<T>) return 4;
    else static_assert(sizeof(T) == 0, "not a saved type");
}

}  // namespace zarnik::util::save::saved

// ---- declaration macros -------------------------------------------------------
#define ZARNIK_PP_NARGS(...) ZARNIK_PP_NARGS_(__VA_ARGS__, 48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1)
#define ZARNIK_PP_NARGS_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32, _33, _34, _35, _36, _37, _38, _39, _40, _41, _42, _43, _44, _45, _46, _47, _48, N, ...) N
#define ZARNIK_PP_CAT(a, b) ZARNIK_PP_CAT_(a, b)
#define ZARNIK_PP_CAT_(a, b) a##b
#define ZARNIK_PP_FOR_EACH(m, c, ...) ZARNIK_PP_CAT(ZARNIK_PP_FE_, ZARNIK_PP_NARGS(__VA_ARGS__))(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_1(m, c, x) m(c, x)
#define ZARNIK_PP_FE_2(m, c, x, ...) m(c, x), ZARNIK_PP_FE_1(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_3(m, c, x, ...) m(c, x), ZARNIK_PP_FE_2(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_4(m, c, x, ...) m(c, x), ZARNIK_PP_FE_3(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_5(m, c, x, ...) m(c, x), ZARNIK_PP_FE_4(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_6(m, c, x, ...) m(c, x), ZARNIK_PP_FE_5(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_7(m, c, x, ...) m(c, x), ZARNIK_PP_FE_6(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_8(m, c, x, ...) m(c, x), ZARNIK_PP_FE_7(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_9(m, c, x, ...) m(c, x), ZARNIK_PP_FE_8(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_10(m, c, x, ...) m(c, x), ZARNIK_PP_FE_9(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_11(m, c, x, ...) m(c, x), ZARNIK_PP_FE_10(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_12(m, c, x, ...) m(c, x), ZARNIK_PP_FE_11(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_13(m, c, x, ...) m(c, x), ZARNIK_PP_FE_12(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_14(m, c, x, ...) m(c, x), ZARNIK_PP_FE_13(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_15(m, c, x, ...) m(c, x), ZARNIK_PP_FE_14(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_16(m, c, x, ...) m(c, x), ZARNIK_PP_FE_15(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_17(m, c, x, ...) m(c, x), ZARNIK_PP_FE_16(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_18(m, c, x, ...) m(c, x), ZARNIK_PP_FE_17(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_19(m, c, x, ...) m(c, x), ZARNIK_PP_FE_18(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_20(m, c, x, ...) m(c, x), ZARNIK_PP_FE_19(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_21(m, c, x, ...) m(c, x), ZARNIK_PP_FE_20(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_22(m, c, x, ...) m(c, x), ZARNIK_PP_FE_21(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_23(m, c, x, ...) m(c, x), ZARNIK_PP_FE_22(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_24(m, c, x, ...) m(c, x), ZARNIK_PP_FE_23(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_25(m, c, x, ...) m(c, x), ZARNIK_PP_FE_24(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_26(m, c, x, ...) m(c, x), ZARNIK_PP_FE_25(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_27(m, c, x, ...) m(c, x), ZARNIK_PP_FE_26(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_28(m, c, x, ...) m(c, x), ZARNIK_PP_FE_27(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_29(m, c, x, ...) m(c, x), ZARNIK_PP_FE_28(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_30(m, c, x, ...) m(c, x), ZARNIK_PP_FE_29(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_31(m, c, x, ...) m(c, x), ZARNIK_PP_FE_30(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_32(m, c, x, ...) m(c, x), ZARNIK_PP_FE_31(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_33(m, c, x, ...) m(c, x), ZARNIK_PP_FE_32(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_34(m, c, x, ...) m(c, x), ZARNIK_PP_FE_33(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_35(m, c, x, ...) m(c, x), ZARNIK_PP_FE_34(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_36(m, c, x, ...) m(c, x), ZARNIK_PP_FE_35(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_37(m, c, x, ...) m(c, x), ZARNIK_PP_FE_36(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_38(m, c, x, ...) m(c, x), ZARNIK_PP_FE_37(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_39(m, c, x, ...) m(c, x), ZARNIK_PP_FE_38(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_40(m, c, x, ...) m(c, x), ZARNIK_PP_FE_39(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_41(m, c, x, ...) m(c, x), ZARNIK_PP_FE_40(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_42(m, c, x, ...) m(c, x), ZARNIK_PP_FE_41(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_43(m, c, x, ...) m(c, x), ZARNIK_PP_FE_42(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_44(m, c, x, ...) m(c, x), ZARNIK_PP_FE_43(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_45(m, c, x, ...) m(c, x), ZARNIK_PP_FE_44(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_46(m, c, x, ...) m(c, x), ZARNIK_PP_FE_45(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_47(m, c, x, ...) m(c, x), ZARNIK_PP_FE_46(m, c, __VA_ARGS__)
#define ZARNIK_PP_FE_48(m, c, x, ...) m(c, x), ZARNIK_PP_FE_47(m, c, __VA_ARGS__)

#define ZARNIK_SAVED_FIELD_(Type, name) ::zarnik::util::save::saved::field(#name, &Type::name)

#define ZARNIK_SAVED_FORM_(form, Type, display, ...)                                          \
    static constexpr auto saved_form() {                                                     \
        return ::zarnik::util::save::saved::record<::zarnik::util::save::saved::Form::form>(             \
            display __VA_OPT__(, ZARNIK_PP_FOR_EACH(ZARNIK_SAVED_FIELD_, Type, __VA_ARGS__))); \
    }

// A struct saved field by field, displayed under its C++ name.
#define ZARNIK_SAVED(Type, ...) ZARNIK_SAVED_FORM_(Struct, Type, #Type __VA_OPT__(, ) __VA_ARGS__)
// The same under another display name (templates, or a name fixed by old saves).
#define ZARNIK_SAVED_AS(Type, display, ...) ZARNIK_SAVED_FORM_(Struct, Type, display __VA_OPT__(, ) __VA_ARGS__)
// A struct of one unnamed field: saved as that field alone.
#define ZARNIK_SAVED_NEWTYPE(Type, field) ZARNIK_SAVED_FORM_(Newtype, Type, #Type, field)
// A struct without fields: saves nothing.
#define ZARNIK_SAVED_UNIT(Type) ZARNIK_SAVED_FORM_(Unit, Type, #Type)
// A tuple variant: its fields are positional.
#define ZARNIK_SAVED_TUPLE(Type, ...) ZARNIK_SAVED_FORM_(Tuple, Type, #Type, __VA_ARGS__)

#define ZARNIK_SAVED_ENUMERATOR_NAME_(Type, e) #e
#define ZARNIK_SAVED_ENUMERATOR_VALUE_(Type, e) Type::e
// A unit-only enum, saved as the index of its enumerator in this list.
#define ZARNIK_SAVED_ENUM(Type, ...)                                                            \
    [[maybe_unused]] constexpr auto saved_enum_info(Type*) {                                    \
        return ::zarnik::util::save::saved::EnumInfo<Type, ZARNIK_PP_NARGS(__VA_ARGS__)>{             \
            #Type, {ZARNIK_PP_FOR_EACH(ZARNIK_SAVED_ENUMERATOR_NAME_, Type, __VA_ARGS__)},       \
            {ZARNIK_PP_FOR_EACH(ZARNIK_SAVED_ENUMERATOR_VALUE_, Type, __VA_ARGS__)}};            \
    }

// The same for an enum declared inside a class, placed in that class.
#define ZARNIK_SAVED_MEMBER_ENUM(Type, ...)                                                     \
    friend constexpr auto saved_enum_info(Type*) {                                              \
        return ::zarnik::util::save::saved::EnumInfo<Type, ZARNIK_PP_NARGS(__VA_ARGS__)>{             \
            #Type, {ZARNIK_PP_FOR_EACH(ZARNIK_SAVED_ENUMERATOR_NAME_, Type, __VA_ARGS__)},       \
            {ZARNIK_PP_FOR_EACH(ZARNIK_SAVED_ENUMERATOR_VALUE_, Type, __VA_ARGS__)}};            \
    }

// An enum with payloads, derived from std::variant of saved structs.
#define ZARNIK_SAVED_ONEOF(Type) \
    static constexpr std::string_view saved_enum_name() { return #Type; }
#define ZARNIK_SAVED_ONEOF_AS(display) \
    static constexpr std::string_view saved_enum_name() { return display; }
