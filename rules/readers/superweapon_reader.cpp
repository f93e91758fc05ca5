#include "rules/readers/superweapon_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "rules/ini/ini_value.h"
#include "util/text/ascii.h"

namespace zarnik::rules::readers {

namespace ir = ini_read;
namespace iv = ini::ini_value;
using model::SuperWeaponKind;
using model::SuperWeaponType;

std::optional<model::SuperWeaponRange> read_ozzar_sw_range(ir::Reader in) {
    auto scope = ir::ozzar_scope(in);
    auto value = ir::read_name(in, "SW.Range", ir::kExtensionBuffer);
    if (!value) return std::nullopt;
    auto tokens = iv::strtok(*value, ",");
    auto first = tokens.next();
    if (!first) return std::nullopt;
    model::SuperWeaponRange r;
    r.radius = static_cast<float>(iv::try_parse_leading_f64(*first, false).value_or(0.0));
    auto second = tokens.next();
    r.height = second ? iv::crt_atoi(*second) : 0;
    return r;
}

namespace {

// Classic (0 to 11) and Ozzar clicks are handled by the extension for every
// kind but ForceShield and IonCannon.
bool ozzar_handles_clicks(std::optional<SuperWeaponKind> k) {
    return k && *k != SuperWeaponKind::ForceShield && *k != SuperWeaponKind::IonCannon;
}

std::int32_t frames_of_minutes(double minutes) {
    const double frames = minutes * 900.0;
    if (std::isnan(frames)) return 0;
    if (frames >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (frames <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(frames);
}

std::optional<std::string> owned(std::optional<std::string_view> v) {
    return v ? std::optional<std::string>(std::string(*v)) : std::nullopt;
}

std::optional<std::string> ozzar_action(ir::Reader in, SuperWeaponKind kind,
                                        std::optional<model::SuperWeaponRange> range_override,
                                        std::int32_t psychic_reveal_radius) {
    using K = SuperWeaponKind;
    switch (kind) {
    case K::MultiMissile: return "Nuke";
    case K::IronCurtain:
    case K::Protect: return "IronCurtain";
    case K::LightningStorm: return "LightningStorm";
    case K::ChronoSphere: return "ChronoSphere";
    case K::ChronoWarp: return "ChronoWarp";
    case K::ParaDrop:
    case K::AmerParaDrop:
    case K::DropPod: return "ParaDrop";
    case K::PsychicDominator: return "PsychicDominator";
    case K::SpyPlane: return "SpyPlane";
    case K::GeneticConverter: return "GeneticConverter";
    case K::GenericWarhead: return "Attack";
    case K::UnitDelivery: {
        auto v = ir::read_name(in, "Action", 32);
        if (!v || util::text::ascii::iequals(*v, "Custom")) return "ParaDrop";
        return std::string(*v);
    }
    case K::HunterSeeker:
    case K::Battery:
    case K::Firestorm: return std::nullopt;
    case K::EMPulse:
        if (ir::read_ozzar_bool(in, "EMPulse.TargetSelf", false)) return std::nullopt;
        return "Attack";
    case K::PsychicReveal:
    case K::SonarPulse: {
        auto pair = range_override ? range_override : read_ozzar_sw_range(in);
        const float fallback = kind == K::SonarPulse
                                   ? 10.0f
                                   : static_cast<float>(std::min<std::int32_t>(psychic_reveal_radius, 10));
        float radius = pair ? pair->radius : -1.0f;
        if (radius < 0.0f && !(pair && pair->height >= 0)) radius = fallback;
        if (radius < 0.0f) return std::nullopt;
        return kind == K::PsychicReveal ? "PsychicReveal" : "Attack";
    }
    case K::ForceShield:
    case K::IonCannon: break;
    }
    return owned(ir::read_action_name_with(in, "Action", {}));
}

}  // namespace

SuperWeaponType read_superweapon(std::string name, ir::Reader in,
                                 std::optional<model::SuperWeaponRange> range_override,
                                 std::int32_t psychic_reveal_radius) {
    const bool ozzar = ir::ozzar(in);
    SuperWeaponType sw;
    sw.range = ir::read_double_to_float(in, "Range", 0.0f);
    sw.line_multiplier = ir::read_int(in, "LineMultiplier", 0);
    sw.kind = ir::read_string_with(in, "Type", 40, std::optional<SuperWeaponKind>{},
                                   [&](std::size_t, std::optional<SuperWeaponKind> cur, std::string_view v) {
                                       auto k = model::superweapon_kind::from_ini_str(v, ozzar);
                                       return k ? k : cur;
                                   });
    const bool handles_clicks = ozzar && ozzar_handles_clicks(sw.kind);
    if (ozzar) {
        sw.pre_click = sw.kind == SuperWeaponKind::ChronoSphere;
        sw.post_click = sw.kind == SuperWeaponKind::ChronoWarp;
    }
    sw.name = std::move(name);
    sw.ui_name = owned(ir::read_name(in, "UIName", 32));
    sw.recharge_time = ir::read_double_with(in, "RechargeTime", sw.recharge_time, [](std::int32_t cur, double d) {
        return d == 0.0 ? cur : frames_of_minutes(d);
    });
    sw.is_powered = ir::read_bool(in, "IsPowered", true);

    if (sw.kind == SuperWeaponKind::IonCannon) {
        static constexpr std::array<std::string_view, 1> kExtra = {"IonCannon"};
        sw.action = owned(ir::read_action_name_with(in, "Action", kExtra));
    } else if (!ozzar) {
        static constexpr std::array<std::string_view, 3> kExtra = {"NewIronCurtain", "NewChronoSphere",
                                                                   "NewChronoWarp"};
        sw.action = owned(ir::read_action_name_with(in, "Action", kExtra));
    } else if (sw.kind) {
        sw.action = ozzar_action(in, *sw.kind, range_override, psychic_reveal_radius);
    } else {
        sw.action = owned(ir::read_action_name_with(in, "Action", {}));
    }

    if (auto image = ir::read_name(in, "SidebarImage", 256))
        sw.sidebar_image = std::string(iv::truncate_native_bytes(*image, 24));
    sw.sidebar_pcx = ir::read_ozzar_pcx_filename(in, "SidebarPCX");
    {
        auto scope = ir::ozzar_scope(in);
        sw.sidebar_palette = owned(ir::read_name(in, "SidebarPalette", ir::kExtensionBuffer));
    }
    sw.show_timer = ir::read_bool(in, "ShowTimer", false);
    sw.disableable_from_shell = ir::read_bool(in, "DisableableFromShell", false);
    if (ozzar && (sw.kind == SuperWeaponKind::Battery || sw.kind == SuperWeaponKind::Firestorm))
        sw.use_charge_drain = true;
    else
        sw.use_charge_drain = ir::read_bool(in, "UseChargeDrain", false);
    if (!handles_clicks) {
        sw.pre_click = ir::read_bool(in, "PreClick", false);
        sw.post_click = ir::read_bool(in, "PostClick", false);
        sw.pre_dependent =
            ir::read_string_with(in, "PreDependent", 40, std::int32_t{-1}, [&](std::size_t, std::int32_t cur, std::string_view v) {
                auto k = model::superweapon_kind::from_ini_str(v, ozzar);
                return k && static_cast<std::uint8_t>(*k) <= 11 ? static_cast<std::int32_t>(*k) : cur;
            });
    }
    if (ozzar) sw.money_amount = ir::read_ozzar_int(in, "Money.Amount", 0);
    sw.special_sound = owned(ir::read_name(in, "SpecialSound", 128));
    sw.start_sound = owned(ir::read_name(in, "StartSound", 128));
    sw.flash_sidebar_tab_frames = ir::read_int(in, "FlashSidebarTabFrames", -1);
    sw.ai_defend_against = ir::read_bool(in, "AIDefendAgainst", false);
    sw.manual_control = ir::read_bool(in, "ManualControl", false);
    sw.show_cameo = ir::read_bool(in, "SW.ShowCameo", true);
    if (ozzar && sw.kind == SuperWeaponKind::GenericWarhead) {
        auto scope = ir::ozzar_scope(in);
        sw.generic_warhead = model::GenericWarheadSettings{std::nullopt, ir::read_int(in, "SW.Damage", 0)};
    }
    return sw;
}

}  // namespace zarnik::rules::readers
