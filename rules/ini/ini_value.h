#pragma once
// Scanners that turn the text of one INI value into numbers, lists, times and
// trimmed names exactly as the classic engine's runtime library read them
// (atoi, fixed-format scans, strtok, strtrim, fixed-size buffers, the rules
// reader's float conversion), plus the scanners of the Ozzar and Pellux
// rule-set extensions.
//
// Every scanner is a pure function of a borrowed text and a few scalars; none
// reports an error: malformed text gives no value, zero or a partial result.
// Text is UTF-8; where a length counts characters, a character is one Unicode
// scalar value. All grammars are ASCII: a non-ASCII character is never a
// digit, sign, blank or delimiter.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarnik::rules::ini::ini_value {

// TAB, LF, VT, FF, CR and space.
constexpr bool is_classic_blank(char c) { return (c >= '\t' && c <= '\r') || c == ' '; }

// Number of characters of UTF-8 text (invalid bytes count one each).
std::size_t char_count(std::string_view text);
// Byte length of the first n characters (the whole text when it is shorter).
std::size_t char_prefix_bytes(std::string_view text, std::size_t n);

// atoi: classic blanks, one sign, decimal digits with 32-bit wrap-around.
std::int32_t crt_atoi(std::string_view text);
// Blanks, sign, optional "0x", at least one hex digit; wraps in 32 bits.
std::optional<std::int32_t> scan_hex_u32(std::string_view text);
// Blanks, sign, at least one digit; advances the cursor over what it read.
std::optional<std::int32_t> scan_decimal_i32(std::string_view& cursor);
// The fixed-format scan of fields.size() decimal integers separated by ','.
// Returns the number of fields stored; later fields keep their contents.
std::size_t scan_int_fields(std::string_view text, std::span<std::int32_t> fields);
// The classic in-place trim of a fixed buffer (keeps as many trailing blanks
// as make the value at least as long as its leading blank run).
std::string_view strtrim_ascii(std::string_view text);
// The first n characters of the text.
std::string_view truncate_native_bytes(std::string_view text, std::size_t n);

// The classic strtok over a set of ASCII delimiters: yields the maximal
// non-empty runs without a delimiter.
class StrtokIter {
public:
    StrtokIter(std::string_view text, std::string_view delimiters) : text_(text), delims_(delimiters) {}
    std::optional<std::string_view> next();
    std::vector<std::string_view> collect();
    std::vector<std::string> collect_owned();
    std::vector<std::int32_t> collect_atoi(std::size_t max = SIZE_MAX);

private:
    bool is_delim(char c) const { return delims_.find(c) != std::string_view::npos; }
    std::string_view text_;
    std::string_view delims_;
    std::size_t pos_ = 0;
    bool finished_ = false;
};
inline StrtokIter strtok(std::string_view text, std::string_view delimiters) { return {text, delimiters}; }

// The float token at the very start of the text: sign, digits, optional '.'
// and digits (at least one digit in all), then an exponent only when a digit
// follows the 'e' and its optional sign.
std::optional<std::string_view> leading_float_token(std::string_view text);
// The classic rules reader's float conversion (closest f32, widened; '%'
// anywhere scales by 0.01 in the classic chop arithmetic). 0.0 without a token.
double parse_read_double(std::string_view text);
// Closest f64 of the token after classic blanks; with chop, truncated toward
// zero instead (exact decimal comparison).
std::optional<double> try_parse_leading_f64(std::string_view text, bool chop);
// The correctly rounded value of a float token turned into the f64 truncated
// toward zero; `closest` is the token's closest f64.
double chop_decimal_f64(std::string_view token, double closest);
// h:m:s in fields of at most two characters, as frames (60 per second).
std::int32_t parse_campaign_score_time(std::string_view text);
// Comma-separated hexadecimal UTF-16 units into a buffer of at most max units.
std::vector<std::uint16_t> read_comma_hex_utf16(std::optional<std::string_view> value,
                                                std::span<const std::uint16_t> defaults, std::size_t max,
                                                std::uint16_t fill);
std::string encode_comma_hex_utf16(std::span<const std::uint16_t> units);

std::optional<std::int32_t> parse_ozzar_int(std::string_view text);
std::size_t scan_partial_int_fields(std::string_view text, std::span<std::int32_t> fields);
std::size_t scan_ozzar_fields(std::string_view text, std::span<std::int32_t> fields);
std::optional<double> parse_ozzar_double_bits(std::string_view text);
std::optional<double> parse_pellux_double(std::string_view text);

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
std::optional<Rgb> parse_pellux_color(std::string_view text);

// The first-letter boolean rule: 1/T/Y true, 0/F/N false (ASCII case ignored).
std::optional<bool> read_bool_decision(char32_t first);
// The first character of UTF-8 text (0 for empty text).
char32_t first_char(std::string_view text);

}  // namespace zarnik::rules::ini::ini_value
