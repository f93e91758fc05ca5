#include "rules/model/terrain_rules.h"

#include <bit>

#include "util/classic/x87_masked.h"

namespace zarnik::rules::model {

namespace {

using util::classic::MaskedX87Chop53;

bool blocks_ground(std::size_t land) { return land == 2 || land == 3 || land == 4; }

}  // namespace

double SpeedCostProfile::native_speed_multiplier_for(std::uint8_t speed_type) const {
    const std::optional<float>* fields[] = {&foot, &track, &wheel, &hover, &winged, &float_, &amphibious, &float_beach};
    if (speed_type >= 8 || !*fields[speed_type]) return 1.0;
    const float v = **fields[speed_type];
    const auto order = MaskedX87Chop53::compare(MaskedX87Chop53::load_f32(std::bit_cast<std::uint32_t>(v)),
                                                MaskedX87Chop53::load_f64(std::bit_cast<std::uint64_t>(1.0)));
    if (order == util::classic::X87Ordering::Greater) return 1.0;
    return static_cast<double>(v);
}

void SpeedCostProfile::hash_into(util::save::StateHasher& h) const {
    for (const auto* f : {&foot, &track, &wheel, &float_, &amphibious, &float_beach, &hover, &winged}) {
        h.write_word(std::uint32_t{f->has_value() ? 1u : 0u});
        if (*f) h.write_word(std::bit_cast<std::uint32_t>(**f));
    }
}

std::array<LandTypeSemantics, 12> TerrainRules::default_rows() {
    std::array<LandTypeSemantics, 12> rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto& c = rows[i].speed_costs;
        c = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        rows[i].ground_blocked = blocks_ground(i);
    }
    return rows;
}

bool TerrainRules::valid_saved_state() const {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        if (r.ground_blocked != blocks_ground(i)) return false;
        const auto& c = r.speed_costs;
        for (const auto* f : {&c.foot, &c.track, &c.wheel, &c.float_, &c.amphibious, &c.float_beach, &c.hover, &c.winged})
            if (!f->has_value()) return false;
    }
    return true;
}

std::uint8_t compare_speed_to_one_percent(float speed) {
    const auto order = MaskedX87Chop53::compare(MaskedX87Chop53::load_f32(std::bit_cast<std::uint32_t>(speed)),
                                                MaskedX87Chop53::load_f64(std::bit_cast<std::uint64_t>(0.01)));
    return static_cast<std::uint8_t>(order);
}

}  // namespace zarnik::rules::model
