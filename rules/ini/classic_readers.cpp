// The classic typed and composite readers: each takes the
// caller's current value and returns the new one, exactly as the classic
// engine's INI class read the key (same buffer sizes, same scanning, same
// handling of absent, blank and malformed values).

#include "rules/ini/classic_readers.h"

#include "assets/archive/mix_hash.h"
#include "rules/ini/classic_float.h"
#include "util/text/ascii.h"
#include "util/text/utf8.h"

#include <algorithm>
#include <bit>

namespace zarnik::rules::ini {

using ini::ini_value::strtrim_ascii;
using ini::ini_value::truncate_native_bytes;

namespace {

using util::text::ascii::iequals;

std::string_view cut_trim(std::string_view raw, std::size_t chars) {
    return strtrim_ascii(truncate_native_bytes(raw, chars));
}

// The integer rule: "$hex", "...h" hex, else atoi. None when a hex form fails.
std::optional<std::int32_t> integer_rule(std::string_view v) {
    if (!v.empty() && v.front() == '$') return ini::ini_value::scan_hex_u32(v.substr(1));
    if (!v.empty() && (v.back() == 'h' || v.back() == 'H')) return ini::ini_value::scan_hex_u32(v);
    return ini::ini_value::crt_atoi(v);
}

constexpr std::string_view kFactoryNames[] = {
    "<none>", "Unit", "Aircraft", "AircraftType", "Anim", "AnimType", "Building", "BuildingType", "Bullet",
    "BulletType", "Campaign", "Cell", "Factory", "House", "HouseType", "Infantry", "InfantryType", "Isotile",
    "IsotileType", "Light", "Overlay", "OverlayType", "Particle", "ParticleType", "ParticleSystem",
    "ParticleSystemType", "Script", "ScriptType", "Side", "Smudge", "SmudgeType", "Special", "SuperWeaponType",
    "TaskForce", "Team", "TeamType", "Terrain", "TerrainType", "Trigger", "TriggerType", "UnitType", "VoxelAnim",
    "VoxelAnimType", "Wave", "Tag", "TagType", "Amberite", "Action", "Event", "WeaponType", "WarheadType",
    "Waypoint", "Abstract", "Tube", "LightSource", "EMPulse", "TacticalMap", "SuperWeapon", "AITrigger",
    "AITriggerType", "Neuron", "FoggedObject", "AlphaShape", "VeinholeMonster", "NavyType", "SpawnManager",
    "CaptureManager", "Parasite", "Bomb", "Temporal", "RadSite", "Airstrike", "SlaveManager", "DiskLaser",
};
static_assert(std::size(kFactoryNames) == 74);

constexpr std::string_view kActionNames[] = {
    "None", "Move", "NoMove", "Enter", "Self", "Attack", "Harvest", "Select", "ToggleSelect", "Capture", "Eaten",
    "Repair", "Sell", "SellUnit", "NoSell", "NoRepair", "Sabotage", "Tote", "DontUse2", "DontUse3", "Nuke",
    "DontUse4", "DontUse5", "DontUse6", "DontUse7", "DontUse8", "GuardArea", "Heal", "Damage", "GRepair",
    "NoDeploy", "NoEnter", "NoGRepair", "TogglePower", "NoTogglePower", "EnterTunnel", "NoEnterTunnel",
    "IronCurtain", "LightningStorm", "ChronoSphere", "ChronoWarp", "ParaDrop", "PlaceWaypoint", "DuskfallBug",
    "EnterWaypointMode", "FollowWaypoint", "SelectWaypoint", "LoopWaypointPath", "DragWaypoint",
    "AttackWaypoint", "EnterWaypoint", "PatrolWaypoint", "AreaAttack", "RureBomb", "NoRureBomb", "Detonate",
    "DetonateAll", "DisarmBomb", "SelectNode", "AttackSupport", "PlaceBeacon", "SelectBeacon", "AttackMoveNav",
    "AttackMoveTar", "Demolish", "AmerParaDrop", "PsychicDominator", "SpyPlane", "GeneticConverter",
    "ForceShield", "NoForceShield", "Airstrike", "PsychicReveal",
};
static_assert(std::size(kActionNames) == 73);

constexpr std::string_view kEdgeNames[] = {"North", "East", "South", "West", "Air"};

struct Category {
    std::string_view long_name, short_name;
};
constexpr Category kCategories[] = {
    {"Soldier", "Soldier"},
    {"Civilian", "Civilian"},
    {"VIP/Agent", "VIP"},
    {"Recon Vehicle", "Recon"},
    {"Armored Fighting Vehicle", "AFV"},
    {"Infantry Fighting Vehicle", "IFV"},
    {"Indirect Fire Support", "LRFS"},
    {"Misc. Support Vehicle", "Support"},
    {"Transport Vehicle", "Transport"},
    {"Air Combat Support", "AirPower"},
    {"Air Transport", "AirLift"},
};

struct Pip {
    std::string_view name;
    std::int32_t frame;
};
constexpr Pip kPips[] = {
    {"green", 1},       {"yellow", 2},       {"white", 3},       {"red", 4},        {"blue", 5},
    {"persongreen", 7}, {"personyellow", 8}, {"personwhite", 9}, {"personred", 10}, {"personblue", 11},
    {"personpurple", 12},
};

std::optional<std::int32_t> pip_frame(std::string_view name) {
    for (const auto& pip : kPips) {
        if (iequals(pip.name, name)) return pip.frame;
    }
    return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------------------
// Classic typed readers

std::int32_t read_int(SectionReader in, std::string_view key, std::int32_t def) {
    return read_protocol(in, key, def, [](std::string_view v, std::int32_t running) {
        return integer_rule(v).value_or(running);
    });
}

std::optional<std::int32_t> read_int_value(SectionReader in, std::string_view key) {
    return read_protocol(in, key, std::optional<std::int32_t>{}, [](std::string_view v, std::optional<std::int32_t> r) {
        auto parsed = integer_rule(v);
        return parsed ? parsed : r;
    });
}

bool read_bool(SectionReader in, std::string_view key, bool def) {
    return read_protocol(in, key, def, [](std::string_view v, bool running) {
        if (v.empty()) return running;
        return ini::ini_value::read_bool_decision(ini::ini_value::first_char(v)).value_or(running);
    });
}

std::optional<bool> read_bool_value(SectionReader in, std::string_view key) {
    return read_protocol(in, key, std::optional<bool>{}, [](std::string_view v, std::optional<bool> running) {
        if (v.empty()) return running;
        auto decided = ini::ini_value::read_bool_decision(ini::ini_value::first_char(v));
        return decided ? decided : running;
    });
}

double read_double(SectionReader in, std::string_view key, double def) {
    return read_protocol(in, key, def, [](std::string_view v, double) { return ini::ini_value::parse_read_double(v); });
}

std::uint64_t read_double_bits(SectionReader in, std::string_view key, std::uint64_t def) {
    return read_protocol(in, key, def, [](std::string_view v, std::uint64_t) {
        return std::bit_cast<std::uint64_t>(ini::ini_value::parse_read_double(v));
    });
}

float read_double_to_float(SectionReader in, std::string_view key, float def) {
    return ini::classic_float::chop_store_f32(read_double(in, key, static_cast<double>(def)));
}

std::int32_t read_range(SectionReader in, std::string_view key, std::int32_t def) {
    return read_protocol(in, key, def, [](std::string_view v, std::int32_t running) {
        double cells = ini::ini_value::parse_read_double(v);
        if (cells == -1.0) return running;
        return ini::classic_float::ftol_f64_low(cells * 256.0);
    });
}

std::int32_t read_speed(SectionReader in, std::string_view key, std::int32_t def) {
    return read_protocol(in, key, def, [](std::string_view v, std::int32_t running) {
        auto parsed = integer_rule(v);
        if (!parsed || *parsed == -1) return running;
        auto c = static_cast<std::uint32_t>(std::clamp(*parsed, 0, 100));
        std::uint32_t speed = ((c * 256u) * 5243u) >> 19;
        return static_cast<std::int32_t>(std::min(speed, 255u));
    });
}

std::int32_t read_techno_speed(SectionReader in, std::string_view key, std::int32_t def) {
    return read_protocol(in, key, def, [](std::string_view v, std::int32_t running) {
        auto parsed = integer_rule(v);
        if (!parsed || *parsed == -1) return running;
        return std::clamp(*parsed, 0, 100);
    });
}

std::int32_t read_campaign_score_time(SectionReader in, std::string_view key, std::int32_t def) {
    return read_protocol(in, key, def, [](std::string_view v, std::int32_t) {
        return ini::ini_value::parse_campaign_score_time(v);
    });
}

std::int32_t read_talk_bubble_time(SectionReader in, std::uint32_t def_frames) {
    const float sixtieth = 1.0f / 60.0f;  // the f32 closest to 1/60
    double seconds = ini::classic_float::chop_mul_f64(static_cast<double>(def_frames), static_cast<double>(sixtieth));
    seconds = read_double(in, "TalkBubbleTime", seconds);
    return ini::classic_float::ftol_mul_low(seconds, 60.0);
}

std::string read_string(SectionReader in, std::string_view key, std::string_view def, std::size_t size) {
    if (size == 0) return {};
    std::string_view text = in.value(key).value_or(def);
    return std::string(cut_trim(text, size - 1));
}

std::optional<std::string_view> read_name(SectionReader in, std::string_view key, std::size_t size) {
    if (size == 0) return std::nullopt;
    if (const auto* list = in.projected_values(key)) {
        for (auto it = list->rbegin(); it != list->rend(); ++it) {
            std::string_view v = cut_trim(*it, size - 1);
            if (!v.empty()) return v;
        }
        return std::nullopt;
    }
    auto raw = in.value(key);
    if (!raw) return std::nullopt;
    std::string_view v = cut_trim(*raw, size - 1);
    if (v.empty()) return std::nullopt;
    return v;
}

std::optional<std::vector<std::string_view>> read_list(SectionReader in, std::string_view key, std::size_t size) {
    auto name = read_name(in, key, size);
    if (!name) return std::nullopt;
    return ini::ini_value::strtok(*name, ",").collect();
}

std::optional<std::vector<std::string_view>> read_trimmed_list(SectionReader in, std::string_view key,
                                                                           std::size_t size) {
    auto list = read_list(in, key, size);
    if (!list) return std::nullopt;
    for (auto& piece : *list) {
        while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
        while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    }
    return list;
}

std::optional<std::vector<std::int32_t>> read_int_list(SectionReader in, std::string_view key) {
    auto name = read_name(in, key, 512);
    if (!name) return std::nullopt;
    return ini::ini_value::strtok(*name, ",").collect_atoi();
}

std::string read_packed_text(SectionReader in) {
    std::string out;
    const IniSection& section = in.section();
    for (std::string_view key : section.physical_keys()) {
        if (auto v = section.get(key)) out += cut_trim(*v, 127);
    }
    return out;
}

std::vector<std::uint16_t> read_comma_hex_utf16(SectionReader in, std::string_view key, std::span<const std::uint16_t> def,
                                                            std::size_t max) {
    const std::string& name = in.section().name();
    std::vector<std::uint8_t> name_bytes;
    for (std::size_t pos = 0; pos < name.size();) {
        name_bytes.push_back(static_cast<std::uint8_t>(util::text::utf8::decode_at(name, pos) & 0xFF));
    }
    auto fill = static_cast<std::uint16_t>(
        assets::archive::mix_hash::crc_engine(std::span<const std::uint8_t>(name_bytes)) & 0xFFFF);
    return ini::ini_value::read_comma_hex_utf16(in.value(key), def, max, fill);
}

std::string read_object_alpha_image(SectionReader in, std::string_view def) {
    return read_protocol(in, "AlphaImage", std::string(def), [](std::string_view raw, std::string running) {
        std::string_view v = cut_trim(raw, 24);
        return v.empty() ? running : std::string(v);
    });
}

std::int32_t read_factory(SectionReader in, std::string_view key, std::int32_t def) {
    return read_protocol(in, key, def, [](std::string_view raw, std::int32_t) {
        std::string_view v = cut_trim(raw, 31);
        for (std::size_t i = 0; i < std::size(kFactoryNames); ++i) {
            if (iequals(kFactoryNames[i], v)) {
                if (kFactoryNames[i] == "Temporal") return 70;
                if (kFactoryNames[i] == "RadSite") return 69;
                return static_cast<std::int32_t>(i);
            }
        }
        return 0;
    });
}

std::int32_t read_speed_type(SectionReader in, std::string_view key, std::int32_t def,
                                         const std::function<std::uint8_t(std::string_view)>& from_ini) {
    return read_protocol(in, key, def, [&](std::string_view raw, std::int32_t running) {
        std::string_view v = cut_trim(raw, 127);
        return v.empty() ? running : static_cast<std::int32_t>(from_ini(v));
    });
}

std::int32_t read_edge(SectionReader in, std::string_view key, std::int32_t def) {
    return read_protocol(in, key, def, [](std::string_view raw, std::int32_t running) {
        std::string_view v = cut_trim(raw, 127);
        if (v.empty()) return running;
        for (std::size_t i = 0; i < std::size(kEdgeNames); ++i) {
            if (iequals(kEdgeNames[i], v)) return static_cast<std::int32_t>(i);
        }
        return -1;
    });
}

std::int32_t read_techno_type_category(SectionReader in, std::int32_t def) {
    return read_protocol(in, "Category", def, [](std::string_view raw, std::int32_t running) {
        std::string_view v = cut_trim(raw, 31);
        if (v.empty()) return running;
        for (std::size_t i = 0; i < std::size(kCategories); ++i) {
            if (iequals(kCategories[i].long_name, v) || iequals(kCategories[i].short_name, v)) {
                return static_cast<std::int32_t>(i);
            }
        }
        return -1;
    });
}

std::optional<std::string_view> read_action_name_with(SectionReader in, std::string_view key,
                                                                  std::span<const std::string_view> extra) {
    auto rule = [&](std::string_view raw) -> std::string_view {
        std::string_view v = cut_trim(raw, 31);
        for (std::string_view name : kActionNames) {
            if (iequals(name, v)) return name;
        }
        for (std::string_view name : extra) {
            if (iequals(name, v)) return name;
        }
        return "None";
    };
    if (const auto* list = in.projected_values(key)) {
        if (list->empty()) return std::nullopt;
        return rule(list->back());
    }
    if (auto raw = in.value(key)) return rule(*raw);
    return std::nullopt;
}

std::int32_t read_movie(SectionReader in, std::string_view key, std::int32_t def,
                                    const std::function<std::int32_t(std::string_view)>& find_index) {
    std::int32_t index = find_index(read_string(in, key, "", 128));
    return index == -1 ? def : index;
}

// ---------------------------------------------------------------------------
// Composite readers

IntPair read_minmax(SectionReader in, std::string_view key, IntPair def) {
    return read_protocol(in, key, def, [](std::string_view raw, IntPair running) {
        std::string_view v = cut_trim(raw, 63);
        IntPair fields{};
        if (v.empty() || ini::ini_value::scan_int_fields(v, fields) != 2) return running;
        return fields;
    });
}

IntTriple read_coord3_fold(SectionReader in, std::string_view key, IntTriple def) {
    return read_protocol(in, key, def, [](std::string_view raw, IntTriple running) {
        std::string_view v = cut_trim(raw, 63);
        IntTriple fields{};
        if (v.empty() || ini::ini_value::scan_int_fields(v, fields) != 3) return running;
        return fields;
    });
}

IntTriple read_coord_tokens(SectionReader in, std::string_view key, IntTriple def) {
    auto name = read_name(in, key, 512);
    if (!name) return def;
    auto values = ini::ini_value::strtok(*name, ",").collect_atoi(3);
    IntTriple out{};
    std::copy(values.begin(), values.end(), out.begin());
    return out;
}

std::array<float, 3> read_float_tokens(SectionReader in, std::string_view key, std::array<float, 3> def) {
    auto name = read_name(in, key, 512);
    if (!name) return def;
    std::array<float, 3> out{};
    auto pieces = ini::ini_value::strtok(*name, ",");
    for (auto& f : out) {
        auto piece = pieces.next();
        double d = piece ? ini::ini_value::try_parse_leading_f64(*piece, false).value_or(0.0) : 0.0;
        f = ini::classic_float::chop_store_f32(d);
    }
    return out;
}

IntRect read_rect(SectionReader in, std::string_view key, IntRect def) {
    auto name = read_name(in, key, 64);
    if (!name) return IntRect{0, 0, 0, 0};
    IntRect out = def;
    ini::ini_value::scan_int_fields(*name, out);
    return out;
}

namespace {
template <typename A>
std::optional<A> fields_present(SectionReader s, std::string_view key, std::size_t size, std::optional<A> current,
                                A fill) {
    if (size == 0) return current;
    return read_protocol(s, key, current, [&](std::string_view raw, std::optional<A> running) -> std::optional<A> {
        std::string_view v = cut_trim(raw, size - 1);
        if (v.empty()) return running;
        A fields = running.value_or(fill);
        ini::ini_value::scan_int_fields(v, fields);
        return fields;
    });
}
}  // namespace

std::optional<IntPair> read_int_fields_present(SectionReader in, std::string_view key, std::size_t size,
                                                                    std::optional<IntPair> current, IntPair fill) {
    return fields_present(in, key, size, current, fill);
}

std::optional<IntTriple> read_int_fields_present(SectionReader in, std::string_view key, std::size_t size,
                                                                      std::optional<IntTriple> current,
                                                                      IntTriple fill) {
    return fields_present(in, key, size, current, fill);
}

Rgb read_color_rgb(SectionReader in, std::string_view key, Rgb def, IntTriple* scratch) {
    return read_protocol(in, key, def, [&](std::string_view raw, Rgb running) {
        std::string_view v = cut_trim(raw, 63);
        if (v.empty()) return running;
        auto low8 = [](std::int32_t x) { return static_cast<std::uint8_t>(x & 0xFF); };
        if (scratch) {
            ini::ini_value::scan_int_fields(v, *scratch);
            return Rgb{low8((*scratch)[0]), low8((*scratch)[1]), low8((*scratch)[2])};
        }
        IntTriple local{};
        if (ini::ini_value::scan_int_fields(v, local) != 3) return running;
        return Rgb{low8(local[0]), low8(local[1]), low8(local[2])};
    });
}

std::optional<std::vector<Rgb>> read_color_list(SectionReader in, std::string_view key) {
    auto name = read_name(in, key, 512);
    if (!name) return std::nullopt;
    auto pieces = ini::ini_value::strtok(*name, ",").collect();
    std::vector<Rgb> out;
    auto low8 = [](std::string_view t) { return static_cast<std::uint8_t>(ini::ini_value::crt_atoi(t) & 0xFF); };
    for (std::size_t i = 0; i + 3 <= pieces.size(); i += 3) {
        std::string_view r = pieces[i].substr(ini::ini_value::char_prefix_bytes(pieces[i], 1));
        std::string_view b = pieces[i + 2];
        std::size_t chars = ini::ini_value::char_count(b);
        b = b.substr(0, ini::ini_value::char_prefix_bytes(b, chars == 0 ? 0 : chars - 1));
        out.push_back(Rgb{low8(r), low8(pieces[i + 1]), low8(b)});
    }
    return out;
}

std::int32_t read_color_scheme(SectionReader in, std::string_view key, std::int32_t current,
                                           std::span<const std::string_view> scheme_names) {
    std::string_view def;
    if (current >= 0 && static_cast<std::size_t>(current / 2) < scheme_names.size()) def = scheme_names[current / 2];
    std::string text = read_string(in, key, def, 32);
    for (std::size_t c = 0; c < scheme_names.size(); ++c) {
        if (iequals(scheme_names[c], text)) return static_cast<std::int32_t>(2 * c + 1);
    }
    return current;
}

std::int32_t read_houses_list(SectionReader in, std::string_view key, std::int32_t def,
                                          std::span<const std::string_view> house_names) {
    auto list = read_list(in, key, in.ozzar() ? 2048 : 128);
    if (!list) return def;
    std::uint32_t mask = 0;
    for (std::string_view piece : *list) {
        auto it = std::find(house_names.begin(), house_names.end(), piece);
        if (it == house_names.end()) {
            mask |= 1u << 31;
        } else {
            mask |= 1u << (static_cast<std::size_t>(it - house_names.begin()) % 32);
        }
    }
    return static_cast<std::int32_t>(mask);
}

std::int32_t read_pip_with(SectionReader in, std::string_view key, std::int32_t current, bool name_read) {
    if (in.ozzar()) {
        return read_protocol(in, key, current, [](std::string_view raw, std::int32_t running) {
            std::string_view v = cut_trim(raw, 2047);
            if (v.empty()) return running;
            if (auto frame = pip_frame(v)) return *frame;
            auto n = ini::ini_value::parse_ozzar_int(v);
            return n && *n >= 0 ? *n : running;
        });
    }
    if (name_read) {
        auto name = read_name(in, key, 32);
        if (!name) return current;
        return pip_frame(*name).value_or(1);
    }
    std::string_view def;
    if (current >= 0 && current <= 10) def = kPips[current].name;
    else if (current == 11) def = "Ammo";
    else if (current == 12) def = "Amberite";
    return pip_frame(read_string(in, key, def, 32)).value_or(1);
}

}  // namespace zarnik::rules::ini
