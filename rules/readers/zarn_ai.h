#pragma once
// The program's own AI commander: per-difficulty lists of [ZarnAI] that a
// commander-played house reads in place of the match's, the commander's
// tuning of [ZarnAIBrain], the built-in text both come from, the per-seat
// override table and the view the house AI reads its lists through.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/model/general_rules.h"
#include "rules/readers/ini_adapter.h"
#include "util/save/saved.h"

namespace zarnik::rules::readers::zarn_ai {

enum class AiProfile : std::uint8_t { Original, Zarn };
ZARNIK_SAVED_ENUM(AiProfile, Original, Zarn)

struct BrainTuning {
    std::vector<std::string> prior_enemy, favor_units;
    std::int32_t think_frames = 30, rally_distance = 14, rally_radius = 9, base_radius = 13, attack_percent = 140,
                 min_attack_value = 6000, full_attack_value = 24000, full_attack_percent = 85,
                 retreat_percent = 170, defend_percent = 150, guard_radius = 10, leash = 9, step_percent = 65,
                 step_cells = 14, air_percent = 35, infantry_credits = 1200, memory_frames = 5400,
                 gather_frames = 2700, scout_frames = 900, enemy_spend_percent = 60, rich_infantry_credits = 5000,
                 ferry_transports = 6, guard_percent = 100, radar_frames = 4500, lab_frames = 9000,
                 drone_percent = 50;
    bool focus_fire = true, power_targets = true, mend_bridges = true, deploy_infantry = true, search_map = true,
         garrison = false, routes = true, keep_scouting = true, guard = true, ferry_odds = true,
         fill_carriers = true, air_drops = false, drop_lessons = true, hidden_army = false, rate_garrisons = true,
         air_front = true, balance_fronts = true, hold_drones = true, trust_odds = true, repulses = false,
         shun_army = true, blow_bridges = false, mend_ways = true, read_groups = true, strike_away = true,
         hunt_exposed = true, cheap_scout = true, commander_control = true, group_forces = true,
         smart_macro = true, expand_bases = true, multi_tactics = false, turtle = false;
    friend bool operator==(const BrainTuning&, const BrainTuning&) = default;

    void read(ini_read::Reader in);
};

using IntList = std::optional<std::vector<std::int32_t>>;

// Lists indexed by difficulty, hardest first (0 Brutal, 1 Medium, 2 Easy).
struct ZarnAiRules {
    BrainTuning brain;
    IntList team_delays, total_ai_team_cap, minimum_ai_defensive_teams, maximum_ai_defensive_teams,
        allied_base_defense_counts, ruvure_base_defense_counts, third_base_defense_counts;
    std::optional<std::vector<double>> repair_delay;
    IntList ai_super_defense_probability, disabled_disguise_detection_percent, ai_auto_deploy_frame_delay,
        extra_factory_credits, war_factory_counts, brain_flags;
    friend bool operator==(const ZarnAiRules&, const ZarnAiRules&) = default;

    static ZarnAiRules from_text(std::string_view text);
};

// The built-in text of [ZarnAI] and [ZarnAIBrain].
std::string_view built_in_text();
// The rules of a match: the installed tuning override, else the built-in text.
ZarnAiRules match_rules();

// The process-wide set-once slots; the first install wins (false after).
bool install_seat_overrides(std::vector<ZarnAiRules> table);
bool install_tuning_override(std::string text);
// The seat's record (seat 1 is the first); none for seat 0, before the table
// is installed, or past its end.
const ZarnAiRules* seat_override(std::uint8_t seat);

// Under a mod the commander is off unless the scenario root's [General] sets
// "ZarnAI": the root unchanged when it does, else a copy with "ZarnAI=no".
std::optional<ini_read::File> mod_scenario_root(const ini_read::File& root, ini::ReadRecorder* recorder = nullptr);

// The lists a house AI reads: the commander's when it has a list of that
// key, else the match's own.
class AiRules {
public:
    AiRules(const model::GeneralRules& general, const ZarnAiRules* zarn, bool classic_launch)
        : general_(general), zarn_(zarn), classic_launch_(classic_launch) {}

    std::span<const std::int32_t> team_delays() const;
    std::span<const std::int32_t> total_ai_team_cap() const;
    std::span<const std::int32_t> minimum_ai_defensive_teams() const;
    std::span<const std::int32_t> maximum_ai_defensive_teams() const;
    std::span<const std::int32_t> ai_auto_deploy_frame_delay() const;
    std::span<const std::int32_t> disabled_disguise_detection_percent() const;
    // Always the match's own list in the classic non-expansion launch mode.
    std::span<const std::int32_t> ai_super_defense_probability() const;

private:
    std::span<const std::int32_t> pick(IntList ZarnAiRules::* field, const std::vector<std::int32_t>& own) const;
    const model::GeneralRules& general_;
    const ZarnAiRules* zarn_;
    bool classic_launch_;
};

}  // namespace zarnik::rules::readers::zarn_ai
