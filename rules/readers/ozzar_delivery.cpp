#include "rules/readers/ozzar_delivery.h"

#include <algorithm>

#include <fmt/format.h>

#include "rules/model/superweapon_records.h"
#include "util/text/ascii.h"

namespace zarnik::rules::readers::ozzar_delivery {
namespace {

using model::OzzarParaDropOwner;
namespace owner_kind = model::paradrop_owner;

bool same_owner(const OzzarParaDropOwner& a, const OzzarParaDropOwner& b, bool ignore_case) {
    if (a.index() != b.index()) return false;
    if (const auto* side = std::get_if<owner_kind::Side>(&a)) return side->index == std::get<owner_kind::Side>(b).index;
    if (const auto* country = std::get_if<owner_kind::Country>(&a)) {
        const std::string& other = std::get<owner_kind::Country>(b).id;
        return ignore_case ? util::text::ascii::iequals(country->id, other) : country->id == other;
    }
    return true;
}

}  // namespace

void lightning_kind_defaults(model::OzzarLightningRules& rules) {
    rules.scatter_count = 1;
    rules.debris_min = 2;
    rules.debris_max = 4;
    rules.ignore_lightning_rod = false;
    rules.radar_outage_affects = 4;  // enemies
}

void read_lightning_pass(model::OzzarLightningRules& rules, ini_read::Reader section,
                         const model::TriText& bolt_explosion, const std::optional<OzzarLightningReads>& lists) {
    const ini_read::GateScope ozzar = ini_read::ozzar_scope(section);
    rules.duration = ini::read_ozzar_nullable_int(section, "Lightning.Duration", rules.duration);
    rules.radar_outage = ini::read_ozzar_nullable_int(section, "Lightning.RadarOutage", rules.radar_outage);
    rules.hit_delay = ini::read_ozzar_nullable_int(section, "Lightning.HitDelay", rules.hit_delay);
    rules.scatter_delay = ini::read_ozzar_nullable_int(section, "Lightning.ScatterDelay", rules.scatter_delay);
    rules.scatter_count = std::min(ini::read_ozzar_int(section, "Lightning.ScatterCount", rules.scatter_count), 1024);
    rules.separation = ini::read_ozzar_nullable_int(section, "Lightning.Separation", rules.separation);
    rules.print_text = ini::read_ozzar_nullable_bool(section, "Lightning.PrintText", rules.print_text);
    rules.ignore_lightning_rod =
        ini::read_ozzar_bool(section, "Lightning.IgnoreLightningRod", rules.ignore_lightning_rod);
    rules.debris_min = std::min(ini::read_ozzar_int(section, "Lightning.DebrisMin", rules.debris_min), 256);
    rules.debris_max = std::min(ini::read_ozzar_int(section, "Lightning.DebrisMax", rules.debris_max), 256);
    rules.cloud_height = ini::read_ozzar_int(section, "Lightning.CloudHeight", rules.cloud_height);
    if (bolt_explosion) rules.bolt_explosion = bolt_explosion;
    rules.radar_outage_affects = ini_read::read_string_with(
        section, "Lightning.RadarOutageAffects", 2048, rules.radar_outage_affects,
        [](std::size_t, model::HouseMask current, std::string_view v) {
            return model::read_house_mask(v).value_or(current);
        });
    if (lists) {
        rules.clouds = lists->clouds;
        rules.bolts = lists->bolts;
        rules.debris = lists->debris;
        rules.sounds = lists->sounds;
    }
}

void read_drop_pod_global_pass(model::OzzarDropPodGlobalRules& rules, const ini_read::Reader* section,
                               const model::TriText& trailer,
                               const std::optional<std::vector<model::TechnoTypeReference>>& types) {
    const ini_read::GateScope ozzar(section ? section->recorder() : nullptr, ini::ReadGate::Ozzar);
    if (trailer) rules.trailer = trailer;
    if (types) rules.types = *types;
    if (section == nullptr) return;
    rules.minimum = ini::read_ozzar_int(*section, "DropPodMinimum", rules.minimum);
    rules.maximum = ini::read_ozzar_int(*section, "DropPodMaximum", rules.maximum);
}

std::pair<std::vector<model::OzzarParaDropPlane>*, bool> try_emplace(model::OzzarParaDropRules& rules,
                                                                      const OzzarParaDropOwner& owner) {
    for (auto& [entry_owner, list] : rules.lists)
        if (same_owner(entry_owner, owner, false)) return {&list, false};
    rules.lists.emplace_back(owner, std::vector<model::OzzarParaDropPlane>{});
    return {&rules.lists.back().second, true};
}

void initialize_american(model::OzzarParaDropRules& rules, std::vector<model::TechnoTypeReference> types,
                         std::vector<std::int32_t> counts) {
    auto [list, appended] = try_emplace(rules, OzzarParaDropOwner(owner_kind::Default{}));
    list->push_back({std::nullopt, std::move(types), std::move(counts)});
}

std::size_t read_paradrop_pass(model::OzzarParaDropRules& rules, ini_read::Reader section,
                               const OzzarParaDropOwner& owner, std::string_view prefix,
                               std::uint64_t count_fallback, const ParaDropResolvers& resolve) {
    auto [list, appended] = try_emplace(rules, owner);
    std::uint64_t def = appended ? count_fallback : list->size();
    if (def >= (std::uint64_t{1} << 31)) def = 1024;
    const std::int32_t count =
        std::clamp(ini_read::read_int(section, fmt::format("{}.Count", prefix), static_cast<std::int32_t>(def)), 0, 1024);
    list->resize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < list->size(); ++i) {
        const ini_read::GateScope ozzar = ini_read::ozzar_scope(section);
        model::OzzarParaDropPlane& plane = (*list)[i];
        const std::string key = i == 0 ? std::string(prefix) : fmt::format("{}.Plane{}", prefix, i + 1);
        if (const model::TriText aircraft = resolve.aircraft(key + ".Aircraft")) plane.aircraft = *aircraft;
        const auto types = resolve.types(key + ".Types");
        if (!types) continue;
        std::vector<model::TechnoTypeReference> kept;
        for (const auto& t : *types)
            if (t.category == model::ObjectCategory::Infantry || t.category == model::ObjectCategory::Vehicle)
                kept.push_back(t);
        plane.types = std::move(kept);
        const auto nums = ini::read_ozzar_int_list(section, key + ".Num");
        if (nums && nums->size() == plane.types.size()) {
            plane.counts = *nums;
        } else {
            plane.types.clear();
            plane.counts.clear();
        }
    }
    return list->size();
}

const std::vector<model::OzzarParaDropPlane>* planes(const model::OzzarParaDropRules& rules,
                                                     const OzzarParaDropOwner& owner) {
    for (const auto& [entry_owner, list] : rules.lists)
        if (same_owner(entry_owner, owner, true)) return &list;
    return nullptr;
}

}  // namespace zarnik::rules::readers::ozzar_delivery
