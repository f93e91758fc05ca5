#include "rules/ruleset/config_hash.h"

#include <bit>
#include <algorithm>
#include <vector>
#include <fmt/format.h>

#include "rules/model/rule_set.h"
#include "util/fatal.h"

namespace zarnik::rules::ruleset {

const std::array<std::string_view, kConfigGroupCount> kConfigGroupTags = {
    kConfigRootTag,
    "pellux-ai-target-types-v1",
    "independent-high-bridge-deck-v6",
    "moltar-side-features-v2",
    "ai-hate-delays-v1",
    "drain-money-controls-v1",
    "global-sound-references-v1",
    "mind-control-sound-references-v1",
    "infantry-sequence-bank-v1",
    "powerups-v1",
    "threat-coefficients-v1",
    "attack-cursor-disguise-v1",
    "allow-shrouded-subterannean-moves-v1",
    "infantry-civilian-v1",
    "infantry-theft-flags-v1",
    "af-webs-v1",
    "object-crush-sounds-v1",
    "building-foundation-v1",
    "required-houses-explicit-empty-v1",
    "projectile-degenerates-v1",
    "gattling-v1",
    "country-parent-v1",
    "country-starting-veterancy-v1",
    "skirmish-colors-v1",
    "ozzar-country-powerplants-v1",
    "ozzar-country-paradrop-v1",
    "thrane-infantry-flh-v1",
    "pellux-parallel-ai-queues-v1",
    "pellux-self-heal-v1",
    "ozzar-side-defaults-v1",
    "ozzar-super-availability-v1",
    "ozzar-weapon-ammo-v1",
    "pellux-radiation-types-v1",
    "pellux-radiation-globals-v1",
    "pellux-shield-types-v1",
    "pellux-shield-warheads-v1",
    "pellux-decloak-damaged-targets-v1",
    "pellux-digital-display-v1",
    "pellux-health-bar-v1",
    "pellux-auto-death-v1",
    "pellux-passenger-deletion-v1",
    "rules-build-compatibility-v1",
    "ozzar-plays-v1",
    "ozzar-global-controls-v1",
    "ozzar-factory-owners-v1",
    "ozzar-no-manual-fire-v1",
    "ozzar-ignores-firestorm-v1",
    "ozzar-keep-alive-v1",
    "ozzar-sw-influence-types-v2",
    "ozzar-chronoshift-types-v1",
    "ozzar-script-conversion-v1",
    "ozzar-surface-conversion-v1",
    "ozzar-secondary-turn-rate-v1",
    "retained-armor-bindings-and-ozzar-versus-v1",
    "terrain-strength-logic-targeting-occupation-and-foundation-v6",
    "ozzar-bounty-rules-v1",
    "ozzar-driver-rules-v1",
    "ozzar-aircraft-crashable-v1",
    "ozzar-curtain-modifiers-v1",
    "ozzar-cloak-power-rules-v1",
    "ozzar-production-rules-v1",
    "ozzar-veterancy-rules-v1",
    "ozzar-building-type-ext-rules-v1",
    "ozzar-survivor-rules-v1",
    "ozzar-emp-rules-v1",
    "native-techno-type-order-and-tech-level-v1",
    "ozzar-spotlight-type-v1",
    "shroud-growth-controls-v1",
    "fog-regrowth-rate-v1",
    "drop-zone-controls-v1",
    "behind-anim-v1",
    "secret-production-choices-v1",
    "secret-lab-type-v1",
    "retained-type-nominal-v1",
    "retained-type-disguise-v1",
    "aircraft-trailer-v1",
    "retained-type-references-v3",
    "airburst-weapons-v1",
    "airburst-retained-flag-v1",
    "ozzar-bullet-type-ext-v1",
    "ozzar-hunter-seeker-v1",
    "Ozzar.SuperWeaponBuildingRequirements",
    "Ozzar.SuperWeaponMoney",
    "Ozzar.SuperWeaponPresentation",
    "Ozzar.UnitDelivery",
    "ozzar-amberite-rules-v1",
    "moltar-features-v1",
    "moltar-fixes-v1",
    "building-production-queue",
    "no-collapse-isolated-fences",
    "no-collapse-detached-bridges",
    "no-pause-uncaptured-tech-anims",
    "no-stop-sold-gattling-sound",
    "no-alternate-single-burst-unit-sides",
    "no-unselectable-spawned-aircraft",
    "no-reset-scenario-screen-shake",
    "no-clear-held-scroll-keys-on-pause",
    "pellux-ai-dehardcode-v1",
    "pellux-alternate-flh-v1",
    "pellux-alternate-flh5-v1",
    "pellux-unit-multi-turret-v1",
    "pellux-power-surplus-v1",
    "art-smudge-config-v2",
    "art-projectile-config-v4",
    "resolved-type-sound-lists-v4",
    "ozzar-type-promotion-sounds-v1",
    "airstrike-settings-v1",
    "radial-fire-segments-v1",
    "voxel-recoil-config-v1",
    "gunner-turret-config-v1",
    "art-weapon-flh-v2",
    "building-body-config-v1",
    "building-slot-config-v1",
};

void ConfigStream::real(double v) { real_bits(std::bit_cast<std::uint64_t>(v)); }

TypeKey type_key(std::uint32_t category, std::string_view name) {
    TypeKey key{category, std::string(name)};
    for (char& c : key.upper_name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return key;
}

namespace {

// Every object type's value under its type key, ordered by key; of types
// with one key only the later one stays.
template <typename Project>
auto per_type_map(const model::RuleSet& rules, Project project) {
    using Value = std::invoke_result_t<Project&, const model::ObjectType&>;
    struct Row {
        TypeKey key;
        std::size_t order;
        Value value;
    };
    std::vector<Row> rows;
    rows.reserve(rules.object_types.size());
    for (std::size_t i = 0; i < rules.object_types.size(); ++i) {
        const model::ObjectType& t = rules.object_types[i];
        rows.push_back(Row{type_key(static_cast<std::uint32_t>(t.category), t.id), i, project(t)});
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (const auto c = a.key <=> b.key; c != 0) return c < 0;
        return a.order > b.order;  // the later type first, so it is the one kept
    });
    rows.erase(std::unique(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key == b.key; }),
               rows.end());
    return rows;
}

template <typename Rows, typename F>
void type_map(ConfigStream& out, const Rows& rows, F&& value) {
    out.u64(rows.size());
    for (const auto& row : rows) {
        out.u64(row.key.category);
        out.string(row.key.upper_name);
        value(row.value);
    }
}

// The tag of catalogue group `index`.
constexpr std::string_view group(std::size_t index) { return kConfigGroupTags[index]; }

// Group 7: the three mind-control sounds, then every type's MindClearedSound.
void mind_control_sounds(const model::RuleSet& rules, ConfigStream& out) {
    out.tag(group(7));
    for (const auto& sound : rules.mind_control_sounds) out.option_string(sound);
    const auto rows = per_type_map(rules, [](const model::ObjectType& t) { return &t.mind_cleared_sound; });
    type_map(out, rows, [&](const std::optional<std::string>* v) { out.option_string(*v); });
}

// Group 21: every country in rule-set order with its Name and ParentCountry.
void country_parents(const model::RuleSet& rules, ConfigStream& out) {
    out.tag(group(21));
    out.list(rules.country_names, [&](const std::string& name) {
        const auto it = rules.country_rules_by_name.find(name);
        ZARNIK_ASSERT(it != rules.country_rules_by_name.end(), "every listed country has its rules record");
        out.string(name);
        out.option_string(it->second.name);
        out.string(it->second.parent_country);
    });
}

// Groups 88 to 96: a tag stands for its behaviour flag being yes.
void behaviour_markers(const model::GeneralRules& g, ConfigStream& out) {
    const std::array<bool, 9> flags = {g.building_production_queue,      g.collapse_isolated_fences,
                                       g.collapse_detached_bridges,      g.pause_uncaptured_tech_anims,
                                       g.stop_sold_gattling_sound,       g.alternate_single_burst_unit_sides,
                                       g.unselectable_spawned_aircraft,  g.reset_scenario_screen_shake,
                                       g.clear_held_scroll_keys_on_pause};
    for (std::size_t i = 0; i < flags.size(); ++i) {
        if (flags[i]) out.tag(group(88 + i));
    }
}

}  // namespace

void write_config_stream(const model::RuleSet& rules, HashSink& sink) {
    ConfigStream out(sink);
    const extensions::ExtensionPlays& plays = rules.extension_plays;
    out.raw(kConfigRootTag);
    out.u64(rules.layer_content_hash);

    out.tag(group(2));  // the independent high bridge deck: a version marker alone
    mind_control_sounds(rules, out);
    country_parents(rules, out);
    if (plays.ozzar) out.tag(group(29));  // the Ozzar side default behaviour
    out.tag(group(41));                   // rules build compatibility marker
    if (plays.ozzar) out.tag(group(42));
    if (std::bit_cast<std::uint64_t>(rules.general.fog_regrowth_interval) != std::bit_cast<std::uint64_t>(0.05)) {
        out.tag(group(68));
        out.real(rules.general.fog_regrowth_interval);
    }
    if (plays.moltar) out.tag(group(86));
    if (plays.moltar_fixes == 1) out.tag(group(87));
    behaviour_markers(rules.general, out);
}

std::uint64_t simulation_config_hash(const model::RuleSet& rules) {
    StateHasherSink sink(kConfigHashSeed);
    write_config_stream(rules, sink);
    return sink.finish();
}

std::string hash_hex(std::uint64_t value) { return fmt::format("{:x}", value); }

std::optional<std::string> replay_hash_mismatch(std::uint64_t header, std::uint64_t current) {
    if (stored_hash_accepts(header, current)) return std::nullopt;
    return "replay rules hash mismatch: header " + hash_hex(header) + ", current " + hash_hex(current);
}

}  // namespace zarnik::rules::ruleset
