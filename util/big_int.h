#pragma once
// Arbitrary-precision integers with value semantics, over GMP.
//
// Used where exact integer arithmetic of any size is needed: the exact decimal
// comparison of the classic float chop, and the RSA unwrap of enciphered
// archive indexes. Values are signed; the byte conversions take and give the
// magnitude of non-negative values only.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gmp.h>

namespace zarnik::util {

class BigInt {
public:
    BigInt();                       // zero
    explicit BigInt(std::uint64_t value);
    BigInt(const BigInt& other);
    BigInt(BigInt&& other) noexcept;
    BigInt& operator=(const BigInt& other);
    BigInt& operator=(BigInt&& other) noexcept;
    ~BigInt();

    static BigInt from_u64(std::uint64_t value) { return BigInt(value); }
    static BigInt from_i64(std::int64_t value);
    // Decimal digits with an optional leading '-'; nothing else (no blanks,
    // no '+', no empty text). None for anything that is not such a number.
    static std::optional<BigInt> from_decimal(std::string_view text);
    // Unsigned magnitudes; leading zero bytes are allowed, empty gives zero.
    static BigInt from_be_bytes(std::span<const std::uint8_t> bytes);
    static BigInt from_le_bytes(std::span<const std::uint8_t> bytes);
    // 2^exponent.
    static BigInt pow2(std::uint64_t exponent);
    // 10^exponent (any power of a small base: base^exponent).
    static BigInt pow(std::uint64_t base, std::uint64_t exponent);

    // The value when it lies in 0..2^64-1.
    std::optional<std::uint64_t> to_u64() const;
    std::string to_decimal() const;
    // The magnitude as bytes, most significant first, without leading zeros
    // (zero gives no bytes), then left-padded with zeros to at least min_len.
    // The value must not be negative.
    std::vector<std::uint8_t> to_be_bytes(std::size_t min_len = 0) const;
    // The same, least significant first, right-padded to at least min_len.
    std::vector<std::uint8_t> to_le_bytes(std::size_t min_len = 0) const;

    // Number of bits of the magnitude: 0 for zero, else floor(log2 |v|) + 1.
    std::size_t bit_length() const;
    // -1, 0 or 1.
    int sign() const;
    bool is_zero() const { return sign() == 0; }

    BigInt operator+(const BigInt& rhs) const;
    BigInt operator-(const BigInt& rhs) const;
    BigInt operator*(const BigInt& rhs) const;
    BigInt operator-() const;
    BigInt& operator+=(const BigInt& rhs);
    BigInt& operator-=(const BigInt& rhs);
    BigInt& operator*=(const BigInt& rhs);
    // Multiplication by 2^bits; the right shift rounds toward minus infinity
    // (an arithmetic shift, as on two's complement values).
    BigInt operator<<(std::uint64_t bits) const;
    BigInt operator>>(std::uint64_t bits) const;

    // Quotient truncated toward zero and the remainder with the dividend's
    // sign (as C's / and %). A zero divisor is a broken invariant.
    std::pair<BigInt, BigInt> divmod(const BigInt& divisor) const;

    // (this ^ exponent) mod modulus, with a non-negative exponent and a
    // positive modulus (broken invariants otherwise); the result lies in
    // 0..modulus-1.
    BigInt pow_mod(const BigInt& exponent, const BigInt& modulus) const;

    std::strong_ordering operator<=>(const BigInt& rhs) const;
    bool operator==(const BigInt& rhs) const;
    std::strong_ordering operator<=>(std::uint64_t rhs) const;
    bool operator==(std::uint64_t rhs) const;

    // Read access for code that calls GMP directly.
    const __mpz_struct* raw() const { return value_; }

private:
    mpz_t value_;
};

}  // namespace zarnik::util
