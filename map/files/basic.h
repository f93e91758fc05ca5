#pragma once
// [Basic], [SpecialFlags] and [Ranking] of a map, and a map's briefing text.
// Every key is optional: what a map does not set stays unset, so campaign and
// launch code can tell it from a value set to the default.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "assets/formats/csf_file.h"
#include "rules/ini/ini_parser.h"
#include "util/save/saved.h"

namespace zarnik::map::files {

struct BasicSection {
    std::optional<std::string> name;
    std::optional<std::string> author;
    std::optional<std::string> intro;
    std::optional<std::string> briefing;
    std::optional<std::string> action;
    std::optional<std::string> win;
    std::optional<std::string> lose;
    std::optional<std::int32_t> home_cell;
    std::optional<std::int32_t> alt_home_cell;
    std::optional<std::string> theme;
    std::optional<std::int32_t> new_ini_format;
    std::optional<bool> amberite_growth_enabled;
    std::optional<bool> ice_growth_enabled;
    std::optional<bool> vein_growth_enabled;
    std::optional<bool> amberite_death_to_visceroid;
    std::optional<bool> train_crate;
    std::optional<bool> truck_crate;
    std::optional<bool> free_radar;
    std::optional<bool> fill_silos;
    std::optional<bool> ignore_global_ai_triggers;
    std::optional<bool> timer_inherit;
    std::optional<double> carry_over_money;
    std::optional<std::int32_t> carry_over_cap;
    std::optional<bool> skip_score;
    std::optional<bool> end_of_game;
    std::optional<bool> one_time_only;
    std::optional<bool> skip_map_select;
    std::optional<std::string> next_scenario;
    std::optional<std::string> alt_next_scenario;
    std::optional<std::string> post_score;
    std::optional<std::string> pre_map_select;

    // An absent next scenario (and alternative) takes the retained one.
    void resolve_retained_destinations(const BasicSection& retained);

    friend bool operator==(const BasicSection&, const BasicSection&) = default;
    ZARNIK_SAVED(BasicSection, name, author, intro, briefing, action, win, lose, home_cell, alt_home_cell, theme,
                 new_ini_format, amberite_growth_enabled, ice_growth_enabled, vein_growth_enabled,
                 amberite_death_to_visceroid, train_crate, truck_crate, free_radar, fill_silos,
                 ignore_global_ai_triggers, timer_inherit, carry_over_money, carry_over_cap, skip_score, end_of_game,
                 one_time_only, skip_map_select, next_scenario, alt_next_scenario, post_score, pre_map_select)
};

struct SpecialFlagsSection {
    std::optional<bool> mcv_deploy;
    std::optional<bool> initial_veteran;
    std::optional<bool> amberite_grows;
    std::optional<bool> amberite_spreads;
    std::optional<bool> destroyable_bridges;
    std::optional<bool> inert;
    std::optional<bool> fog_of_war;
    std::optional<bool> harvester_immune;

    // Fills the campaign flags the map leaves unset, from the previous
    // mission's flags or the classic defaults; returns the harvester default.
    bool resolve_campaign_defaults(const std::optional<SpecialFlagsSection>& retained);

    friend bool operator==(const SpecialFlagsSection&, const SpecialFlagsSection&) = default;
};

struct RankingSection {
    std::int32_t par_time_easy_ticks = 3600;
    std::int32_t par_time_medium_ticks = 3600;
    std::int32_t par_time_hard_ticks = 3600;
    std::string under_par_title = "GUI:NoUnderParTitle";
    std::string under_par_message = "GUI:NoUnderParMessage";
    std::string over_par_title = "GUI:NoOverParTitle";
    std::string over_par_message = "GUI:NoOverParMessage";

    friend bool operator==(const RankingSection&, const RankingSection&) = default;
    ZARNIK_SAVED(RankingSection, par_time_easy_ticks, par_time_medium_ticks, par_time_hard_ticks, under_par_title,
                 under_par_message, over_par_title, over_par_message)
};

BasicSection parse_basic_section(const rules::ini::IniFile& ini);
SpecialFlagsSection parse_special_flags_section(const rules::ini::IniFile& ini);
RankingSection parse_ranking_section(const rules::ini::IniFile& ini);

// The [Basic] Briefing of raw map text, as paragraphs of at most 2000 characters.
std::optional<std::string> briefing_text(std::span<const std::uint8_t> map_text);
std::optional<std::string> briefing_text_with_csf(std::span<const std::uint8_t> map_text,
                                                  const assets::formats::CsfFile* strings);

}  // namespace zarnik::map::files
