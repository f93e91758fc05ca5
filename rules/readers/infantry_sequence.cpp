#include "rules/readers/infantry_sequence.h"

#include <array>
#include <cstdint>

namespace zarnik::rules::readers::infantry_sequence {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A number at the front of `text`: blanks, one sign, at least one digit (the
// value wraps at 32 bits, as the classic scan stores it). The text after the
// digits stays in `text`.
std::optional<std::int32_t> take_number(std::string_view& text) {
    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || !is_digit(text[i])) return std::nullopt;
    std::uint32_t value = 0;
    while (i < text.size() && is_digit(text[i])) value = value * 10U + static_cast<std::uint32_t>(text[i++] - '0');
    text.remove_prefix(i);
    return static_cast<std::int32_t>(negative ? 0U - value : value);
}

bool take_comma(std::string_view& text) {
    if (text.empty() || text.front() != ',') return false;
    text.remove_prefix(1);
    return true;
}

}  // namespace

std::optional<FacingHint> parse_facing_hint(std::string_view word) {
    static constexpr std::array<std::string_view, 8> kNames{"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == word) return static_cast<FacingHint>(i);
    return std::nullopt;
}

InfantrySequenceEntry sequence_step(InfantrySequenceEntry current, std::string_view value) {
    std::string_view rest = value;
    const auto start = take_number(rest);
    if (!start) return current;
    current.start_frame = *start;
    if (!take_comma(rest)) return current;
    const auto per_facing = take_number(rest);
    if (!per_facing) return current;
    current.frames_per_facing = *per_facing;
    if (!take_comma(rest)) return current;
    const auto facings = take_number(rest);
    if (!facings) return current;
    current.facings = *facings;
    if (!take_comma(rest)) return current;
    std::size_t i = 0;
    while (i < rest.size() && is_blank(rest[i])) ++i;
    std::size_t end = i;
    while (end < rest.size() && !is_blank(rest[end])) ++end;
    if (const auto hint = parse_facing_hint(rest.substr(i, end - i))) current.facing_hint = hint;
    return current;
}

InfantrySequenceEntry read_sequence(ini_read::Reader in, std::string_view key, InfantrySequenceEntry current) {
    return ini_read::read_string_with(in, key, 32, current,
                                      [](std::size_t, InfantrySequenceEntry entry, std::string_view v) {
                                          return sequence_step(entry, v);
                                      });
}

}  // namespace zarnik::rules::readers::infantry_sequence
