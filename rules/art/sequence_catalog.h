#pragma once
// The animation sequence catalog: every infantry, building, SHP vehicle and
// SHP aircraft type ID with its sequence set. The rule set resolves its type
// lists to the inputs below and rebuilds the catalog when it projects its
// rules or installs new art.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "rules/art/animation_sequence.h"
#include "rules/art/shp_vehicle_sequence.h"

namespace zarnik::rules::art::animation_sequence {

struct InfantryInput {
    std::string id;
    SequenceSet set;  // `InfantrySequenceBank::sequence_set` of the type's bank
};

struct ShpTypeInput {
    std::string id;
    // The type's art entry (resolved for its ID and image); none when missing.
    std::optional<ShpFrameCounts> art;
    bool art_voxel = false;
    std::uint32_t walk_rate = 0;  // "WalkRate"
    std::uint32_t idle_rate = 0;  // "IdleRate"
    bool turret = false;
    const UnitShpReadState* retained = nullptr;  // vehicles: the state the rule set retains
};

// Type lists in rules order; names without a type are left out by the caller.
struct CatalogInput {
    std::vector<InfantryInput> infantry;
    std::vector<std::string> buildings;
    std::vector<ShpTypeInput> vehicles;
    std::vector<ShpTypeInput> aircraft;
};

// A vehicle type whose SHP read state was not retained: a corrupt rules
// state, reported to the caller rather than stopping the program.
struct SequenceCatalogError {
    std::string type_id;
    std::string display() const;
    friend bool operator==(const SequenceCatalogError&, const SequenceCatalogError&) = default;
};

// Infantry, then buildings, then vehicles, then aircraft; a later entry under
// the same ID replaces an earlier one.
std::expected<SequenceCatalog, SequenceCatalogError> build_animation_sequence_catalog(const CatalogInput& input);

}  // namespace zarnik::rules::art::animation_sequence
