#pragma once
// Commander personalities and commander feedback: named records of the rules
// (listed by [AIPersonalities]) saying which countries a computer house's
// commander may serve, which AI triggers it refuses or weighs, how its team
// delays scale and which clips it plays; and the [CommanderFeedback] switches.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "rules/readers/country_set.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers::personality {

inline constexpr std::string_view kLogTarget = "zarnik_rules::rules::personality";

enum class FeedbackEvent : std::uint8_t { StartGame, InTrouble, FirstSeen, DefeatedLocalPlayer, DefeatedByLocalPlayer, Lost };

// Who sees a feedback clip.
inline constexpr std::uint8_t kToAllies = 1, kToEnemies = 2, kToNeutral = 4, kToAll = 7;

struct FeedbackEntry {
    std::optional<std::string> video;
    std::optional<std::uint32_t> timeout;
    FeedbackEvent event = FeedbackEvent::StartGame;
    std::uint8_t to = kToAll;
    friend bool operator==(const FeedbackEntry&, const FeedbackEntry&) = default;
};

struct PersonalityDef {
    std::string name;
    CountrySet countries;
    std::optional<std::string> display_name;
    std::optional<std::string> display_description;
    std::vector<FeedbackEntry> feedback_entries;
    std::set<std::string> denied_triggers;
    std::map<std::string, std::uint16_t> trigger_weights;
    std::int32_t trigger_ratio = 100;
    std::uint16_t team_delay_percent = 100;
    bool built_in = false;

    bool admits(std::string_view country) const { return countries.admits(country); }
    bool denies(std::string_view trigger) const;
    std::optional<std::uint16_t> weight_percent(std::string_view trigger) const;
    // None for a denied trigger; the exempt weight unchanged; else the weight
    // scaled by the trigger's percent (64-bit, truncated, held in 32 bits).
    std::optional<std::int32_t> effective_weight(std::string_view trigger, std::int32_t weight,
                                                 std::int32_t exempt_weight) const;
};

struct PersonalityCatalog {
    std::vector<PersonalityDef> defs;
    // Records that are not built-in.
    std::size_t len() const;
    bool is_empty() const { return len() == 0; }
};

struct CommanderFeedbackRules {
    std::map<std::string, std::string> assignments;  // upper-cased launch house name -> commander
    std::int32_t trouble_buildings_lost = 1;
    std::int32_t trouble_quiet = 180;
    bool enabled = true;
    bool personalities = true;
    std::optional<std::string> assigned(std::string_view house) const;
};

PersonalityCatalog parse_personalities(const ini_read::File& rules, const std::vector<std::string>& names,
                                       const ini_read::Context& context = {});
CommanderFeedbackRules parse_commander_feedback(const ini_read::File& rules, const ini_read::Context& context = {});

// The personality a launch house gets: by its commander, else another record
// serving its country, chosen by `selector` (the house's launch position).
std::optional<std::uint16_t> personality_for_house(const PersonalityCatalog& catalog, std::string_view country,
                                                   std::optional<std::string_view> commander, std::size_t selector);

}  // namespace zarnik::rules::readers::personality
