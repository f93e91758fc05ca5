#include "rules/readers/crate_rules_reader.h"

#include <algorithm>
#include <bit>

#include "rules/ini/classic_float.h"
#include "rules/ini/ini_value.h"
#include "util/text/ascii.h"

namespace zarnik::rules::readers {

namespace ir = ini_read;
namespace iv = ini::ini_value;
using util::text::ascii::iequals;

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && iv::is_classic_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && iv::is_classic_blank(s.back())) s.remove_suffix(1);
    return s;
}

double magnitude_of(std::string_view piece) {
    if (piece.find('%') != std::string_view::npos) {
        const double n = iv::try_parse_leading_f64(piece, false).value_or(0.0);
        return ini::classic_float::chop_mul_f64(n, 0.01);
    }
    return iv::try_parse_leading_f64(trim(piece), false).value_or(0.0);
}

// A type reference: absent leaves the field, a none word clears it, a name
// stores what the resolver gives.
void read_reference(ir::Reader in, std::string_view key, std::optional<std::string>& field,
                    const std::function<std::optional<std::string>(std::string_view)>& resolve) {
    auto name = ir::read_name(in, key, 128);
    if (!name) return;
    field = ir::is_none_name(*name) || !resolve ? std::nullopt : resolve(*name);
}

std::uint64_t powerup_index(std::string_view text) {
    for (std::size_t i = 0; i < model::kPowerupNames.size(); ++i)
        if (iequals(text, model::kPowerupNames[i])) return i;
    return 0;
}

}  // namespace

void apply_powerups_pass(model::PowerupTable& t, const ir::File& layer, const ir::Context& context,
                         const FindAnimation& find_animation) {
    if (!ir::has_section(layer, "Powerups")) return;
    const ir::Reader in = ir::section_of(layer, "Powerups", context);
    for (std::size_t i = 0; i < model::kPowerupCount; ++i) {
        const std::string row = ir::read_string(in, model::kPowerupNames[i], "0,NONE", 128);
        std::string_view rest = row;
        for (std::size_t column = 0; column < 4; ++column) {
            const auto comma = rest.find(',');
            const std::string_view piece = rest.substr(0, comma);
            switch (column) {
            case 0: t.weights[i] = iv::crt_atoi(trim(piece)); break;
            case 1: {
                const std::string_view name = trim(piece);
                std::int32_t index = -1;
                if (!iequals(name, "<none>") && find_animation)
                    if (auto found = find_animation(name); found && *found <= 0x7FFFFFFFu)
                        index = static_cast<std::int32_t>(*found);
                t.anim_indices[i] = index;
                break;
            }
            case 2:
                if (iequals(trim(piece), "yes")) t.over_water[i] = true;
                else if (iequals(trim(piece), "no")) t.over_water[i] = false;
                break;
            case 3: t.magnitudes[i] = std::bit_cast<std::uint64_t>(magnitude_of(piece)); break;
            }
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
}

void apply_crate_rules_pass(model::CrateRules& r, const ir::File& layer, const ir::Context& context,
                            const CrateResolvers& resolve) {
    if (!ir::has_section(layer, "CrateRules")) return;
    const ir::Reader in = ir::section_of(layer, "CrateRules", context);
    r.free_mcv = ir::read_bool(in, "FreeMCV", r.free_mcv);
    read_reference(in, "WoodCrateImg", r.wood_crate_img, resolve.overlay);
    read_reference(in, "CrateImg", r.crate_img, resolve.overlay);
    read_reference(in, "WaterCrateImg", r.water_crate_img, resolve.overlay);
    if (auto sound = ir::read_name(in, "HealCrateSound", 128); sound && resolve.sound)
        if (auto bound = resolve.sound(*sound)) r.heal_crate_sound_binding = std::move(bound);
    if (ir::get(in, "CrateMinimum")) r.minimum = std::min(ir::read_int(in, "CrateMinimum", r.minimum), 512);
    if (ir::get(in, "CrateMaximum")) r.maximum = std::min(ir::read_int(in, "CrateMaximum", r.maximum), 512);
    r.radius = ir::read_range(in, "CrateRadius", r.radius);
    if (ir::get(in, "CrateRegen"))
        r.regen = std::bit_cast<std::uint64_t>(ir::read_double(in, "CrateRegen", std::bit_cast<double>(r.regen)));
    read_reference(in, "UnitCrateType", r.unit_crate_type, resolve.vehicle);
    if (ir::get(in, "SoloCrateMoney")) r.solo_crate_money = ir::read_int(in, "SoloCrateMoney", r.solo_crate_money);
    for (auto [key, field] : {std::pair{"SilverCrate", &r.silver_crate}, std::pair{"WoodCrate", &r.wood_crate},
                              std::pair{"WaterCrate", &r.water_crate}})
        if (ir::get(in, key)) *field = powerup_index(ir::read_string(in, key, "", 128));
}

}  // namespace zarnik::rules::readers
