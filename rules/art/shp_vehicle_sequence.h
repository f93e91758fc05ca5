#pragma once
// SHP vehicle sequences: the frame blocks of a vehicle or aircraft drawn from
// an SHP file (walk, stand, fire, death, turret), read per rule layer for
// vehicles and taken from the art entry's frame counts for aircraft.

#include <cstdint>
#include <optional>

#include "rules/art/animation_sequence.h"
#include "rules/ini/section_reader.h"
#include "util/save/saved.h"

namespace zarnik::rules::art {

struct UnitShpReadState {
    std::int8_t walk_frames = 12;
    std::int8_t firing_frames = 0;
    std::int32_t standing_frames = 0;
    std::int32_t death_frames = 0;
    std::int32_t death_frame_rate = 1;
    std::int32_t facings = 8;
    std::int32_t start_stand_frame = -1;
    std::int32_t start_walk_frame = -1;
    std::int32_t start_firing_frame = -1;
    std::int32_t start_death_frame = -1;
    std::int32_t max_death_counter = -1;

    // Reads one layer from the art section of the vehicle's image.
    void read_pass(ini::SectionReader art_section, bool turret);

    friend bool operator==(const UnitShpReadState&, const UnitShpReadState&) = default;
    ZARNIK_SAVED(UnitShpReadState, walk_frames, firing_frames, standing_frames, death_frames, death_frame_rate,
                 facings, start_stand_frame, start_walk_frame, start_firing_frame, start_death_frame,
                 max_death_counter)
};

// The frame counts of an art entry that SHP aircraft sequences read.
struct ShpFrameCounts {
    std::int32_t facings = 0;
    std::optional<std::int32_t> walk_frames;
    std::optional<std::int32_t> firing_frames;
    std::optional<std::int32_t> standing_frames;
};

namespace shp_vehicle_sequence {

SequenceSet build_shp_vehicle_sequences(const ShpFrameCounts& entry, std::uint32_t walk_rate, std::uint32_t idle_rate,
                                        const UnitShpReadState* state, bool turret);

}  // namespace shp_vehicle_sequence

}  // namespace zarnik::rules::art
