#pragma once
// One infantry sequence value (for example "Struggle=0,1,1,N"):
// start_frame[,frames_per_facing[,facings[,hint]]]. The fields read replace
// their counterparts; the scan stops at the first number that is missing or
// not followed directly by a comma, and a value that does not begin with a
// number keeps the whole entry.

#include <cstdint>
#include <optional>
#include <string_view>

#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers::infantry_sequence {

enum class FacingHint : std::uint8_t { N, NE, E, SE, S, SW, W, NW };

// "N", "NE", ... "NW", upper case only.
std::optional<FacingHint> parse_facing_hint(std::string_view word);

struct InfantrySequenceEntry {
    std::int32_t start_frame = 0;
    std::int32_t frames_per_facing = 0;
    std::int32_t facings = 0;
    std::optional<FacingHint> facing_hint;
    friend bool operator==(const InfantrySequenceEntry&, const InfantrySequenceEntry&) = default;
};

// The parse step over one cut, trimmed value.
InfantrySequenceEntry sequence_step(InfantrySequenceEntry current, std::string_view value);
// The key read with buffer 32, starting from `current`.
InfantrySequenceEntry read_sequence(ini_read::Reader in, std::string_view key, InfantrySequenceEntry current);

}  // namespace zarnik::rules::readers::infantry_sequence
