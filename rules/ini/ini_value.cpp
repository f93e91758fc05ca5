#include "rules/ini/ini_value.h"

#include "rules/ini/classic_float.h"
#include "util/big_int.h"
#include "util/fatal.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace zarnik::rules::ini::ini_value {

namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

constexpr int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t skip_classic_blanks(std::string_view text, std::size_t pos) {
    while (pos < text.size() && is_classic_blank(text[pos])) ++pos;
    return pos;
}

std::int32_t finish_signed(std::uint32_t acc, bool negative) {
    return static_cast<std::int32_t>(negative ? 0u - acc : acc);
}

// Reads one optional sign and at least one digit at pos (after the caller
// skipped blanks); accumulates with wrap-around and leaves pos after the digits.
std::optional<std::int32_t> signed_digits(std::string_view text, std::size_t& pos) {
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos >= text.size() || !is_digit(text[pos])) return std::nullopt;
    std::uint32_t acc = 0;
    while (pos < text.size() && is_digit(text[pos])) {
        acc = acc * 10u + static_cast<std::uint32_t>(text[pos] - '0');
        ++pos;
    }
    return finish_signed(acc, negative);
}

// True when the exact value of a float token is at least 1 in magnitude (the
// token is known to be non-zero). Decides overflow from underflow when the
// conversion reports a value out of range.
bool token_at_least_one(std::string_view token) {
    std::size_t pos = 0;
    if (pos < token.size() && (token[pos] == '+' || token[pos] == '-')) ++pos;
    std::int64_t int_digits = 0;
    std::int64_t first_nonzero = -1;  // index among all mantissa digits
    std::int64_t index = 0;
    bool after_point = false;
    for (; pos < token.size(); ++pos) {
        char c = token[pos];
        if (c == '.') {
            after_point = true;
            continue;
        }
        if (!is_digit(c)) break;
        if (!after_point) ++int_digits;
        if (c != '0' && first_nonzero < 0) first_nonzero = index;
        ++index;
    }
    std::int64_t exponent = 0;
    if (pos < token.size() && (token[pos] == 'e' || token[pos] == 'E')) {
        ++pos;
        bool negative = false;
        if (pos < token.size() && (token[pos] == '+' || token[pos] == '-')) negative = token[pos++] == '-';
        for (; pos < token.size() && is_digit(token[pos]); ++pos) {
            if (exponent < (std::int64_t{1} << 40)) exponent = exponent * 10 + (token[pos] - '0');
        }
        if (negative) exponent = -exponent;
    }
    if (first_nonzero < 0) return false;
    return int_digits - first_nonzero - 1 + exponent >= 0;
}

// Correctly rounded conversion of a float token (ties to even); beyond the
// range gives an infinity, below it a zero of the token's sign.
template <typename F>
F convert_token(std::string_view token) {
    bool negative = !token.empty() && token.front() == '-';
    std::string_view body = token;
    if (!body.empty() && body.front() == '+') body.remove_prefix(1);
    F value{};
    auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        F magnitude = token_at_least_one(token) ? std::numeric_limits<F>::infinity() : F(0);
        return negative ? -magnitude : magnitude;
    }
    ZARNIK_ASSERT(ec == std::errc() && ptr == body.data() + body.size(), "float token converts whole");
    return value;
}

}  // namespace

std::size_t char_count(std::string_view text) {
    std::size_t n = 0;
    for (char c : text) n += is_continuation(c) ? 0 : 1;
    return n;
}

std::size_t char_prefix_bytes(std::string_view text, std::size_t n) {
    std::size_t pos = 0;
    std::size_t seen = 0;
    while (pos < text.size()) {
        if (!is_continuation(text[pos])) {
            if (seen == n) return pos;
            ++seen;
        }
        ++pos;
    }
    return text.size();
}

std::int32_t crt_atoi(std::string_view text) {
    std::size_t pos = skip_classic_blanks(text, 0);
    return signed_digits(text, pos).value_or(0);
}

std::optional<std::int32_t> scan_hex_u32(std::string_view text) {
    std::size_t pos = skip_classic_blanks(text, 0);
    if (pos >= text.size()) return std::nullopt;
    bool negative = false;
    if (text[pos] == '+' || text[pos] == '-') {
        negative = text[pos] == '-';
        ++pos;
    }
    if (text.size() - pos >= 2 && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) pos += 2;
    if (pos >= text.size() || hex_value(text[pos]) < 0) return std::nullopt;
    std::uint32_t acc = 0;
    for (; pos < text.size() && hex_value(text[pos]) >= 0; ++pos) {
        acc = acc * 16u + static_cast<std::uint32_t>(hex_value(text[pos]));
    }
    return finish_signed(acc, negative);
}

std::optional<std::int32_t> scan_decimal_i32(std::string_view& cursor) {
    if (cursor.empty()) return std::nullopt;
    std::size_t pos = skip_classic_blanks(cursor, 0);
    cursor.remove_prefix(pos);
    if (cursor.empty()) return std::nullopt;
    bool negative = false;
    if (cursor.front() == '+' || cursor.front() == '-') {
        negative = cursor.front() == '-';
        cursor.remove_prefix(1);
        if (cursor.empty()) return std::nullopt;
    }
    if (!is_digit(cursor.front())) return std::nullopt;
    std::uint32_t acc = 0;
    while (!cursor.empty() && is_digit(cursor.front())) {
        acc = acc * 10u + static_cast<std::uint32_t>(cursor.front() - '0');
        cursor.remove_prefix(1);
    }
    return finish_signed(acc, negative);
}

std::size_t scan_int_fields(std::string_view text, std::span<std::int32_t> fields) {
    const std::size_t n = fields.size();
    std::size_t pos = 0;
    for (std::size_t k = 0; k < n; ++k) {
        pos = skip_classic_blanks(text, pos);
        if (pos >= text.size()) return k;
        auto value = signed_digits(text, pos);
        if (!value) return k;
        fields[k] = *value;
        if (pos >= text.size()) return k + 1;
        if (k + 1 < n) {
            if (text[pos] != ',') return k + 1;
            ++pos;
        }
    }
    return n;
}

std::string_view strtrim_ascii(std::string_view text) {
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    std::size_t i = 0;
    while (i < text.size() && blank(text[i])) ++i;
    std::string_view rest = text.substr(i);
    std::size_t t_bytes = rest.size();
    while (t_bytes > 0 && blank(rest[t_bytes - 1])) --t_bytes;
    if (i == 0) return rest.substr(0, t_bytes);
    const std::size_t trailing = rest.size() - t_bytes;  // ASCII blanks: one byte each
    // T (in characters) compared with i: count at most i characters of the kept part.
    std::size_t t_chars = 0;
    for (std::size_t p = 0; p < t_bytes && t_chars <= i; ++p) t_chars += is_continuation(rest[p]) ? 0 : 1;
    if (t_chars >= i) return rest.substr(0, t_bytes);   // n = T
    if (i > t_chars + trailing) return rest.substr(0, t_bytes);  // i > L: n = T
    return rest.substr(0, t_bytes + (i - t_chars));     // n = i
}

std::string_view truncate_native_bytes(std::string_view text, std::size_t n) {
    if (text.size() <= n) return text;
    return text.substr(0, char_prefix_bytes(text, n));
}

std::optional<std::string_view> StrtokIter::next() {
    if (finished_) return std::nullopt;
    while (pos_ < text_.size() && is_delim(text_[pos_])) ++pos_;
    if (pos_ >= text_.size()) {
        finished_ = true;
        return std::nullopt;
    }
    std::size_t start = pos_;
    while (pos_ < text_.size() && !is_delim(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
}

std::vector<std::string_view> StrtokIter::collect() {
    std::vector<std::string_view> out;
    while (auto piece = next()) out.push_back(*piece);
    return out;
}

std::vector<std::string> StrtokIter::collect_owned() {
    std::vector<std::string> out;
    while (auto piece = next()) out.emplace_back(*piece);
    return out;
}

std::vector<std::int32_t> StrtokIter::collect_atoi(std::size_t max) {
    std::vector<std::int32_t> out;
    while (out.size() < max) {
        auto piece = next();
        if (!piece) break;
        out.push_back(crt_atoi(*piece));
    }
    return out;
}

std::optional<std::string_view> leading_float_token(std::string_view text) {
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    std::size_t digits = 0;
    while (pos < text.size() && is_digit(text[pos])) ++pos, ++digits;
    if (pos < text.size() && text[pos] == '.') {
        std::size_t after = pos + 1;
        std::size_t frac = 0;
        while (after < text.size() && is_digit(text[after])) ++after, ++frac;
        if (digits + frac > 0) {
            pos = after;
            digits += frac;
        }
    }
    if (digits == 0) return std::nullopt;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        std::size_t e = pos + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        if (e < text.size() && is_digit(text[e])) {
            while (e < text.size() && is_digit(text[e])) ++e;
            pos = e;
        }
    }
    return text.substr(0, pos);
}

double parse_read_double(std::string_view text) {
    std::string_view trimmed = strtrim_ascii(text);
    double value = 0.0;
    if (auto token = leading_float_token(trimmed)) value = static_cast<double>(convert_token<float>(*token));
    if (trimmed.find('%') != std::string_view::npos) value = ini::classic_float::chop_mul_f64(value, 0.01);
    return value;
}

double chop_decimal_f64(std::string_view token, double closest) {
    std::size_t pos = 0;
    while (pos < token.size() && (token[pos] == '+' || token[pos] == '-')) ++pos;
    std::string_view body = token.substr(pos);
    std::size_t e_at = body.find_first_of("eE");
    std::string_view mantissa = body.substr(0, e_at);
    std::int32_t exponent = 0;
    if (e_at != std::string_view::npos) {
        std::string_view exp_text = body.substr(e_at + 1);
        auto parsed = scan_decimal_i32(exp_text);
        ZARNIK_ASSERT(parsed.has_value() && exp_text.empty(), "valid float exponent");
        exponent = *parsed;
    }
    std::string digits;
    digits.reserve(mantissa.size());
    std::uint32_t fraction_digits = 0;
    bool after_point = false;
    for (char c : mantissa) {
        if (c == '.') {
            ZARNIK_ASSERT(!after_point, "validated float mantissa");
            after_point = true;
            continue;
        }
        ZARNIK_ASSERT(is_digit(c), "validated float mantissa");
        digits.push_back(c);
        if (after_point) ++fraction_digits;
    }
    ZARNIK_ASSERT(!digits.empty(), "validated float mantissa");
    auto n = util::BigInt::from_decimal(digits);
    ZARNIK_ASSERT(n.has_value(), "validated float mantissa");
    const std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(exponent) - fraction_digits);

    const std::uint64_t bits = std::bit_cast<std::uint64_t>(closest);
    const std::uint64_t biased = (bits >> 52) & 0x7FF;
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    std::uint64_t m = biased > 0 ? fraction + (std::uint64_t{1} << 52) : fraction;
    std::int64_t e2 = biased > 0 ? static_cast<std::int64_t>(biased) - 1075 : -1074;

    util::BigInt a(m);
    util::BigInt b = std::move(*n);
    if (v >= 0) {
        b *= util::BigInt::pow(10, static_cast<std::uint64_t>(v));
    } else {
        a *= util::BigInt::pow(10, static_cast<std::uint64_t>(-static_cast<std::int64_t>(v)));
    }
    if (e2 > 0) a = a << static_cast<std::uint64_t>(e2);
    if (e2 < 0) b = b << static_cast<std::uint64_t>(-e2);
    if (a > b) return std::bit_cast<double>(bits - 1);
    return closest;
}

std::optional<double> try_parse_leading_f64(std::string_view text, bool chop) {
    std::size_t pos = skip_classic_blanks(text, 0);
    auto token = leading_float_token(text.substr(pos));
    if (!token) return std::nullopt;
    double value = convert_token<double>(*token);
    if (!chop || value == 0.0 || !std::isfinite(value)) return value;
    return chop_decimal_f64(*token, value);
}

std::int32_t parse_campaign_score_time(std::string_view text) {
    auto ws = [](char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; };
    std::int32_t f[3] = {0, 0, 0};
    std::size_t pos = 0;
    for (int k = 0; k < 3; ++k) {
        while (pos < text.size() && ws(text[pos])) ++pos;
        if (pos >= text.size()) break;
        std::size_t width = 2;
        bool negative = false;
        if (text[pos] == '+' || text[pos] == '-') {
            negative = text[pos] == '-';
            ++pos;
            --width;
        }
        if (pos >= text.size() || !is_digit(text[pos])) break;
        std::uint32_t acc = 0;
        for (; width > 0 && pos < text.size() && is_digit(text[pos]); --width, ++pos) {
            acc = acc * 10u + static_cast<std::uint32_t>(text[pos] - '0');
        }
        f[k] = finish_signed(acc, negative);
        if (k == 2 || pos >= text.size()) break;
        if (text[pos] != ':') break;
        ++pos;
    }
    std::uint32_t total = static_cast<std::uint32_t>(f[0]) * 3600u + static_cast<std::uint32_t>(f[1]) * 60u +
                          static_cast<std::uint32_t>(f[2]);
    return static_cast<std::int32_t>(total * 60u);
}

std::vector<std::uint16_t> read_comma_hex_utf16(std::optional<std::string_view> value,
                                                std::span<const std::uint16_t> defaults, std::size_t max,
                                                std::uint16_t fill) {
    std::string_view text = value.value_or(std::string_view{});
    text = text.substr(0, text.find('\0'));
    text = strtrim_ascii(truncate_native_bytes(text, 0x4fff));
    std::vector<std::uint16_t> out;
    if (text.empty()) {
        for (std::uint16_t unit : defaults) {
            if (out.size() >= max || unit == 0) break;
            out.push_back(unit);
        }
        return out;
    }
    if (max == 0) return out;
    std::uint16_t carried = fill;
    auto pieces = strtok(text, ",");
    while (out.size() < max) {
        auto piece = pieces.next();
        if (!piece) break;
        if (auto unit = scan_hex_u32(*piece)) carried = static_cast<std::uint16_t>(*unit);
        out.push_back(carried);
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == 0) {
            out.resize(i);
            break;
        }
    }
    return out;
}

std::string encode_comma_hex_utf16(std::span<const std::uint16_t> units) {
    std::string out;
    out.reserve(units.size() * 5);
    for (std::uint16_t unit : units) {
        if (unit == 0) break;
        char buf[8];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, unit, 16);
        out.append(buf, end);
        out.push_back(',');
    }
    return out;
}

std::optional<std::int32_t> parse_ozzar_int(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::string_view rest = text;
    if (text.front() == '$') {
        rest = text.substr(1);
        if (rest.empty()) return std::nullopt;
    } else if (text.back() == 'h' || text.back() == 'H') {
        return scan_hex_u32(text);
    }
    std::size_t pos = skip_classic_blanks(rest, 0);
    if (pos >= rest.size()) return std::nullopt;
    return signed_digits(rest, pos);
}

std::size_t scan_partial_int_fields(std::string_view text, std::span<std::int32_t> fields) {
    std::size_t pos = 0;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        pos = skip_classic_blanks(text, pos);
        if (pos >= text.size() || text[pos] == ',') return k;
        std::size_t end = text.find(',', pos);
        if (end == std::string_view::npos) end = text.size();
        std::size_t field_end = end;
        while (field_end > pos && is_classic_blank(text[field_end - 1])) --field_end;
        auto value = parse_ozzar_int(text.substr(pos, field_end - pos));
        if (!value) return k;
        fields[k] = *value;
        pos = end < text.size() ? end + 1 : end;
    }
    return fields.size();
}

std::size_t scan_ozzar_fields(std::string_view text, std::span<std::int32_t> fields) {
    std::size_t start = 0;
    for (std::size_t c = 0; c < fields.size(); ++c) {
        std::size_t end = text.find(',', start);
        std::size_t piece_end = end == std::string_view::npos ? text.size() : end;
        std::size_t lead = skip_classic_blanks(text.substr(0, piece_end), start);
        if (piece_end - lead >= 128) return scan_partial_int_fields(text, fields.first(c));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return scan_partial_int_fields(text, fields);
}

std::optional<double> parse_ozzar_double_bits(std::string_view text) {
    auto value = try_parse_leading_f64(text, true);
    if (!value) return std::nullopt;
    if (text.find('%') != std::string_view::npos) return ini::classic_float::chop_mul_f64(*value, 0.01);
    return value;
}

std::optional<double> parse_pellux_double(std::string_view text) {
    auto value = try_parse_leading_f64(text, false);
    if (!value) return std::nullopt;
    auto token = leading_float_token(text);
    if (!token) return std::nullopt;
    std::string_view mantissa = token->substr(0, token->find_first_of("eE"));
    double v = *value;
    if (!std::isfinite(v)) return std::nullopt;
    if (v != 0.0 && std::fpclassify(v) == FP_SUBNORMAL) return std::nullopt;
    if (v == 0.0 && mantissa.find_first_of("123456789") != std::string_view::npos) return std::nullopt;
    float f = static_cast<float>(v);
    if (text.find('%') != std::string_view::npos) {
        volatile float hundredth = 0.01f;  // one IEEE single multiply, round to nearest
        f = f * hundredth;
    }
    return static_cast<double>(f);
}

std::optional<Rgb> parse_pellux_color(std::string_view text) {
    std::int32_t c[3];
    std::size_t pos = 0;
    for (int k = 0; k < 3; ++k) {
        pos = skip_classic_blanks(text, pos);
        auto value = signed_digits(text, pos);
        if (!value) return std::nullopt;
        c[k] = *value;
        if (k < 2) {
            if (pos >= text.size() || text[pos] != ',' || pos + 1 >= text.size()) return std::nullopt;
            ++pos;
        }
    }
    for (auto v : c) {
        if (v < 0 || v > 255) return std::nullopt;
    }
    return Rgb{static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]), static_cast<std::uint8_t>(c[2])};
}

std::optional<bool> read_bool_decision(char32_t first) {
    switch (first) {
        case '1': case 'T': case 't': case 'Y': case 'y': return true;
        case '0': case 'F': case 'f': case 'N': case 'n': return false;
        default: return std::nullopt;
    }
}

char32_t first_char(std::string_view text) {
    if (text.empty()) return 0;
    auto c = static_cast<unsigned char>(text[0]);
    if (c < 0x80) return c;
    // Only ASCII letters decide; any non-ASCII lead stands for itself.
    return 0x80;
}

}  // namespace zarnik::rules::ini::ini_value
