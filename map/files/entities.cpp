#include "map/files/entities.h"

#include <algorithm>

#include "map/files/map_ini.h"
#include "map/files/map_log.h"
#include "rules/ini/ini_value.h"

namespace zarnik::map::files {

namespace {

using rules::ini::ini_value::crt_atoi;

// The classic mission names in mission order.
constexpr std::string_view kMissionNames[] = {
    "Sleep",     "Attack",   "Move",      "QMove",       "Retreat",           "Guard",
    "Sticky",    "Enter",    "Capture",   "Eaten",       "Harvest",           "Area Guard",
    "Return",    "Stop",     "Ambush",    "Hunt",        "Unload",            "Sabotage",
    "Construction", "Selling", "Repair", "Rescue",      "Missile",           "Harmless",
    "Open",      "Patrol",   "ParadropApproach", "ParadropOverfly", "Wait", "AttackMove",
    "SpyplaneApproach", "SpyplaneOverfly",
};

const std::string* field(const std::vector<std::string>& f, std::size_t i) { return i < f.size() ? &f[i] : nullptr; }
std::int32_t num(const std::vector<std::string>& f, std::size_t i, std::int32_t def) {
    return i < f.size() ? crt_atoi(f[i]) : def;
}
bool flag(const std::vector<std::string>& f, std::size_t i, bool def) {
    return i < f.size() ? crt_atoi(f[i]) != 0 : def;
}
std::optional<std::string> text(const std::vector<std::string>& f, std::size_t i) {
    if (i >= f.size()) return std::nullopt;
    return f[i];
}
std::uint8_t facing(std::int32_t v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

std::optional<std::uint16_t> coordinate(const std::string& raw) {
    const auto low = static_cast<std::uint16_t>(static_cast<std::uint32_t>(crt_atoi(raw)) & 0xFFFF);
    if (static_cast<std::int16_t>(low) < 0) return std::nullopt;
    return low;
}

bool read_cell(const std::vector<std::string>& f, std::string_view category, std::string_view key, MapEntity& e) {
    auto x = coordinate(f[3]);
    if (!x) {
        map_log::warn("[{}] key {}: invalid X '{}'", category, key, f[3]);
        return false;
    }
    auto y = coordinate(f[4]);
    if (!y) {
        map_log::warn("[{}] key {}: invalid Y '{}'", category, key, f[4]);
        return false;
    }
    e.x = *x;
    e.y = *y;
    return true;
}

std::string_view section_of(EntityCategory c) {
    switch (c) {
        case EntityCategory::Unit: return "Units";
        case EntityCategory::Aircraft: return "Aircraft";
        case EntityCategory::Infantry: return "Infantry";
        case EntityCategory::Structure: return "Structures";
    }
    return {};
}

std::optional<MapEntity> parse_infantry(const std::vector<std::string>& f, std::string_view key) {
    MapEntity e;
    e.category = EntityCategory::Infantry;
    e.owner = f[0];
    e.type_name = f[1];
    e.health = crt_atoi(f[2]);
    if (!read_cell(f, "Infantry", key, e)) return std::nullopt;
    const std::int32_t sub = crt_atoi(f[5]);
    e.subcell = static_cast<std::uint8_t>(sub >= 0 && sub <= 4 ? sub : (sub >= 5 && sub <= 255 ? 4 : 0));
    e.mission = mission_from_map_name(f[6]);
    e.facing = facing(crt_atoi(f[7]));
    e.tag = text(f, 8);
    if (f.size() > 9) e.veterancy = crt_atoi(f[9]);
    e.group = num(f, 10, -1);
    e.on_bridge = flag(f, 11, false);
    e.recruitable_a = flag(f, 12, true);
    e.recruitable_b = flag(f, 13, true);
    return e;
}

}  // namespace

std::string_view entity_category_name(EntityCategory category) {
    switch (category) {
        case EntityCategory::Unit: return "Unit";
        case EntityCategory::Infantry: return "Infantry";
        case EntityCategory::Structure: return "Structure";
        case EntityCategory::Aircraft: return "Aircraft";
    }
    return {};
}

std::uint16_t mission_from_map_name(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kMissionNames); ++i) {
        if (kMissionNames[i] == name) return static_cast<std::uint16_t>(i);
    }
    return 0xFFFF;
}

std::vector<std::string> object_line_fields(const rules::ini::IniSection& section, std::string_view key,
                                            std::int32_t format) {
    std::vector<std::string> out;
    auto value = map_ini::read_name(section, key, 128);
    if (!value) return out;
    for (std::string_view piece : map_ini::split_fields(*value)) out.emplace_back(piece);
    if (format < 4 && out.size() >= 4) {
        const std::int32_t c = crt_atoi(out[3]);
        out[3] = std::to_string(c % 128);
        out.insert(out.begin() + 4, std::to_string(c / 128));
    }
    return out;
}

std::optional<MapEntity> parse_common_fields(const std::vector<std::string>& f, EntityCategory category,
                                             std::string_view key) {
    MapEntity e;
    e.category = category;
    e.owner = f[0];
    e.type_name = f[1];
    e.health = crt_atoi(f[2]);
    if (!read_cell(f, entity_category_name(category), key, e)) return std::nullopt;
    e.facing = facing(crt_atoi(f[5]));
    switch (category) {
        case EntityCategory::Unit:
            if (auto m = field(f, 6)) e.mission = mission_from_map_name(*m);
            e.tag = text(f, 7);
            if (f.size() > 8) e.veterancy = crt_atoi(f[8]);
            e.group = num(f, 9, -1);
            e.on_bridge = flag(f, 10, false);
            if (f.size() > 11) e.follows = crt_atoi(f[11]);
            e.recruitable_a = flag(f, 12, true);
            e.recruitable_b = flag(f, 13, true);
            break;
        case EntityCategory::Aircraft:
            if (auto m = field(f, 6)) e.mission = mission_from_map_name(*m);
            e.tag = text(f, 7);
            if (f.size() > 8) e.veterancy = crt_atoi(f[8]);
            e.group = num(f, 9, -1);
            e.recruitable_a = flag(f, 10, true);
            e.recruitable_b = flag(f, 11, true);
            break;
        case EntityCategory::Structure:
            e.tag = text(f, 6);
            e.ai_sellable = flag(f, 7, false);
            e.powered = flag(f, 9, true);
            e.structure.upgrade_count = num(f, 10, 0);
            e.structure.spotlight = num(f, 11, 1);
            e.structure.upgrades = {text(f, 12), text(f, 13), text(f, 14)};
            e.ai_repairable = flag(f, 15, false);
            break;
        case EntityCategory::Infantry: return parse_infantry(f, key);
    }
    return e;
}

std::vector<MapEntity> parse_map_entities(const rules::ini::IniFile& ini, std::int32_t format) {
    std::vector<MapEntity> out;
    std::size_t counts[4] = {};
    const rules::ini::IniSection* derelicts = map_ini::find_section(ini, "ZarnDerelicts");
    for (EntityCategory category :
         {EntityCategory::Unit, EntityCategory::Aircraft, EntityCategory::Infantry, EntityCategory::Structure}) {
        const std::string_view name = section_of(category);
        const rules::ini::IniSection* s = map_ini::find_section(ini, name);
        if (s == nullptr) continue;
        const std::size_t least = category == EntityCategory::Infantry ? 8 : 6;
        for (const std::string& key : s->key_order()) {
            auto fields = object_line_fields(*s, key, format);
            if (fields.size() < least) {
                map_log::warn("[{}] key {}: expected >= {} fields, got {}", name, key, least, fields.size());
                continue;
            }
            auto e = parse_common_fields(fields, category, key);
            if (!e) continue;
            if (category == EntityCategory::Structure && derelicts != nullptr) {
                e->structure.derelict = map_ini::read_bool(*derelicts, key, false);
            }
            ++counts[static_cast<int>(category)];
            out.push_back(std::move(*e));
        }
    }
    map_log::info("Parsed {} map entities ({} units, {} aircraft, {} infantry, {} structures)", out.size(),
                  counts[static_cast<int>(EntityCategory::Unit)], counts[static_cast<int>(EntityCategory::Aircraft)],
                  counts[static_cast<int>(EntityCategory::Infantry)],
                  counts[static_cast<int>(EntityCategory::Structure)]);
    return out;
}

}  // namespace zarnik::map::files
