#include "util/classic/string_routines.h"

#include "util/fatal.h"
#include "util/text/ascii.h"
#include "util/text/utf8.h"

namespace zarnik::util::classic {
namespace {

bool all_ascii(const std::uint8_t* p, std::size_t n) noexcept {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ull) return false;
    }
    for (; i < n; ++i)
        if (p[i] & 0x80) return false;
    return true;
}

bool all_ascii(std::string_view s) noexcept {
    return all_ascii(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

enum class Utf8Status { Valid, Invalid, Incomplete };

struct Utf8Check {
    std::size_t valid_up_to;
    Utf8Status status;
};

// Checks UTF-8 (RFC 3629) from the start to the first error, telling an invalid
// sequence from one that is only cut off by the end of the bytes.
Utf8Check check_utf8(const std::uint8_t* p, std::size_t n) noexcept {
    const auto fault = text::utf8::first_fault(std::string_view(reinterpret_cast<const char*>(p), n));
    if (!fault) return {n, Utf8Status::Valid};
    return {fault->valid_up_to, fault->length ? Utf8Status::Invalid : Utf8Status::Incomplete};
}

struct Decoded {
    char32_t code_point;
    bool valid;
};

// Decodes the character at `pos` and advances past it. A byte that does not
// start a valid sequence decodes as its own value and is marked invalid.
Decoded decode_at(std::string_view text, std::size_t& pos) noexcept {
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data()) + pos;
    const std::size_t left = text.size() - pos;
    const std::uint8_t b = p[0];
    if (b < 0x80) {
        ++pos;
        return {b, true};
    }
    const std::size_t width = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    if (width > left || check_utf8(p, width).status != Utf8Status::Valid) {
        ++pos;
        return {b, false};
    }
    char32_t cp = b & (0x7F >> width);
    for (std::size_t k = 1; k < width; ++k) cp = (cp << 6) | (p[k] & 0x3F);
    pos += width;
    return {cp, true};
}

std::string widen_raw(const std::uint8_t* p, std::size_t n) {
    if (all_ascii(p, n)) return std::string(reinterpret_cast<const char*>(p), n);
    std::size_t high = 0;
    for (std::size_t i = 0; i < n; ++i) high += p[i] >> 7;
    std::string out(n + high, '\0');
    char* o = out.data();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t b = p[i];
        if (b < 0x80) {
            *o++ = static_cast<char>(b);
        } else {
            *o++ = static_cast<char>(0xC0 | (b >> 6));
            *o++ = static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

}  // namespace

std::string widen_bytes(std::span<const std::uint8_t> bytes) { return widen_raw(bytes.data(), bytes.size()); }

std::string widen_bytes(std::string_view bytes) {
    return widen_raw(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::vector<std::uint8_t> narrow_widened(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const Decoded d = decode_at(text, pos);
        out.push_back(d.valid && d.code_point < 256 ? static_cast<std::uint8_t>(d.code_point) : std::uint8_t{0x3F});
    }
    return out;
}

MaybeOwnedText decode_widened_utf8(std::string_view widened) {
    if (all_ascii(widened)) return MaybeOwnedText::borrowed(widened);
    const std::vector<std::uint8_t> bytes = narrow_widened(widened);
    const Utf8Check check = check_utf8(bytes.data(), bytes.size());
    if (check.status == Utf8Status::Invalid) return MaybeOwnedText::borrowed(widened);
    const std::size_t kept = check.valid_up_to;  // drops a cut-off last sequence
    if (all_ascii(bytes.data(), kept)) return MaybeOwnedText::borrowed(widened);
    ZARNIK_ASSERT(check_utf8(bytes.data(), kept).status == Utf8Status::Valid, "checked as UTF-8 above");
    return MaybeOwnedText::owned(std::string(reinterpret_cast<const char*>(bytes.data()), kept));
}

std::string acp_decode(std::span<const std::uint8_t> bytes) {
    // `decode_widened_utf8` of `widen_bytes`, without the round trip: narrowing
    // the widened text gives back exactly these bytes.
    const std::uint8_t* p = bytes.data();
    if (all_ascii(p, bytes.size())) return std::string(reinterpret_cast<const char*>(p), bytes.size());
    const Utf8Check check = check_utf8(p, bytes.size());
    if (check.status == Utf8Status::Invalid || all_ascii(p, check.valid_up_to)) return widen_bytes(bytes);
    return std::string(reinterpret_cast<const char*>(p), check.valid_up_to);
}

std::string acp_decode(std::string_view bytes) {
    return acp_decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::vector<std::uint8_t> acp_encode(std::string_view text) {
    return std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                     reinterpret_cast<const std::uint8_t*>(text.data()) + text.size());
}

std::string acp_round_trip(std::string_view text) { return std::string(text); }

std::vector<std::uint8_t> narrow_utf16_c_string(std::u16string_view units, std::size_t max_units) {
    std::vector<std::uint8_t> out;
    const std::size_t count = std::min(units.size(), max_units);
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto b = static_cast<std::uint8_t>(units[i] & 0xFF);
        if (b == 0) break;
        out.push_back(b);
    }
    return out;
}

std::uint32_t crt_wcstoxl(std::u16string_view units, std::uint32_t base, bool is_unsigned) noexcept {
    if (base == 1 || base > 36) return 0;
    std::size_t i = 0;
    const std::size_t n = units.size();
    while (i < n && ((units[i] >= 0x09 && units[i] <= 0x0D) || units[i] == 0x20)) ++i;
    bool negative = false;
    if (i < n && (units[i] == 0x2B || units[i] == 0x2D)) {
        negative = units[i] == 0x2D;
        ++i;
    }
    const auto is_x = [](char16_t u) { return u == 0x78 || u == 0x58; };
    if (base == 0) {
        if (i < n && units[i] == 0x30)
            base = (i + 1 < n && is_x(units[i + 1])) ? 16 : 8;
        else
            base = 10;
    }
    if (base == 16 && i + 1 < n && units[i] == 0x30 && is_x(units[i + 1])) i += 2;

    std::uint32_t value = 0;
    bool overflow = false;
    for (; i < n; ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDFFF) break;
        std::uint32_t digit;
        if (u >= 0x30 && u <= 0x39)
            digit = u - 0x30u;
        else if (u >= 0x41 && u <= 0x5A)
            digit = u - 0x41u + 10;
        else if (u >= 0x61 && u <= 0x7A)
            digit = u - 0x61u + 10;
        else
            break;
        if (digit >= base) break;
        const std::uint64_t next = std::uint64_t{value} * base + digit;
        if (next > 0xFFFFFFFFull)
            overflow = true;  // the value keeps its amount; reading goes on
        else
            value = static_cast<std::uint32_t>(next);
    }

    if (is_unsigned) {
        if (overflow) return 0xFFFFFFFFu;
        return negative ? 0u - value : value;
    }
    if (negative) {
        if (overflow || value > 0x80000000u) return 0x80000000u;
        return 0u - value;
    }
    if (overflow || value >= 0x80000000u) return 0x7FFFFFFFu;
    return value;
}

std::int32_t crt_wcstol(std::u16string_view units, std::uint32_t base) noexcept {
    return static_cast<std::int32_t>(crt_wcstoxl(units, base, false));
}

std::uint32_t crt_wcstoul(std::u16string_view units, std::uint32_t base) noexcept {
    return crt_wcstoxl(units, base, true);
}

std::strong_ordering crt_strcmpi(std::string_view a, std::string_view b) noexcept {
    std::size_t ia = 0, ib = 0;
    while (ia < a.size() && ib < b.size()) {
        const std::uint32_t ca = text::ascii::to_lower(static_cast<char32_t>(decode_at(a, ia).code_point & 0xFF));
        const std::uint32_t cb = text::ascii::to_lower(static_cast<char32_t>(decode_at(b, ib).code_point & 0xFF));
        if (ca != cb) return ca <=> cb;
    }
    const bool a_done = ia >= a.size();
    const bool b_done = ib >= b.size();
    if (a_done && b_done) return std::strong_ordering::equal;
    return a_done ? std::strong_ordering::less : std::strong_ordering::greater;
}

bool wcs_eq_ignore_case(std::u16string_view a, std::u16string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (text::ascii::to_lower(a[i]) != text::ascii::to_lower(b[i])) return false;
    return true;
}

bool wcs_starts_with_ignore_case(std::u16string_view units, std::u16string_view prefix) noexcept {
    if (units.size() < prefix.size()) return false;
    return wcs_eq_ignore_case(units.substr(0, prefix.size()), prefix);
}

std::u16string_view wcstrim(std::u16string_view units) noexcept {
    std::size_t start = 0;
    while (start < units.size() && units[start] <= 0x20) ++start;
    std::size_t end = units.size();
    while (end > start && units[end - 1] <= 0x20) --end;
    return units.substr(start, end - start);
}

}  // namespace zarnik::util::classic
