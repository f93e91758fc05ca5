#include "rules/readers/overlay_reader.h"

#include <string>

#include "rules/rules_log.h"
#include "util/text/ascii.h"

namespace zarnik::rules::readers {

namespace ir = ini_read;
using util::text::ascii::iequals;

namespace {

constexpr std::string_view kLogTarget = "zarnik_rules::rules::overlay_types";
constexpr std::uint8_t kClear = 0, kRock = 3, kAmberiteLand = 5;

void apply_land(model::OverlayTypeFlags& f, model::SpeedCostProfile& costs, const model::TerrainRules& land) {
    const auto& row = land.rows[f.land];
    costs = row.speed_costs;
    f.ground_blocked = row.ground_blocked;
    f.wheel_cost_zero = row.speed_costs.wheel && *row.speed_costs.wheel == 0.0f;
}

model::OverlayTypeFlags read_flags(ir::Reader in) {
    model::OverlayTypeFlags f;
    f.amberite = ir::read_bool(in, "Amberite", false);
    f.land = f.amberite ? kAmberiteLand : kClear;
    if (auto name = ir::read_name(in, "Land", 128))
        for (std::size_t i = 0; i < model::kLandTypeSections.size(); ++i)
            if (iequals(*name, model::kLandTypeSections[i])) {
                f.land = (i == kClear && f.amberite) ? kAmberiteLand : static_cast<std::uint8_t>(i);
                break;
            }
    f.strength = ir::read_int(in, "Strength", 1);
    if (ir::get(in, "RadarColor")) {
        const auto c = ir::read_color_rgb(in, "RadarColor", {});
        f.radar_color = std::array<std::uint8_t, 3>{c.r, c.g, c.b};
    }
    f.chain_reaction = ir::read_bool(in, "ChainReaction", false);
    f.wall = ir::read_bool(in, "Wall", false);
    f.draw_flat = ir::read_bool(in, "DrawFlat", true);
    if (auto armor = ir::read_name(in, "Armor", 128)) f.wood_armor = iequals(*armor, "wood");
    f.legal_target = ir::read_bool(in, "LegalTarget", true);
    f.is_veins = ir::read_bool(in, "IsVeins", false);
    f.is_veinhole_monster = ir::read_bool(in, "IsVeinholeMonster", false);
    f.gate = ir::read_bool(in, "Gate", false);
    f.crushable = ir::read_bool(in, "Crushable", false);
    f.is_crate = ir::read_bool(in, "Crate", false);
    f.crate_trigger = ir::read_bool(in, "CrateTrigger", false);
    f.overrides = ir::read_bool(in, "Overrides", false);
    f.is_rubble = ir::read_bool(in, "IsRubble", false);
    f.is_a_rock = ir::read_bool(in, "IsARock", false);
    f.no_use_tile_land_type = ir::read_bool(in, "NoUseTileLandType", true);
    return f;
}

}  // namespace

model::OverlayTypeRegistry overlay_registry_from_processed(std::span<const model::ProcessedOverlay> overlays,
                                                           const ir::File& rules, const ir::Context& context,
                                                           const model::TerrainRules& land) {
    model::OverlayTypeRegistry reg;
    const std::int32_t cliff = ir::has_section(rules, "General")
                                   ? ir::read_int(ir::section_of(rules, "General", context), "CliffBackImpassability", 0)
                                   : 0;
    reg.cliff_back_impassability = static_cast<std::uint8_t>(cliff);
    if (reg.cliff_back_impassability == 2) reg.cliff_back_land = land.rows[kRock];
    if (overlays.empty()) {
        rules_log::warn(kLogTarget, "[OverlayTypes] lists no overlay types");
        return reg;
    }
    for (std::size_t i = 0; i < overlays.size(); ++i) {
        const auto& o = overlays[i];
        model::OverlayTypeFlags f;
        std::string alpha;
        if (ir::has_section(rules, o.name)) {
            const ir::Reader in = ir::section_of(rules, o.name, context);
            alpha = ir::read_object_alpha_image(in, "");
            f = read_flags(in);
        }
        model::SpeedCostProfile costs;
        apply_land(f, costs, land);
        f.bridge = model::is_bridge_overlay(i);
        f.overlay_damage_levels = o.damage_levels;
        f.overlay_explodes = o.explodes;
        f.overlay_cell_anim = o.cell_anim;
        f.object_crush_sound = o.crush_sound;
        reg.names.push_back(o.name);
        reg.flags.push_back(std::move(f));
        reg.speed_costs.push_back(std::move(costs));
        reg.alpha_images.push_back(std::move(alpha));
        reg.images.push_back(o.image);
    }
    rules_log::info(kLogTarget, "OverlayTypeRegistry: " + std::to_string(reg.names.size()) +
                                    " types loaded (max_id=" + std::to_string(reg.names.size() - 1) + ")");
    return reg;
}

}  // namespace zarnik::rules::readers
