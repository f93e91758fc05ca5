#include "rules/readers/warhead_reader.h"

#include <algorithm>
#include <utility>

#include "rules/ini/classic_float.h"
#include "rules/ini/ini_value.h"

namespace zarnik::rules::readers {

namespace ir = ini_read;
namespace iv = ini::ini_value;
using model::WarheadType;

VersesTable read_verses(ir::Reader in, const VersesTable& defaults) {
    VersesTable out;
    out.fill(1.0);
    if (!ir::get(in, "Verses")) return out;
    auto value = ir::read_name(in, "Verses", 128);
    if (!value) return defaults;
    auto tokens = iv::strtok(*value, ",");
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto token = tokens.next();
        if (!token) break;
        out[i] = model::warhead_type::verses_value(*token);
    }
    return out;
}

namespace {

std::vector<std::string> owned_list(ir::Reader in, std::string_view key, std::vector<std::string> current) {
    auto list = ir::read_trimmed_list(in, key, ir::kExtensionBuffer);
    if (!list) return current;
    return {list->begin(), list->end()};
}

}  // namespace

void read_shield_warhead(model::ShieldWarheadRules& s, ir::Reader in) {
    ir::pellux_read(in, [&] {
        s.penetrate = ir::read_bool(in, "Shield.Penetrate", s.penetrate);
        s.affect_types = owned_list(in, "Shield.AffectTypes", std::move(s.affect_types));
        s.penetrate_types = owned_list(in, "Shield.Penetrate.Types", std::move(s.penetrate_types));
        s.absorb_percent = ir::read_pellux_nullable_double(in, "Shield.AbsorbPercent", s.absorb_percent);
        s.pass_percent = ir::read_pellux_nullable_double(in, "Shield.PassPercent", s.pass_percent);
        s.received_minimum = ir::read_pellux_nullable_int(in, "Shield.ReceivedDamage.Minimum", s.received_minimum);
        s.received_maximum = ir::read_pellux_nullable_int(in, "Shield.ReceivedDamage.Maximum", s.received_maximum);
        s.received_min_multiplier =
            ir::read_pellux_double(in, "Shield.ReceivedDamage.MinMultiplier", s.received_min_multiplier);
        s.received_max_multiplier =
            ir::read_pellux_double(in, "Shield.ReceivedDamage.MaxMultiplier", s.received_max_multiplier);
        return 0;
    });
}

WarheadType read_warhead(std::string name, ir::Reader in) {
    WarheadType w;
    read_shield_warhead(w.shield, in);
    VersesTable ones;
    ones.fill(1.0);
    w.verses = read_verses(in, ones);

    w.cell_spread = static_cast<double>(ir::read_double_to_float(in, "CellSpread", 0.0f));
    w.cell_inset = ir::read_double_to_float(in, "CellInset", 0.0f);
    w.percent_at_max = static_cast<double>(ir::read_double_to_float(in, "PercentAtMax", 1.0f));
    w.delay_kill_at_max = static_cast<double>(ir::read_double_to_float(in, "DelayKillAtMax", 1.0f));

    if (ir::ozzar(in)) {
        w.debris_maximums =
            ir::not_ozzar_read(in, [&] { return ir::read_ozzar_int_list(in, "DebrisMaximums"); }).value_or(
                std::vector<std::int32_t>{});
    } else {
        w.debris_maximums = ir::read_int_list(in, "DebrisMaximums").value_or(std::vector<std::int32_t>{});
    }

    const std::int32_t max_debris = ir::read_int(in, "MaxDebris", 0);
    const std::int32_t min_debris = ir::read_int(in, "MinDebris", 0);
    w.min_debris = std::clamp(min_debris, 0, 256);
    w.max_debris = std::max(std::min(max_debris, 256), w.min_debris);

    if (ir::ozzar(in)) w.ozzar_verses.emplace();

    w.causes_delay_kill = ir::read_bool(in, "CausesDelayKill", false);
    w.delay_kill_frames = ir::read_int(in, "DelayKillFrames", 5);
    w.wall = ir::read_bool(in, "Wall", false);
    w.wood = ir::read_bool(in, "Wood", false);
    w.fire = ir::read_bool(in, "Fire", false);
    w.penetrates_bunker = ir::read_bool(in, "PenetratesBunker", false);
    w.affects_allies = ir::read_bool(in, "AffectsAllies", true);
    if (ir::get(in, "AffectsOwner")) w.affects_owner = ir::read_bool(in, "AffectsOwner", false);
    w.affects_enemies = ir::read_bool(in, "AffectsEnemies", true);
    w.affects_neutral = ir::read_bool(in, "AffectsNeutral", true);
    w.psychic_damage = ir::read_bool(in, "PsychicDamage", false);
    w.inf_death = ir::read_int(in, "InfDeath", 0);
    w.deform = ir::read_double(in, "Deform", 0.0);
    w.deform_threshhold = ir::read_int(in, "DeformThreshhold", 0);
    w.deform_depth = ir::read_int(in, "DeformDepth", 1);
    w.deform_radius = ir::read_int(in, "DeformRadius", 0);
    w.bullets = ir::read_bool(in, "Bullets", false);
    w.veinhole = ir::read_bool(in, "Veinhole", false);
    w.shake_x_lo = ir::read_int(in, "ShakeXlo", 0);
    w.shake_x_hi = ir::read_int(in, "ShakeXhi", 0);
    w.shake_y_lo = ir::read_int(in, "ShakeYlo", 0);
    w.shake_y_hi = ir::read_int(in, "ShakeYhi", 0);
    w.rocker = ir::read_bool(in, "Rocker", false);
    w.direct_rocker = ir::read_bool(in, "DirectRocker", false);
    w.amberite = ir::read_bool(in, "Amberite", false);
    w.bright = ir::read_bool(in, "Bright", false);
    w.cl_disable_red = ir::read_bool(in, "CLDisableRed", false);
    w.cl_disable_green = ir::read_bool(in, "CLDisableGreen", false);
    w.cl_disable_blue = ir::read_bool(in, "CLDisableBlue", false);
    w.combat_light_size = ir::read_double(in, "CombatLightSize", 0.0);
    w.prone_damage = ir::read_double(in, "ProneDamage", 1.0);
    w.wall_absolute_destroyer = ir::read_bool(in, "WallAbsoluteDestroyer", false);
    w.temporal = ir::read_bool(in, "Temporal", false);
    w.is_locomotor = ir::read_bool(in, "IsLocomotor", false);
    if (auto clsid = ir::read_name(in, "Locomotor", 128)) w.locomotor = model::kind_from_clsid(*clsid);
    w.parasite = ir::read_bool(in, "Parasite", false);
    w.psychedelic = ir::read_bool(in, "Psychedelic", false);
    w.rure_bomb = ir::read_bool(in, "RureBomb", false);
    w.mind_control = ir::read_bool(in, "MindControl", false);
    w.poison = ir::read_bool(in, "Poison", false);
    w.airstrike = ir::read_bool(in, "Airstrike", false);
    ir::pellux_read(in, [&] {
        if (auto text = ir::read_name(in, "AirstrikeTargets", 256))
            if (auto parsed = model::AirstrikeTargets::parse(*text)) w.airstrike_targets = *parsed;
        return 0;
    });
    w.radiation = ir::read_bool(in, "Radiation", false);
    w.culling = ir::read_bool(in, "Culling", false);
    w.paralyzes = ir::read_int(in, "Paralyzes", 0);
    w.sonic = ir::read_bool(in, "Sonic", false);
    w.makes_disguise = ir::read_bool(in, "MakesDisguise", false);
    w.electric_assault = ir::read_bool(in, "ElectricAssault", false);
    w.bomb_disarm = ir::read_bool(in, "BombDisarm", false);
    w.nuke_maker = ir::read_bool(in, "NukeMaker", false);
    w.limpet_factor = ini::classic_float::ftol_f64_low(ir::read_double(in, "LimpetFactor", 0.0));
    w.show_me_the_money = ir::thrane_read(in, [&] { return ir::read_int(in, "ShowMeTheMoney", 0); });
    w.decloak_damaged_targets =
        ir::pellux_read(in, [&] { return ir::read_pellux_nullable_bool(in, "DecloakDamagedTargets", std::nullopt); });

    w.name = std::move(name);
    return w;
}

}  // namespace zarnik::rules::readers
