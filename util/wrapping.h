#pragma once
// Two's-complement arithmetic of the classic engine: sums, differences and
// products that wrap at the width of their type instead of overflowing, and
// narrowing conversions that clamp to the target's range. Every counter of
// the simulation that may run past its range (timers, stage steps, native
// ids, damage sums) goes through these, so no step has undefined behaviour.

#include <concepts>
#include <limits>
#include <type_traits>
#include <utility>

namespace zarnik::util {

// a + b, wrapping at the width of T.
template <std::integral T>
[[nodiscard]] constexpr T wrapping_add(T a, T b) noexcept {
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(static_cast<U>(a) + static_cast<U>(b)));
}

// a - b, wrapping at the width of T.
template <std::integral T>
[[nodiscard]] constexpr T wrapping_sub(T a, T b) noexcept {
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(static_cast<U>(a) - static_cast<U>(b)));
}

// a * b, wrapping at the width of T. The unsigned product is taken in at
// least `unsigned int`, so narrow types do not promote into signed overflow.
template <std::integral T>
[[nodiscard]] constexpr T wrapping_mul(T a, T b) noexcept {
    using U = std::make_unsigned_t<T>;
    using W = std::common_type_t<U, unsigned int>;
    return static_cast<T>(static_cast<U>(static_cast<W>(static_cast<U>(a)) *
                                         static_cast<W>(static_cast<U>(b))));
}

// -a, wrapping at the width of T (the most negative value stays itself).
template <std::integral T>
[[nodiscard]] constexpr T wrapping_neg(T a) noexcept {
    return wrapping_sub<T>(T{0}, a);
}

// `value` converted to To, clamped to To's range.
template <std::integral To, std::integral From>
[[nodiscard]] constexpr To saturating_cast(From value) noexcept {
    if (std::cmp_less(value, std::numeric_limits<To>::min())) return std::numeric_limits<To>::min();
    if (std::cmp_greater(value, std::numeric_limits<To>::max())) return std::numeric_limits<To>::max();
    return static_cast<To>(value);
}

}  // namespace zarnik::util
