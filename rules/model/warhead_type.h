#pragma once
// A warhead: what a hit does to each kind of armor, how far the damage
// spreads and which special effects it carries. `interaction` is the one
// question the simulation asks of it many times a frame; it is inline, takes
// no locks and allocates nothing.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/model/airstrike_targets.h"
#include "rules/model/armor.h"
#include "rules/model/combat_damage.h"
#include "rules/model/handles.h"
#include "rules/model/locomotor_type.h"

namespace zarnik::rules::model {

// Handle caches carry the serial of the rule set that filled them; 0 never
// matches a rule set (serials start at 1).
struct ResolvedDebris {
    std::vector<std::optional<VoxelAnimTypeId>> ids;
    std::uint64_t serial = 0;
};

// A warhead's outcome against one armor.
struct Versus {
    double multiplier = 1.0;
    bool force_fire = true;
    bool retaliate = true;
    bool passive_acquire = true;
    friend bool operator==(const Versus&, const Versus&) = default;
};

// The Ozzar per-armor table, indexed by armor.
struct OzzarWarheadVerses {
    std::vector<Versus> entries = std::vector<Versus>(kClassicArmorCount);
    // Grows the table with default entries up to the armor catalog's size.
    void extend_to(std::size_t armor_count) {
        if (entries.size() < armor_count) entries.resize(armor_count);
    }
};

// The Pellux shield settings of a warhead ("Shield." keys).
struct ShieldWarheadRules {
    bool penetrate = false;                          // "Shield.Penetrate"
    std::vector<std::string> affect_types;           // "Shield.AffectTypes"
    std::vector<std::string> penetrate_types;        // "Shield.Penetrate.Types"
    std::optional<double> absorb_percent;            // "Shield.AbsorbPercent"
    std::optional<double> pass_percent;              // "Shield.PassPercent"
    std::optional<std::int32_t> received_minimum;    // "Shield.ReceivedDamage.Minimum"
    std::optional<std::int32_t> received_maximum;    // "Shield.ReceivedDamage.Maximum"
    double received_min_multiplier = 1.0;            // "Shield.ReceivedDamage.MinMultiplier"
    double received_max_multiplier = 1.0;            // "Shield.ReceivedDamage.MaxMultiplier"
};

// The Ozzar warhead extension settings, bound whole at projection.
struct OzzarWarheadRules {
    std::vector<std::pair<std::string, std::string>> keys;  // the extension's own keys, as read
};

struct WarheadType {
    ShieldWarheadRules shield;
    std::string name;
    std::vector<std::string> anim_list;     // "AnimList", set at projection
    std::vector<std::string> debris_types;  // "DebrisTypes", set at projection
    std::vector<std::int32_t> debris_maximums;  // "DebrisMaximums"
    std::optional<std::string> particle;    // "Particle", set at projection
    std::optional<OzzarWarheadVerses> ozzar_verses;
    std::optional<OzzarWarheadRules> ozzar_rules;
    std::optional<WarheadWeb> web;
    std::array<double, kClassicArmorCount> verses{1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    bool conventional = false;  // "Conventional", set at projection
    bool sparky = false;        // "Sparky", set at projection
    bool em_effect = false;     // "EMEffect", set at projection

    double cell_spread = 0.0;
    float cell_inset = 0.0f;
    double percent_at_max = 1.0;
    double delay_kill_at_max = 1.0;
    std::int32_t max_debris = 0;
    std::int32_t min_debris = 0;
    bool causes_delay_kill = false;
    std::int32_t delay_kill_frames = 5;
    bool wall = false;
    bool wood = false;
    bool fire = false;
    bool penetrates_bunker = false;
    bool affects_allies = true;
    std::optional<bool> affects_owner;
    bool affects_enemies = true;
    bool affects_neutral = true;
    bool psychic_damage = false;
    std::int32_t inf_death = 0;
    double deform = 0.0;
    std::int32_t deform_threshhold = 0;
    std::int32_t deform_depth = 1;
    std::int32_t deform_radius = 0;
    bool bullets = false;
    bool veinhole = false;
    std::int32_t shake_x_lo = 0, shake_x_hi = 0, shake_y_lo = 0, shake_y_hi = 0;
    bool rocker = false;
    bool direct_rocker = false;
    bool amberite = false;
    bool bright = false;
    bool cl_disable_red = false, cl_disable_green = false, cl_disable_blue = false;
    double combat_light_size = 0.0;
    double prone_damage = 1.0;
    bool wall_absolute_destroyer = false;
    bool temporal = false;
    bool is_locomotor = false;
    std::optional<LocomotorKind> locomotor;
    bool parasite = false;
    bool psychedelic = false;
    bool rure_bomb = false;
    bool mind_control = false;
    bool poison = false;
    bool airstrike = false;
    AirstrikeTargets airstrike_targets;
    bool radiation = false;
    bool culling = false;
    std::int32_t paralyzes = 0;
    bool sonic = false;
    bool makes_disguise = false;
    bool electric_assault = false;
    bool bomb_disarm = false;
    bool nuke_maker = false;
    std::int32_t limpet_factor = 0;
    std::int32_t show_me_the_money = 0;
    std::optional<bool> decloak_damaged_targets;

    ResolvedDebris resolved_debris;

    // The warhead against one armor. An armor beyond the warhead's table
    // (an extension armor the table was never extended to) reads as the
    // table's default entry, as if the table had been extended to the catalog.
    Versus interaction(ArmorId armor) const noexcept {
        if (ozzar_verses) {
            if (armor >= ozzar_verses->entries.size()) return Versus{};
            Versus v = ozzar_verses->entries[armor];
            v.force_fire = v.force_fire || v.multiplier != 0.0;
            return v;
        }
        if (armor >= kClassicArmorCount) return Versus{};
        const double m = verses[armor];
        // The thresholds are the single-precision constants 0.01 and 0.02,
        // widened: a multiplier of exactly 0.01 counts as above one percent.
        // A NaN multiplier allows neither force fire nor retaliation.
        return Versus{m, m < 0.0 || m > 0.0, m > 0.009999999776482582, !(m <= 0.019999999552965164)};
    }
    const WarheadWeb* webby() const noexcept { return web && web->webby ? &*web : nullptr; }
    void bind_ozzar_rules(const OzzarWarheadRules* rules) {
        if (rules) ozzar_rules = *rules;
        else ozzar_rules.reset();
    }
};

namespace warhead_type {
// One Verses entry: with a "%" anywhere, the leading wrapping integer times
// 0.01 in the classic chop arithmetic; otherwise the leading number (0.0 for
// none).
double verses_value(std::string_view text);
}  // namespace warhead_type

}  // namespace zarnik::rules::model
