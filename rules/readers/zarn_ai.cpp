#include "rules/readers/zarn_ai.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "rules/ini/ini_value.h"
#include "util/text/ascii.h"

namespace zarnik::rules::readers::zarn_ai {
namespace {

namespace iv = ini::ini_value;

constexpr std::string_view kBuiltIn = R"([ZarnAI]
; Frames between two team-creation checks, hardest difficulty first.
TeamDelays=900,1500,3000
; Most AI teams a house runs at once.
TotalAITeamCap=45,35,30
; Base defenses in each side's base plan.
AlliedBaseDefenseCounts=30,22,6
RuvureBaseDefenseCounts=30,24,6
ThirdBaseDefenseCounts=30,24,6
; Minutes a damaged building waits before its next repair decision.
RepairDelay=.01,.015,.05
; Percent chance to raise the force shield against an aimed superweapon.
AISuperDefenseProbability=100,80,25
; Percent chance to see through a disguised tank that has just fired.
DisabledDisguiseDetectionPercent=40,15,5
; Frames guarding infantry waits before deploying.
AIAutoDeployFrameDelay=5,15,60
; Credits at which one more war factory is planned.
ExtraFactoryCredits=5000,5000,5000
; Most war factories planned, the first included.
WarFactoryCounts=3,1,1
; Non-zero: the commander plays a house of that difficulty.
Brain=1,0,0

[ZarnAIBrain]
; Distances are in cells; percents compare fighting strengths.
ThinkFrames=30
RallyDistance=14
RallyRadius=9
BaseRadius=13
AttackPercent=140
MinAttackValue=6000
FullAttackValue=24000
FullAttackPercent=85
RetreatPercent=170
DefendPercent=150
GuardRadius=10
Leash=9
StepPercent=65
StepCells=14
AirPercent=35
InfantryCredits=1200
MemoryFrames=5400
GatherFrames=2700
ScoutFrames=900
; Unit types planned against before any enemy is seen.
PriorEnemy=VIZA,ZAZO,LTNK,E2,E1,INIT
EnemySpendPercent=60
FocusFire=yes
RichInfantryCredits=5000
PowerTargets=yes
MendBridges=yes
DeployInfantry=yes
SearchMap=yes
FerryTransports=6
Garrison=no
Routes=yes
KeepScouting=yes
Guard=yes
GuardPercent=100
RadarFrames=4500
LabFrames=9000
FerryOdds=yes
FillCarriers=yes
AirDrops=no
DropLessons=yes
HiddenArmy=no
RateGarrisons=yes
AirFront=yes
BalanceFronts=yes
HoldDrones=yes
DronePercent=50
TrustOdds=yes
Repulses=no
ShunArmy=yes
BlowBridges=no
MendWays=yes
ReadGroups=yes
StrikeAway=yes
HuntExposed=yes
CheapScout=yes
CommanderControl=yes
GroupForces=yes
SmartMacro=yes
ExpandBases=yes
MultiTactics=yes
)";

std::optional<std::vector<std::string_view>> pieces(const ini_read::Reader& in, std::string_view key) {
    const auto value = ini_read::read_name(in, key, 512);
    if (!value) return std::nullopt;
    return iv::strtok(*value, ",").collect();
}

IntList int_list(const ini_read::Reader& in, std::string_view key) {
    const auto list = pieces(in, key);
    if (!list) return std::nullopt;
    std::vector<std::int32_t> out;
    for (auto p : *list) out.push_back(iv::crt_atoi(p));
    return out;
}

std::vector<std::string> name_list(const ini_read::Reader& in, std::string_view key, bool drop_none) {
    std::vector<std::string> out;
    for (auto p : pieces(in, key).value_or(std::vector<std::string_view>{}))
        if (!drop_none || !util::text::ascii::iequals(p, "none")) out.emplace_back(p);
    return out;
}

std::atomic<const std::vector<ZarnAiRules>*> g_seat_overrides{nullptr};
std::atomic<const std::string*> g_tuning_override{nullptr};

template <typename T>
bool install_once(std::atomic<const T*>& slot, T value) {
    auto owned = std::make_unique<const T>(std::move(value));
    const T* expected = nullptr;
    if (!slot.compare_exchange_strong(expected, owned.get())) return false;
    owned.release();  // lives for the process
    return true;
}

}  // namespace

void BrainTuning::read(ini_read::Reader in) {
    auto i = [&](std::string_view key, std::int32_t& v) { v = ini_read::read_int(in, key, v); };
    auto b = [&](std::string_view key, bool& v) { v = ini_read::read_bool(in, key, v); };
    i("ThinkFrames", think_frames);
    i("RallyDistance", rally_distance);
    i("RallyRadius", rally_radius);
    i("BaseRadius", base_radius);
    i("AttackPercent", attack_percent);
    i("MinAttackValue", min_attack_value);
    i("FullAttackValue", full_attack_value);
    i("FullAttackPercent", full_attack_percent);
    i("RetreatPercent", retreat_percent);
    i("DefendPercent", defend_percent);
    i("GuardRadius", guard_radius);
    i("Leash", leash);
    i("StepPercent", step_percent);
    i("StepCells", step_cells);
    i("AirPercent", air_percent);
    i("InfantryCredits", infantry_credits);
    i("MemoryFrames", memory_frames);
    i("GatherFrames", gather_frames);
    i("ScoutFrames", scout_frames);
    prior_enemy = name_list(in, "PriorEnemy", false);
    i("EnemySpendPercent", enemy_spend_percent);
    b("FocusFire", focus_fire);
    i("RichInfantryCredits", rich_infantry_credits);
    b("PowerTargets", power_targets);
    b("MendBridges", mend_bridges);
    b("DeployInfantry", deploy_infantry);
    b("SearchMap", search_map);
    i("FerryTransports", ferry_transports);
    b("Garrison", garrison);
    b("Routes", routes);
    b("KeepScouting", keep_scouting);
    b("Guard", guard);
    i("GuardPercent", guard_percent);
    i("RadarFrames", radar_frames);
    i("LabFrames", lab_frames);
    b("FerryOdds", ferry_odds);
    b("FillCarriers", fill_carriers);
    b("AirDrops", air_drops);
    b("DropLessons", drop_lessons);
    b("HiddenArmy", hidden_army);
    b("RateGarrisons", rate_garrisons);
    b("AirFront", air_front);
    b("BalanceFronts", balance_fronts);
    b("HoldDrones", hold_drones);
    i("DronePercent", drone_percent);
    b("TrustOdds", trust_odds);
    b("Repulses", repulses);
    b("ShunArmy", shun_army);
    b("BlowBridges", blow_bridges);
    b("MendWays", mend_ways);
    b("ReadGroups", read_groups);
    b("StrikeAway", strike_away);
    b("HuntExposed", hunt_exposed);
    b("CheapScout", cheap_scout);
    b("CommanderControl", commander_control);
    b("GroupForces", group_forces);
    b("SmartMacro", smart_macro);
    b("ExpandBases", expand_bases);
    b("MultiTactics", multi_tactics);
    favor_units = name_list(in, "FavorUnits", true);
    b("Turtle", turtle);
    for (std::int32_t* v : {&think_frames, &rally_radius, &leash, &scout_frames, &ferry_transports})
        *v = std::max(*v, 1);
    step_cells = std::max(step_cells, 2);
    for (std::int32_t* v : {&memory_frames, &gather_frames, &enemy_spend_percent, &rich_infantry_credits,
                            &guard_percent, &radar_frames, &lab_frames})
        *v = std::max(*v, 0);
}

ZarnAiRules ZarnAiRules::from_text(std::string_view text) {
    const auto file = ini_read::File::from_str(text, ini_read::Dialect::Classic);
    ZarnAiRules r;
    if (ini_read::has_section(file, "ZarnAI")) {
        const ini_read::Reader in = ini_read::section_of(file, "ZarnAI", {});
        r.team_delays = int_list(in, "TeamDelays");
        r.total_ai_team_cap = int_list(in, "TotalAITeamCap");
        r.minimum_ai_defensive_teams = int_list(in, "MinimumAIDefensiveTeams");
        r.maximum_ai_defensive_teams = int_list(in, "MaximumAIDefensiveTeams");
        r.allied_base_defense_counts = int_list(in, "AlliedBaseDefenseCounts");
        r.ruvure_base_defense_counts = int_list(in, "RuvureBaseDefenseCounts");
        r.third_base_defense_counts = int_list(in, "ThirdBaseDefenseCounts");
        if (const auto list = pieces(in, "RepairDelay")) {
            std::vector<double> out;
            for (auto p : *list) out.push_back(iv::parse_read_double(p));
            r.repair_delay = std::move(out);
        }
        r.ai_super_defense_probability = int_list(in, "AISuperDefenseProbability");
        r.disabled_disguise_detection_percent = int_list(in, "DisabledDisguiseDetectionPercent");
        r.ai_auto_deploy_frame_delay = int_list(in, "AIAutoDeployFrameDelay");
        r.extra_factory_credits = int_list(in, "ExtraFactoryCredits");
        r.war_factory_counts = int_list(in, "WarFactoryCounts");
        r.brain_flags = int_list(in, "Brain");
    }
    if (ini_read::has_section(file, "ZarnAIBrain")) r.brain.read(ini_read::section_of(file, "ZarnAIBrain", {}));
    return r;
}

std::string_view built_in_text() { return kBuiltIn; }

ZarnAiRules match_rules() {
    const std::string* tuning = g_tuning_override.load(std::memory_order_acquire);
    return ZarnAiRules::from_text(tuning ? std::string_view(*tuning) : kBuiltIn);
}

bool install_seat_overrides(std::vector<ZarnAiRules> table) { return install_once(g_seat_overrides, std::move(table)); }
bool install_tuning_override(std::string text) { return install_once(g_tuning_override, std::move(text)); }

const ZarnAiRules* seat_override(std::uint8_t seat) {
    const auto* table = g_seat_overrides.load(std::memory_order_acquire);
    if (seat == 0 || table == nullptr || seat - 1U >= table->size()) return nullptr;
    return &(*table)[seat - 1U];
}

std::optional<ini_read::File> mod_scenario_root(const ini_read::File& root, ini::ReadRecorder* recorder) {
    if (const ini_read::Section* general = root.section("General"))
        if (ini_read::Reader(*general, {ini_read::Dialect::Classic, recorder}).is_present("ZarnAI")) return std::nullopt;
    ini_read::File copy = root;
    copy.merge_source_sections(ini_read::File::from_str("[General]\nZarnAI=no\n", ini_read::Dialect::Classic), true);
    return copy;
}

std::span<const std::int32_t> AiRules::pick(IntList ZarnAiRules::* field, const std::vector<std::int32_t>& own) const {
    if (zarn_ != nullptr && (zarn_->*field).has_value()) return *(zarn_->*field);
    return own;
}

std::span<const std::int32_t> AiRules::team_delays() const {
    return pick(&ZarnAiRules::team_delays, general_.team_delays);
}
std::span<const std::int32_t> AiRules::total_ai_team_cap() const {
    return pick(&ZarnAiRules::total_ai_team_cap, general_.total_ai_team_cap);
}
std::span<const std::int32_t> AiRules::minimum_ai_defensive_teams() const {
    return pick(&ZarnAiRules::minimum_ai_defensive_teams, general_.minimum_ai_defensive_teams);
}
std::span<const std::int32_t> AiRules::maximum_ai_defensive_teams() const {
    return pick(&ZarnAiRules::maximum_ai_defensive_teams, general_.maximum_ai_defensive_teams);
}
std::span<const std::int32_t> AiRules::ai_auto_deploy_frame_delay() const {
    return pick(&ZarnAiRules::ai_auto_deploy_frame_delay, general_.ai_auto_deploy_frame_delay);
}
std::span<const std::int32_t> AiRules::disabled_disguise_detection_percent() const {
    return pick(&ZarnAiRules::disabled_disguise_detection_percent, general_.disabled_disguise_detection_percent);
}
std::span<const std::int32_t> AiRules::ai_super_defense_probability() const {
    if (classic_launch_) return general_.ai_super_defense_probability;
    return pick(&ZarnAiRules::ai_super_defense_probability, general_.ai_super_defense_probability);
}

}  // namespace zarnik::rules::readers::zarn_ai
