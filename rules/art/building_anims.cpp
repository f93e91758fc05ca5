#include "rules/art/building_anims.h"

#include <array>

#include "rules/ini/classic_readers.h"
#include "rules/model/object_type.h"

namespace zarnik::rules::art {

namespace {

struct Family {
    std::string_view name;
    std::uint8_t first_slot;
    std::uint8_t role;
    bool suffixes;     // "Two", "Three", "Four" follow the plain key
    bool power_keys;   // the slot's four power keys are read
};

constexpr std::array<Family, 8> kFamilies{{{"ActiveAnim", 3, 0, true, true},
                                           {"PreProductionAnim", 7, 3, false, false},
                                           {"ProductionAnim", 8, 4, false, false},
                                           {"SpecialAnim", 10, 3, true, true},
                                           {"SuperAnim", 14, 2, true, true},
                                           {"IdleAnim", 18, 1, false, true},
                                           {"LowPower", 19, 3, false, true},
                                           {"SuperLowPower", 20, 3, false, true}}};
constexpr std::array<std::string_view, 4> kSuffixes{"", "Two", "Three", "Four"};

const ini::IniFile& no_sections() {
    static const ini::IniFile empty = ini::IniFile::from_str("", ini::IniDialect::Classic);
    return empty;
}

std::uint16_t delay_ms(std::int32_t rate) {
    if (rate == -1) return 67;
    if (rate < 1 || rate > 900) return 0;
    return static_cast<std::uint16_t>((900 / rate) * 1000 / 15);
}

void apply_timing(BuildingAnimConfig& c, const BuildingAnimVariant& v) {
    c.loop_start = v.loop_start;
    c.loop_end = v.loop_end;
    c.loop_count = v.loop_count;
    c.frame_delay_ms = v.frame_delay_ms;
    c.start = v.start;
    c.ping_pong = v.ping_pong;
}

std::optional<BuildingAnimVariant> variant_if_named(std::string_view name, const ini::IniFile& art) {
    if (name.empty()) return std::nullopt;
    return parse_building_anim_variant(name, art);
}

void hash_variant_timing(util::save::StateHasher& h, std::uint16_t loop_start, std::uint16_t loop_end,
                         std::int32_t loop_count, std::uint16_t delay, std::uint16_t start, bool ping_pong) {
    h.write_word(loop_start);
    h.write_word(loop_end);
    h.write_word(static_cast<std::uint32_t>(loop_count));
    h.write_word(delay);
    h.write_word(start);
    h.write_word(ping_pong);
}

}  // namespace

BuildingAnimVariant parse_building_anim_variant(std::string_view name, const ini::IniFile& art) {
    const ini::IniSection* found = art.section(name);
    const ini::IniSection& s = found ? *found : ini::IniSection::empty();
    BuildingAnimVariant v;
    v.name = std::string(name);
    v.loop_start = static_cast<std::uint16_t>(ini::read_int(s, "LoopStart", 0));
    v.loop_end = static_cast<std::uint16_t>(ini::read_int(s, "LoopEnd", 0));
    v.loop_count = ini::read_int(s, "LoopCount", 0);
    v.frame_delay_ms = delay_ms(ini::read_int(s, "Rate", -1));
    v.start = static_cast<std::uint16_t>(ini::read_int(s, "Start", 0));
    v.ping_pong = ini::read_bool(s, "PingPong", false);
    return v;
}

void read_building_anim_power(ini::SectionReader section, BuildingAnimPower& power) {
    for (const Family& f : kFamilies) {
        if (!f.power_keys) continue;
        for (std::size_t i = 0; i < (f.suffixes ? kSuffixes.size() : 1); ++i) {
            const std::string key = std::string(f.name) + std::string(kSuffixes[i]);
            SlotPower& p = power[f.first_slot + i];
            p.powered = ini::read_bool(section, key + "Powered", p.powered);
            p.powered_light = ini::read_bool(section, key + "PoweredLight", p.powered_light);
            p.powered_effect = ini::read_bool(section, key + "PoweredEffect", p.powered_effect);
            p.powered_special = ini::read_bool(section, key + "PoweredSpecial", p.powered_special);
        }
    }
}

std::vector<BuildingAnimConfig> read_building_anims(ini::SectionReader section, const ini::IniFile& art) {
    std::vector<BuildingAnimConfig> out;
    for (std::uint8_t n = 1; n <= 3; ++n) {
        const std::string k = "PowerUp" + std::to_string(n);
        model::BuildingPowerUpArt p;
        if (auto v = ini::read_name(section, k + "Anim", 16)) p.normal_name = std::string(*v);
        if (auto v = ini::read_name(section, k + "DamagedAnim", 16)) p.damaged_name = std::string(*v);
        p.location = {ini::read_int(section, k + "LocXX", 0), ini::read_int(section, k + "LocYY", 0),
                      ini::read_int(section, k + "LocZZ", 0)};
        p.y_sort = ini::read_int(section, k + "YSort", 0);
        BuildingAnimConfig c;
        c.slot = static_cast<std::uint8_t>(n - 1);
        c.name = p.normal_name;
        apply_timing(c, parse_building_anim_variant(c.name, art));
        c.damaged = variant_if_named(p.damaged_name, art);
        c.x = p.location[0];
        c.y = p.location[1];
        c.y_sort = p.y_sort;
        c.z_adjust = p.location[2];
        out.push_back(std::move(c));
    }
    for (const Family& f : kFamilies) {
        for (std::size_t i = 0; i < (f.suffixes ? kSuffixes.size() : 1); ++i) {
            const std::string key = std::string(f.name) + std::string(kSuffixes[i]);
            std::string name = ini::read_string(section, key, "", 16);
            const auto damaged = ini::read_name(section, key + "Damaged", 16);
            const auto garrisoned = ini::read_name(section, key + "Garrisoned", 16);
            const std::string damaged_name = damaged ? std::string(*damaged) : name;
            const std::string garrisoned_name = garrisoned ? std::string(*garrisoned) : name;
            if (name.empty() && damaged_name.empty() && garrisoned_name.empty()) continue;
            BuildingAnimConfig c;
            c.x = ini::read_int(section, key + "X", 0);
            c.y = ini::read_int(section, key + "Y", 0);
            c.y_sort = ini::read_int(section, key + "YSort", 0);
            c.z_adjust = ini::read_int(section, key + "ZAdjust", 0);
            apply_timing(c, parse_building_anim_variant(name, art));
            c.damaged = variant_if_named(damaged_name, art);
            c.garrisoned = variant_if_named(garrisoned_name, art);
            c.name = std::move(name);
            c.base_variant = i == 0;
            c.role = f.role;
            c.slot = static_cast<std::uint8_t>(f.first_slot + i);
            out.push_back(std::move(c));
        }
    }
    return out;
}

BuildingAnimConfig building_power_up_config(std::uint8_t slot, const model::BuildingPowerUpArt& art) {
    BuildingAnimConfig c;
    c.slot = slot;
    c.name = art.normal_name;
    c.damaged = variant_if_named(art.damaged_name, no_sections());
    c.x = art.location[0];
    c.y = art.location[1];
    c.y_sort = art.y_sort;
    c.z_adjust = art.location[2];
    return c;
}

BuildingAnimConfig building_turret_anim_config(const model::ObjectType& t) {
    BuildingAnimConfig c;
    c.slot = kTurretSlot;
    c.name = t.turret_anim.value_or("");
    const std::optional<std::string>& damaged = t.turret_anim_damaged ? t.turret_anim_damaged : t.turret_anim;
    if (damaged) c.damaged = variant_if_named(*damaged, no_sections());
    c.garrisoned = variant_if_named(c.name, no_sections());
    c.x = t.turret_anim_x;
    c.y = t.turret_anim_y;
    c.y_sort = t.turret_anim_y_sort;
    c.z_adjust = t.turret_anim_z_adjust;
    return c;
}

std::optional<BuildingAnimConfig> shp_turret_anim_config(const model::ObjectType& t) {
    if (t.category != model::ObjectCategory::Building || t.turret_anim_is_voxel || !t.turret_anim) return std::nullopt;
    return building_turret_anim_config(t);
}

void BuildingAnimConfig::hash(util::save::StateHasher& h) const {
    h.write_word(slot);
    h.write(name);
    h.write_word(255u);
    for (const auto* v : {&damaged, &garrisoned}) {
        h.write_word(v->has_value() ? 1u : 0u);
        if (*v) {
            h.write((*v)->name);
            h.write_word(255u);
            hash_variant_timing(h, (*v)->loop_start, (*v)->loop_end, (*v)->loop_count, (*v)->frame_delay_ms,
                                (*v)->start, (*v)->ping_pong);
        }
    }
    h.write_word(role);
    h.write_word(base_variant);
    for (std::int32_t v : {x, y, y_sort, z_adjust}) h.write_word(static_cast<std::uint32_t>(v));
    hash_variant_timing(h, loop_start, loop_end, loop_count, frame_delay_ms, start, ping_pong);
}

}  // namespace zarnik::rules::art
