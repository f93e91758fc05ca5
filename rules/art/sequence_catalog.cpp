#include "rules/art/sequence_catalog.h"

namespace zarnik::rules::art::animation_sequence {

std::string SequenceCatalogError::display() const {
    return "registered UnitType retains its constructor/ART read state: vehicle type \"" + type_id +
           "\" has none";
}

std::expected<SequenceCatalog, SequenceCatalogError> build_animation_sequence_catalog(const CatalogInput& input) {
    SequenceCatalog catalog;
    for (const auto& inf : input.infantry) catalog.insert_or_assign(inf.id, inf.set);
    for (const auto& id : input.buildings) {
        SequenceSet set;
        set.sequences[SequenceKind::Stand] =
            SequenceDef{0, 1, 1, 0, 1, false, std::nullopt, SequenceFollow::loop(), false};
        catalog.insert_or_assign(id, std::move(set));
    }
    for (const auto& v : input.vehicles) {
        if (!v.art) continue;
        if (!v.retained) return std::unexpected(SequenceCatalogError{v.id});
        catalog.insert_or_assign(
            v.id, shp_vehicle_sequence::build_shp_vehicle_sequences(*v.art, v.walk_rate, v.idle_rate, v.retained, v.turret));
    }
    for (const auto& a : input.aircraft) {
        if (!a.art || a.art_voxel || (!a.art->walk_frames && !a.art->firing_frames)) continue;
        catalog.insert_or_assign(
            a.id, shp_vehicle_sequence::build_shp_vehicle_sequences(*a.art, a.walk_rate, a.idle_rate, nullptr, a.turret));
    }
    return catalog;
}

}  // namespace zarnik::rules::art::animation_sequence
