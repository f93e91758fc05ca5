#include "rules/readers/infantry_sequence.h"

#include <array>
#include <cstdint>

#include "rules/readers/scan_number.h"

namespace zarnik::rules::readers::infantry_sequence {
namespace {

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
    const auto start = take_leading_int(rest);
    if (!start) return current;
    current.start_frame = *start;
    if (!take_comma(rest)) return current;
    const auto per_facing = take_leading_int(rest);
    if (!per_facing) return current;
    current.frames_per_facing = *per_facing;
    if (!take_comma(rest)) return current;
    const auto facings = take_leading_int(rest);
    if (!facings) return current;
    current.facings = *facings;
    if (!take_comma(rest)) return current;
    std::size_t i = 0;
    while (i < rest.size() && is_scan_space(rest[i])) ++i;
    std::size_t end = i;
    while (end < rest.size() && !is_scan_space(rest[end])) ++end;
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
