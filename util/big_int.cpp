#include "util/big_int.h"

#include "util/fatal.h"

#include <limits>

namespace zarnik::util {

static_assert(sizeof(unsigned long) == sizeof(std::uint64_t), "GMP's ui functions take 64-bit values");

BigInt::BigInt() { mpz_init(value_); }

BigInt::BigInt(std::uint64_t value) { mpz_init_set_ui(value_, static_cast<unsigned long>(value)); }

BigInt::BigInt(const BigInt& other) { mpz_init_set(value_, other.value_); }

BigInt::BigInt(BigInt&& other) noexcept {
    mpz_init(value_);
    mpz_swap(value_, other.value_);
}

BigInt& BigInt::operator=(const BigInt& other) {
    if (this != &other) mpz_set(value_, other.value_);
    return *this;
}

BigInt& BigInt::operator=(BigInt&& other) noexcept {
    mpz_swap(value_, other.value_);
    return *this;
}

BigInt::~BigInt() { mpz_clear(value_); }

BigInt BigInt::from_i64(std::int64_t value) {
    BigInt out;
    mpz_set_si(out.value_, static_cast<long>(value));
    return out;
}

std::optional<BigInt> BigInt::from_decimal(std::string_view text) {
    std::size_t start = (!text.empty() && text.front() == '-') ? 1 : 0;
    if (text.size() == start) return std::nullopt;
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    BigInt out;
    std::string digits(text);  // mpz_set_str needs a terminated string
    if (mpz_set_str(out.value_, digits.c_str(), 10) != 0) return std::nullopt;
    return out;
}

BigInt BigInt::from_be_bytes(std::span<const std::uint8_t> bytes) {
    BigInt out;
    if (!bytes.empty()) mpz_import(out.value_, bytes.size(), 1, 1, 0, 0, bytes.data());
    return out;
}

BigInt BigInt::from_le_bytes(std::span<const std::uint8_t> bytes) {
    BigInt out;
    if (!bytes.empty()) mpz_import(out.value_, bytes.size(), -1, 1, 0, 0, bytes.data());
    return out;
}

BigInt BigInt::pow2(std::uint64_t exponent) {
    BigInt out;
    mpz_setbit(out.value_, static_cast<mp_bitcnt_t>(exponent));
    return out;
}

BigInt BigInt::pow(std::uint64_t base, std::uint64_t exponent) {
    ZARNIK_ASSERT(exponent <= std::numeric_limits<unsigned long>::max(), "power exponent fits GMP");
    BigInt out;
    mpz_ui_pow_ui(out.value_, static_cast<unsigned long>(base), static_cast<unsigned long>(exponent));
    return out;
}

std::optional<std::uint64_t> BigInt::to_u64() const {
    if (mpz_sgn(value_) < 0 || mpz_sizeinbase(value_, 2) > 64) return std::nullopt;
    return static_cast<std::uint64_t>(mpz_get_ui(value_));
}

std::string BigInt::to_decimal() const {
    std::string out(mpz_sizeinbase(value_, 10) + 2, '\0');
    mpz_get_str(out.data(), 10, value_);
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

std::vector<std::uint8_t> BigInt::to_be_bytes(std::size_t min_len) const {
    ZARNIK_ASSERT(mpz_sgn(value_) >= 0, "byte form of a non-negative integer");
    std::size_t count = mpz_sgn(value_) == 0 ? 0 : (mpz_sizeinbase(value_, 2) + 7) / 8;
    std::size_t len = count < min_len ? min_len : count;
    std::vector<std::uint8_t> out(len, 0);
    if (count != 0) {
        std::size_t written = 0;
        mpz_export(out.data() + (len - count), &written, 1, 1, 0, 0, value_);
        ZARNIK_ASSERT(written == count, "exported byte count matches the bit length");
    }
    return out;
}

std::vector<std::uint8_t> BigInt::to_le_bytes(std::size_t min_len) const {
    ZARNIK_ASSERT(mpz_sgn(value_) >= 0, "byte form of a non-negative integer");
    std::size_t count = mpz_sgn(value_) == 0 ? 0 : (mpz_sizeinbase(value_, 2) + 7) / 8;
    std::size_t len = count < min_len ? min_len : count;
    std::vector<std::uint8_t> out(len, 0);
    if (count != 0) {
        std::size_t written = 0;
        mpz_export(out.data(), &written, -1, 1, 0, 0, value_);
        ZARNIK_ASSERT(written == count, "exported byte count matches the bit length");
    }
    return out;
}

std::size_t BigInt::bit_length() const {
    if (mpz_sgn(value_) == 0) return 0;
    return mpz_sizeinbase(value_, 2);
}

int BigInt::sign() const { return mpz_sgn(value_); }

BigInt BigInt::operator+(const BigInt& rhs) const {
    BigInt out;
    mpz_add(out.value_, value_, rhs.value_);
    return out;
}

BigInt BigInt::operator-(const BigInt& rhs) const {
    BigInt out;
    mpz_sub(out.value_, value_, rhs.value_);
    return out;
}

BigInt BigInt::operator*(const BigInt& rhs) const {
    BigInt out;
    mpz_mul(out.value_, value_, rhs.value_);
    return out;
}

BigInt BigInt::operator-() const {
    BigInt out;
    mpz_neg(out.value_, value_);
    return out;
}

BigInt& BigInt::operator+=(const BigInt& rhs) {
    mpz_add(value_, value_, rhs.value_);
    return *this;
}

BigInt& BigInt::operator-=(const BigInt& rhs) {
    mpz_sub(value_, value_, rhs.value_);
    return *this;
}

BigInt& BigInt::operator*=(const BigInt& rhs) {
    mpz_mul(value_, value_, rhs.value_);
    return *this;
}

BigInt BigInt::operator<<(std::uint64_t bits) const {
    BigInt out;
    mpz_mul_2exp(out.value_, value_, static_cast<mp_bitcnt_t>(bits));
    return out;
}

BigInt BigInt::operator>>(std::uint64_t bits) const {
    BigInt out;
    mpz_fdiv_q_2exp(out.value_, value_, static_cast<mp_bitcnt_t>(bits));
    return out;
}

std::pair<BigInt, BigInt> BigInt::divmod(const BigInt& divisor) const {
    ZARNIK_ASSERT(mpz_sgn(divisor.value_) != 0, "divisor is not zero");
    BigInt q;
    BigInt r;
    mpz_tdiv_qr(q.value_, r.value_, value_, divisor.value_);
    return {std::move(q), std::move(r)};
}

BigInt BigInt::pow_mod(const BigInt& exponent, const BigInt& modulus) const {
    ZARNIK_ASSERT(mpz_sgn(exponent.value_) >= 0, "modular power exponent is not negative");
    ZARNIK_ASSERT(mpz_sgn(modulus.value_) > 0, "modular power modulus is positive");
    BigInt out;
    mpz_powm(out.value_, value_, exponent.value_, modulus.value_);
    return out;
}

static std::strong_ordering ordering_of(int c) {
    if (c < 0) return std::strong_ordering::less;
    if (c > 0) return std::strong_ordering::greater;
    return std::strong_ordering::equal;
}

std::strong_ordering BigInt::operator<=>(const BigInt& rhs) const {
    return ordering_of(mpz_cmp(value_, rhs.value_));
}

bool BigInt::operator==(const BigInt& rhs) const { return mpz_cmp(value_, rhs.value_) == 0; }

std::strong_ordering BigInt::operator<=>(std::uint64_t rhs) const {
    return ordering_of(mpz_cmp_ui(value_, static_cast<unsigned long>(rhs)));
}

bool BigInt::operator==(std::uint64_t rhs) const {
    return mpz_cmp_ui(value_, static_cast<unsigned long>(rhs)) == 0;
}

}  // namespace zarnik::util
