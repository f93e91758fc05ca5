#pragma once
// The classic sine, cosine and arcsine tables and the lookups over them.
//
// The classic engine never computed a sine: it read one of these tables, and
// its index arithmetic (halved steps, odd-step rounding, wrap points,
// truncating conversions) decides which entry an angle reads. Projectiles,
// rockets, jumpjets, particles, voxel poses and the map generator all depend
// on reading the same entry, so the lookups below are exact.
//
// Both tables are process-wide, built once on first use (concurrent first
// users wait) and read without locks afterwards.

#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>

#include "util/classic/x87.h"
#include "util/classic/x87_masked.h"

namespace zarnik::util::classic {

// X87Value or a value type of its parts as plain fields (the map generator
// has its own truncating type of that layout); the table lookups work on any
// of them.
template <typename V>
concept X87Layout = std::same_as<V, X87Value> || (std::default_initializable<V> && requires(V v) {
    v.mantissa = std::uint64_t{};
    v.exponent = std::int32_t{};
    v.sign = bool{};
});

// An f32 table entry as an exact X87Value; a non-finite f32 gives +0.
X87Value table_value(float entry);

// The sine over one turn at 8192 entries per turn, plus a quarter turn and one
// more entry so that a cosine is the sine read 2048 entries further on.
class TrigTable {
public:
    static constexpr std::size_t kEntries = 10241;

    // The shared table.
    static const TrigTable& embedded();

    // Sine and cosine of a step (16384 steps per turn): the step is halved
    // toward zero, and an odd step reads the next entry unless it sits on the
    // last position.
    float sin(std::int32_t step) const noexcept { return entry(sin_index(step)); }
    float cos(std::int32_t step) const noexcept { return entry(cos_index(step)); }

    static std::size_t sin_index(std::int32_t step) noexcept { return index(step, 0, 8191); }
    static std::size_t cos_index(std::int32_t step) noexcept { return index(step, 2048, 10239); }

    // Sine and cosine of an angle in radians, scaled to a step by 8192/pi
    // as an f32 (2607.594482421875) with the classic truncating conversion.
    template <X87Layout V>
    V sin_from_table(const V& angle) const {
        return from_x87<V>(table_value(sin(step_of(to_x87(angle)))));
    }
    template <X87Layout V>
    V cos_from_table(const V& angle) const {
        return from_x87<V>(table_value(cos(step_of(to_x87(angle)))));
    }

    float entry(std::size_t i) const noexcept { return std::bit_cast<float>(bits_[i]); }
    const std::array<std::uint32_t, kEntries>& bits() const noexcept { return bits_; }

private:
    TrigTable();

    static std::size_t index(std::int32_t step, std::uint32_t offset, std::uint32_t last) noexcept {
        const std::int32_t half = step / 2;  // toward zero: -1 gives 0, -3 gives -1
        // Euclidean remainder by 8192 is the low 13 bits in two's complement.
        std::uint32_t base = (static_cast<std::uint32_t>(half) & 8191u) + offset;
        if ((static_cast<std::uint32_t>(step) & 1u) != 0 && base < last) ++base;
        return base;
    }
    static std::int32_t step_of(const X87Value& angle);

    template <X87Layout V>
    static X87Value to_x87(const V& v) {
        if constexpr (std::same_as<V, X87Value>)
            return v;
        else
            return X87Value{v.mantissa, v.exponent, v.sign};
    }
    template <X87Layout V>
    static V from_x87(const X87Value& x) {
        if constexpr (std::same_as<V, X87Value>) {
            return x;
        } else {
            V v{};
            v.mantissa = x.mantissa();
            v.exponent = x.exponent();
            v.sign = x.sign();
            return v;
        }
    }

    std::array<std::uint32_t, kEntries> bits_;
};

// The arcsine sampled at 4097 equidistant points of [-1, 1].
class AcosTable {
public:
    static constexpr std::size_t kEntries = 4097;

    // The table index a lookup read and the angle it gives.
    struct Lookup {
        std::int64_t index;
        X87Value angle;
    };

    // The shared table, built from the host's double arcsine on first use.
    static const AcosTable& retail();

    // x in [-1, 1] (up to just below 1 + 1/2048); an argument whose index
    // falls outside the table is a broken invariant.
    Lookup asin_lookup(const X87Value& x) const;
    // pi/2 minus the arcsine.
    Lookup acos_lookup(const X87Value& x) const;
    // What the classic engine gave for the arccosine of a NaN: the table's
    // arccosine of -1.
    X87Value acos_lookup_nan() const;

    float entry(std::size_t i) const noexcept { return std::bit_cast<float>(bits_[i]); }
    const std::array<std::uint32_t, kEntries>& bits() const noexcept { return bits_; }

private:
    AcosTable();
    std::array<std::uint32_t, kEntries> bits_;
};

}  // namespace zarnik::util::classic
