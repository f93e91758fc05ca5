#pragma once
// Infantry sequences: the 42 classic sequence records of an infantry type,
// read layer by layer from the sequence section its art names, with up to two
// sounds per sequence and a struggle record, and the sequence set built from
// them.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/art/animation_sequence.h"
#include "rules/ini/ini_parser.h"
#include "util/save/saved.h"
#include "util/save/state_hasher.h"

namespace zarnik::rules::art {

inline constexpr std::size_t kInfantrySequenceCount = 42;
inline constexpr std::uint8_t kNoKind = 255;

struct SequenceSoundIndex {
    std::int32_t frame = 0;
    std::int32_t index = 0;  // position of the sound's name in the registry's name list
    friend bool operator==(const SequenceSoundIndex&, const SequenceSoundIndex&) = default;
    ZARNIK_SAVED(SequenceSoundIndex, frame, index)
};

struct SequenceSound {
    std::string sound;
    std::int32_t frame = 0;
    std::uint32_t sequence = 0;
    friend bool operator==(const SequenceSound&, const SequenceSound&) = default;
};

// The sound registry as the sequences see it: the names in registry order,
// and the name of the entry filed under a name, if any.
struct SequenceSoundRegistry {
    std::span<const std::string> names;
    std::function<std::optional<std::string>(std::string_view)> entry_name;
};

struct InfantrySequenceBank {
    std::vector<InfantrySequenceEntry> records = std::vector<InfantrySequenceEntry>(kInfantrySequenceCount);
    std::vector<std::vector<SequenceSoundIndex>> sounds =
        std::vector<std::vector<SequenceSoundIndex>>(kInfantrySequenceCount);
    InfantrySequenceEntry struggle;

    // Reads one rule layer from the art INI for the type's image.
    void read_pass(const ini::IniFile& art, std::string_view image, std::span<const std::string> sound_names);
    SequenceSet sequence_set() const;
    bool valid_saved_state() const;
    std::vector<SequenceSound> bound_sounds(const SequenceSoundRegistry& registry) const;
    void hash(util::save::StateHasher& h) const;

    friend bool operator==(const InfantrySequenceBank&, const InfantrySequenceBank&) = default;
    ZARNIK_SAVED(InfantrySequenceBank, records, sounds, struggle)
};

namespace infantry_sequence {

// The art INI key of a classic sequence index ("Ready", "Guard", ...).
std::string_view sequence_key(std::size_t index);
// The kind of a classic sequence index, 255 for none.
std::uint8_t action_kind(std::size_t index);
std::uint8_t sequence_kind_from_ini_key(std::string_view key);
// "N" to "NW", upper case only; 255 for anything else.
std::uint8_t parse_facing_hint(std::string_view text);
// Parses a sequence value over the current entry.
InfantrySequenceEntry parse_sequence_value(std::string_view value, InfantrySequenceEntry current);
// From 42 records, or 43 with the struggle record.
SequenceSet build_sequence_set_from_records(std::span<const InfantrySequenceEntry> records);

}  // namespace infantry_sequence

}  // namespace zarnik::rules::art
