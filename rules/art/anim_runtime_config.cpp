#include "rules/art/anim_runtime_config.h"

#include <algorithm>
#include <array>
#include <bit>

#include "rules/ini/classic_readers.h"
#include "rules/ini/ozzar_readers.h"
#include "util/fatal.h"
#include "util/text/ascii.h"

namespace zarnik::rules::art {

namespace {

namespace ascii = util::text::ascii;
using ini::SectionReader;

double read_f64(SectionReader in, std::string_view key, double def) {
    return std::bit_cast<double>(ini::read_double_bits(in, key, std::bit_cast<std::uint64_t>(def)));
}

void word(util::save::StateHasher& h, std::uint64_t v) { h.write_word(v); }
void i32(util::save::StateHasher& h, std::int32_t v) { h.write_word(static_cast<std::uint32_t>(v)); }
void f64(util::save::StateHasher& h, double v) { h.write_word(std::bit_cast<std::uint64_t>(v)); }
void text(util::save::StateHasher& h, std::string_view s) {
    h.write(s);
    h.write_word(255u);
}
void opt_text(util::save::StateHasher& h, const std::optional<std::string>& s) {
    word(h, s ? 1 : 0);
    if (s) text(h, *s);
}
void opt_i32(util::save::StateHasher& h, const std::optional<std::int32_t>& v) {
    word(h, v ? 1 : 0);
    if (v) i32(h, *v);
}

}  // namespace

std::optional<HouseSelector> house_selector_from_name(std::string_view text) {
    static constexpr std::array<std::string_view, 8> kNames{"default",  "invoker", "killer",  "victim",
                                                            "civilian", "special", "neutral", "random"};
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (ascii::iequals(text, kNames[i])) return static_cast<HouseSelector>(i);
    }
    return std::nullopt;
}

AnimLayer AnimLayer::from_ini(SectionReader section) {
    const std::string v = ascii::lower(ini::read_string(section, "Layer", "Air", 128));
    if (v == "ground") return {Ground, 0};
    if (v == "top") return {Top, 0};
    if (v == "air") return {Number, 3};
    if (v == "surface") return {Number, 1};
    if (v == "underground") return {Number, 0};
    return {Number, -1};
}

AnimTypeRuntimeConfig parse_anim_runtime_config(SectionReader in) {
    AnimTypeRuntimeConfig c;
    c.art_read = true;
    c.image = ini::read_string(in, "Image", in.section().name(), 25);
    c.alpha_image = ini::read_object_alpha_image(in, "");
    c.start = ini::read_int(in, "Start", 0);
    c.loop_start = ini::read_int(in, "LoopStart", 0);
    if (in.is_present("LoopEnd")) {
        c.loop_end = ini::read_int(in, "LoopEnd", 0);
        c.loop_end_key = c.loop_end;
    }
    if (in.is_present("End")) {
        c.end = ini::read_int(in, "End", 0);
        c.end_key = c.end;
    }
    c.loop_count = ini::read_int(in, "LoopCount", 0);
    const std::int32_t rate = ini::read_int(in, "Rate", -1);
    c.frame_delay = rate == -1 ? 1 : rate <= 0 ? 0 : static_cast<std::uint16_t>(900 / rate);
    c.normalized = ini::read_bool(in, "Normalized", false);
    c.amberite_chain_reaction = ini::read_bool(in, "AmberiteChainReaction", false);
    c.is_amberite = ini::read_bool(in, "IsAmberite", false);
    c.hide_if_no_ore = ini::read_bool(in, "HideIfNoOre", false);
    c.is_animated_amberite = ini::read_bool(in, "IsAnimatedAmberite", false);
    c.amberite_spread_radius = ini::read_int(in, "AmberiteSpreadRadius", 0);
    c.make_infantry = ini::read_int(in, "MakeInfantry", -1);
    if (in.ozzar()) {
        ini::ozzar_read(in.recorder(), [&] {
            if (auto v = ini::read_name(in, "MakeInfantryOwner", 2048)) {
                c.make_infantry_owner = house_selector_from_name(*v).value_or(HouseSelector::Invoker);
            }
            if (auto v = ini::read_name(in, "CustomPalette", 2048)) c.custom_palette = std::string(*v);
        });
    }
    c.bouncer = ini::read_bool(in, "Bouncer", false);
    c.spawn_count = std::min(ini::read_int(in, "SpawnCount", 0), 256);
    c.running_frames = ini::read_int(in, "RunningFrames", 0);
    c.damage = read_f64(in, "Damage", 0.0);
    c.damage_radius = ini::read_int(in, "DamageRadius", 0);
    c.elasticity = read_f64(in, "Elasticity", c.elasticity);
    c.min_z_vel = read_f64(in, "MinZVel", 3.5);
    c.max_xy_vel = read_f64(in, "MaxXYVel", 15.0);
    c.is_meteor = ini::read_bool(in, "IsMeteor", false);
    c.is_veins = ini::read_bool(in, "IsVeins", false);
    c.is_flaming_guy = ini::read_bool(in, "IsFlamingGuy", false);
    c.scorch = ini::read_bool(in, "Scorch", false);
    c.crater = ini::read_bool(in, "Crater", false);
    c.force_big_craters = ini::read_bool(in, "ForceBigCraters", false);
    c.sticky = ini::read_bool(in, "Sticky", false);
    c.psi_warning = ini::read_bool(in, "PsiWarning", false);
    c.double_thick = ini::read_bool(in, "DoubleThick", false);
    c.flamer = ini::read_bool(in, "Flamer", false);
    c.num_particles = std::min(ini::read_int(in, "NumParticles", 0), 256);
    if (in.ozzar()) {
        c.spawns_particle_range = {ini::read_ozzar_leptons(in, "SpawnsParticle.RangeMinimum", 0),
                                   ini::read_ozzar_leptons(in, "SpawnsParticle.RangeMaximum", 0)};
        c.damage_delay = ini::read_ozzar_int(in, "Damage.Delay", 0);
    }
    c.should_fog_remove = ini::read_bool(in, "ShouldFogRemove", true);
    c.should_use_cell_drawer = ini::read_bool(in, "ShouldUseCellDrawer", true);
    c.detail_level = ini::read_int(in, "DetailLevel", 0);
    c.trailer_seperation = ini::read_int(in, "TrailerSeperation", 0);
    if (in.is_present("RandomLoopDelay")) {
        const auto v = ini::read_minmax(in, "RandomLoopDelay", {0, 0});
        c.random_loop_delay = std::pair{v[0], v[1]};
    }
    const auto rr = ini::read_minmax(in, "RandomRate", {-1, -1});
    const std::int32_t high = rr[1] > 0 ? 900 / rr[1] : 0;
    const std::int32_t low = rr[0] > 0 ? std::min(900 / rr[0], high) : 0;
    if (high != 0) c.random_rate = std::pair{static_cast<std::uint16_t>(low), static_cast<std::uint16_t>(high)};
    c.y_draw_offset = ini::read_int(in, "YDrawOffset", 0);
    c.z_adjust = ini::read_int(in, "ZAdjust", 0);
    c.y_sort_adjust = ini::read_int(in, "YSortAdjust", 0);
    c.layer = AnimLayer::from_ini(in);
    c.flat = ini::read_bool(in, "Flat", false);
    c.tiled = ini::read_bool(in, "Tiled", false);
    c.translucency = ini::read_int(in, "Translucency", 0);
    c.translucency_detail_level = ini::read_int(in, "TranslucencyDetailLevel", 0);
    c.translucent = ini::read_bool(in, "Translucent", false);
    c.alt_palette = ini::read_bool(in, "AltPalette", false);
    c.use_normal_light = ini::read_bool(in, "UseNormalLight", false);
    c.shadow = ini::read_bool(in, "Shadow", false);
    c.ping_pong = ini::read_bool(in, "PingPong", false);
    c.reverse = ini::read_bool(in, "Reverse", false);
    return c;
}

AnimTypeRuntimeConfig unread_anim_type_config(std::string_view name) {
    const ini::IniSection empty{std::string(name)};
    AnimTypeRuntimeConfig c = parse_anim_runtime_config(empty);
    c.art_read = false;
    c.image = std::string(name);
    return c;
}

void AnimTypeRuntimeConfig::hash(util::save::StateHasher& h) const {
    word(h, art_read);
    text(h, image);
    text(h, alpha_image);
    i32(h, start);
    i32(h, loop_start);
    i32(h, loop_end);
    i32(h, end);
    for (const auto* v : {&end_key, &loop_end_key, &frame_count, &shadow_frame_offset, &shape_height}) opt_i32(h, *v);
    i32(h, loop_count);
    word(h, frame_delay);
    for (bool b : {normalized, amberite_chain_reaction, is_amberite, hide_if_no_ore, is_animated_amberite}) word(h, b);
    i32(h, amberite_spread_radius);
    opt_text(h, amberite_spawn_type);
    i32(h, make_infantry);
    word(h, bouncer);
    opt_text(h, spawns);
    i32(h, spawn_count);
    i32(h, running_frames);
    f64(h, damage);
    opt_text(h, warhead);
    i32(h, damage_radius);
    f64(h, elasticity);
    f64(h, min_z_vel);
    f64(h, max_xy_vel);
    for (bool b : {is_meteor, is_veins, is_flaming_guy, scorch, crater, force_big_craters, sticky, psi_warning,
                   double_thick, flamer}) {
        word(h, b);
    }
    opt_text(h, spawns_particle);
    i32(h, num_particles);
    word(h, should_fog_remove);
    word(h, should_use_cell_drawer);
    i32(h, detail_level);
    for (const auto* s : {&next, &bounce_anim, &expire_anim, &trailer_anim}) opt_text(h, *s);
    i32(h, trailer_seperation);
    word(h, random_loop_delay ? 1 : 0);
    if (random_loop_delay) {
        i32(h, random_loop_delay->first);
        i32(h, random_loop_delay->second);
    }
    word(h, random_rate ? 1 : 0);
    if (random_rate) {
        word(h, random_rate->first);
        word(h, random_rate->second);
    }
    i32(h, y_draw_offset);
    i32(h, z_adjust);
    i32(h, y_sort_adjust);
    word(h, static_cast<std::uint8_t>(layer.kind));
    if (layer.kind == AnimLayer::Number) i32(h, layer.number);
    word(h, flat);
    word(h, tiled);
    i32(h, translucency);
    i32(h, translucency_detail_level);
    for (bool b : {translucent, alt_palette, use_normal_light, shadow, ping_pong, reverse}) word(h, b);
    opt_text(h, start_sound);
    opt_text(h, stop_sound);
    if (bounce_sound || expire_sound) {
        opt_text(h, bounce_sound);
        opt_text(h, expire_sound);
    }
    const bool ozzar_defaults = make_infantry_owner == HouseSelector::Invoker && !custom_palette &&
                                spawns_particle_range == std::pair{0, 0} && damage_delay == 0 && !weapon;
    if (!ozzar_defaults) {
        word(h, static_cast<std::uint8_t>(make_infantry_owner));
        opt_text(h, custom_palette);
        word(h, 2);
        std::array<std::uint8_t, 8> range{};
        for (int i = 0; i < 4; ++i) {
            range[static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(static_cast<std::uint32_t>(spawns_particle_range.first) >> (8 * i));
            range[static_cast<std::size_t>(4 + i)] =
                static_cast<std::uint8_t>(static_cast<std::uint32_t>(spawns_particle_range.second) >> (8 * i));
        }
        h.write(range);
        i32(h, damage_delay);
        opt_text(h, weapon);
    }
}

namespace next_anim_configs_serial {

std::uint64_t draw() {
    static std::atomic<std::uint64_t> serials{0};
    return serials.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace next_anim_configs_serial

AnimConfigs::AnimConfigs() : serial_(next_anim_configs_serial::draw()) {}

AnimConfigHandle AnimConfigs::add(std::string name, AnimTypeRuntimeConfig config) {
    ZARNIK_ASSERT(configs_.size() < (std::uint64_t{1} << 32), "fewer than 2^32 AnimTypes");
    const auto handle = static_cast<AnimConfigHandle>(configs_.size());
    configs_.push_back(std::move(config));
    index_.insert_or_assign(std::move(name), handle);
    serial_ = next_anim_configs_serial::draw();
    return handle;
}

void AnimConfigs::insert(std::string name, AnimTypeRuntimeConfig config) {
    if (AnimTypeRuntimeConfig* existing = get_mut(name)) {
        *existing = std::move(config);
        return;
    }
    add(std::move(name), std::move(config));
}

const AnimTypeRuntimeConfig* AnimConfigs::get(std::string_view name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &configs_[it->second];
}

AnimTypeRuntimeConfig* AnimConfigs::get_mut(std::string_view name) {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &configs_[it->second];
}

std::optional<AnimConfigHandle> AnimConfigs::handle(std::string_view name) const {
    auto it = index_.find(name);
    if (it == index_.end()) return std::nullopt;
    return it->second;
}

}  // namespace zarnik::rules::art
