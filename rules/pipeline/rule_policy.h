#pragma once
// The game-mode rules a match plays under, one 64-bit word of flags. The bit
// positions are part of every saved form and stay fixed; bits 34 to 63 carry
// no flag. The scenario session starts from its game mode's stock policy and
// an authored campaign's manifest switches single flags through the builders.

#include <cstdint>

#include "util/save/saved.h"

namespace zarnik::rules::pipeline {

struct RulePolicy {
    std::uint64_t flags = 0;

    // Flags set directly by the stock policies and the manifest's two-way choices.
    static constexpr unsigned kUsesMatchBootstrap = 0;
    static constexpr unsigned kIgnoresAllowWinTags = 1;
    static constexpr unsigned kComputerParanoidReacts = 2;
    static constexpr unsigned kSkipsMapCrates = 3;
    static constexpr unsigned kReplacesUnavailableAiBaseNodes = 4;
    static constexpr unsigned kDoubleOwnedAllCountries = 5;
    static constexpr unsigned kTeamCreationLimitPerHouse = 7;
    static constexpr unsigned kCountsPlayerControlAsHuman = 18;
    // Set in every stock non-campaign policy; read by economy, repair and refund code.
    static constexpr unsigned kStockNonCampaign = 33;

    constexpr bool flag(unsigned bit) const { return bit < 64 && ((flags >> bit) & 1u) != 0; }
    constexpr RulePolicy with_bit(unsigned bit, bool on) const {
        const std::uint64_t mask = std::uint64_t{1} << bit;
        return RulePolicy{on ? (flags | mask) : (flags & ~mask)};
    }

    // The stock policy of the campaign game mode: bits 17, 18, 25, 26 and 31.
    static constexpr RulePolicy campaign_stock() {
        return RulePolicy{(std::uint64_t{1} << 17) | (std::uint64_t{1} << 18) | (std::uint64_t{1} << 25) |
                          (std::uint64_t{1} << 26) | (std::uint64_t{1} << 31)};
    }

#define ZARNIK_RULE_POLICY_FLAG_(name, bit)                                        \
    static constexpr unsigned k_##name = bit;                                     \
    constexpr bool name() const { return flag(bit); }                             \
    constexpr RulePolicy with_##name(bool on) const { return with_bit(bit, on); }

    ZARNIK_RULE_POLICY_FLAG_(mod_map_additions, 6)
    ZARNIK_RULE_POLICY_FLAG_(dissolve_unfilled_teams, 8)
    ZARNIK_RULE_POLICY_FLAG_(shared_allied_victory, 9)
    ZARNIK_RULE_POLICY_FLAG_(skips_network_score_dialog, 10)
    ZARNIK_RULE_POLICY_FLAG_(paranoid_ignores_allies_allowed, 11)
    ZARNIK_RULE_POLICY_FLAG_(network_diplomacy_briefing, 12)
    ZARNIK_RULE_POLICY_FLAG_(starting_house_role_alliances, 13)
    ZARNIK_RULE_POLICY_FLAG_(ozzar_psychic_reveal_exclusions, 14)
    ZARNIK_RULE_POLICY_FLAG_(allows_construction_yard_redeploy, 15)
    ZARNIK_RULE_POLICY_FLAG_(allows_idle_object_sleep, 16)
    ZARNIK_RULE_POLICY_FLAG_(allows_ownerless_terrain_logic, 17)
    ZARNIK_RULE_POLICY_FLAG_(uses_country_difficulty_biases, 19)
    ZARNIK_RULE_POLICY_FLAG_(skips_local_player_authored_buildings, 20)
    ZARNIK_RULE_POLICY_FLAG_(uses_managed_ai_base, 21)
    ZARNIK_RULE_POLICY_FLAG_(uses_ai_economy, 22)
    ZARNIK_RULE_POLICY_FLAG_(runs_ai_strategy, 23)
    ZARNIK_RULE_POLICY_FLAG_(uses_house_team_rules, 24)
    ZARNIK_RULE_POLICY_FLAG_(uses_campaign_discovery, 25)
    ZARNIK_RULE_POLICY_FLAG_(uses_campaign_base_defense, 26)
    ZARNIK_RULE_POLICY_FLAG_(uses_directed_hunter_seeker_targeting, 27)
    ZARNIK_RULE_POLICY_FLAG_(uses_match_crates, 28)
    ZARNIK_RULE_POLICY_FLAG_(uses_elimination_results, 29)
    ZARNIK_RULE_POLICY_FLAG_(uses_room_options, 30)
    ZARNIK_RULE_POLICY_FLAG_(uses_campaign_diplomacy, 31)
    ZARNIK_RULE_POLICY_FLAG_(allows_manual_alliances, 32)
#undef ZARNIK_RULE_POLICY_FLAG_

    friend bool operator==(const RulePolicy&, const RulePolicy&) = default;
    ZARNIK_SAVED(RulePolicy, flags)
};

}  // namespace zarnik::rules::pipeline
