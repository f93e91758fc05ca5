#include "map/files/basic.h"

#include <string_view>
#include <vector>

#include "map/files/map_ini.h"
#include "rules/ini/ini_value.h"
#include "util/classic/string_routines.h"
#include "util/text/ascii.h"
#include "util/text/utf8.h"

namespace zarnik::map::files {

namespace {

using rules::ini::IniSection;

std::optional<std::string> name_of(const IniSection& s, std::string_view key, std::size_t chars) {
    auto v = map_ini::read_name(s, key, chars + 1);
    if (!v) return std::nullopt;
    return std::move(util::classic::decode_widened_utf8(*v)).into_string();
}

std::optional<std::string> plain_name(const IniSection& s, std::string_view key, std::size_t chars) {
    auto v = map_ini::read_name(s, key, chars + 1);
    if (!v) return std::nullopt;
    return std::string(*v);
}

std::optional<std::int32_t> int_of(const IniSection& s, std::string_view key, std::int32_t def) {
    if (!s.get(key)) return std::nullopt;
    return map_ini::read_int(s, key, def);
}

}  // namespace

BasicSection parse_basic_section(const rules::ini::IniFile& ini) {
    const IniSection& s = map_ini::section_or_empty(ini, "Basic");
    BasicSection b;
    b.name = name_of(s, "Name", 63);
    b.author = name_of(s, "Author", 127);
    b.intro = map_ini::read_string_present(s, "Intro", 128);
    b.briefing = map_ini::read_string_present(s, "Brief", 128);
    b.action = map_ini::read_string_present(s, "Action", 128);
    b.win = map_ini::read_string_present(s, "Win", 128);
    b.lose = map_ini::read_string_present(s, "Lose", 128);
    b.home_cell = int_of(s, "HomeCell", 699);
    b.alt_home_cell = int_of(s, "AltHomeCell", 699);
    b.theme = plain_name(s, "Theme", 127);
    b.new_ini_format = int_of(s, "NewINIFormat", 0);
    b.amberite_growth_enabled = map_ini::read_bool_value(s, "AmberiteGrowthEnabled");
    b.ice_growth_enabled = map_ini::read_bool_value(s, "IceGrowthEnabled");
    b.vein_growth_enabled = map_ini::read_bool_value(s, "VeinGrowthEnabled");
    b.amberite_death_to_visceroid = map_ini::read_bool_value(s, "AmberiteDeathToVisceroid");
    b.train_crate = map_ini::read_bool_value(s, "TrainCrate");
    b.truck_crate = map_ini::read_bool_value(s, "TruckCrate");
    b.free_radar = map_ini::read_bool_value(s, "FreeRadar");
    b.fill_silos = map_ini::read_bool_value(s, "FillSilos");
    b.ignore_global_ai_triggers = map_ini::read_bool_value(s, "IgnoreGlobalAITriggers");
    b.timer_inherit = map_ini::read_bool_value(s, "TimerInherit");
    if (auto raw = s.get("CarryOverMoney")) {
        double v = rules::ini::ini_value::parse_read_double(*raw);
        b.carry_over_money = v >= 1.0 ? 1.0 : v;
    }
    b.carry_over_cap = int_of(s, "CarryOverCap", 0);
    b.skip_score = map_ini::read_bool_value(s, "SkipScore");
    b.end_of_game = map_ini::read_bool_value(s, "EndOfGame");
    b.one_time_only = map_ini::read_bool_value(s, "OneTimeOnly");
    b.skip_map_select = map_ini::read_bool_value(s, "SkipMapSelect");
    b.next_scenario = map_ini::read_string_present(s, "NextScenario", 260);
    b.alt_next_scenario = map_ini::read_string_present(s, "AltNextScenario", 260);
    b.post_score = map_ini::read_string_present(s, "PostScore", 128);
    b.pre_map_select = map_ini::read_string_present(s, "PreMapSelect", 128);
    return b;
}

void BasicSection::resolve_retained_destinations(const BasicSection& retained) {
    if (!next_scenario) next_scenario = retained.next_scenario;
    if (!alt_next_scenario) alt_next_scenario = retained.alt_next_scenario;
}

SpecialFlagsSection parse_special_flags_section(const rules::ini::IniFile& ini) {
    const IniSection& s = map_ini::section_or_empty(ini, "SpecialFlags");
    SpecialFlagsSection f;
    f.mcv_deploy = map_ini::read_bool_value(s, "MCVDeploy");
    f.initial_veteran = map_ini::read_bool_value(s, "InitialVeteran");
    f.amberite_grows = map_ini::read_bool_value(s, "AmberiteGrows");
    f.amberite_spreads = map_ini::read_bool_value(s, "AmberiteSpreads");
    f.destroyable_bridges = map_ini::read_bool_value(s, "DestroyableBridges");
    f.inert = map_ini::read_bool_value(s, "Inert");
    f.fog_of_war = map_ini::read_bool_value(s, "FogOfWar");
    f.harvester_immune = map_ini::read_bool_value(s, "HarvesterImmune");
    return f;
}

bool SpecialFlagsSection::resolve_campaign_defaults(const std::optional<SpecialFlagsSection>& retained) {
    auto fill = [&](std::optional<bool>& flag, std::optional<bool> SpecialFlagsSection::*member, bool def) {
        if (flag) return;
        flag = retained ? ((*retained).*member).value_or(def) : def;
    };
    fill(inert, &SpecialFlagsSection::inert, false);
    fill(amberite_grows, &SpecialFlagsSection::amberite_grows, false);
    fill(amberite_spreads, &SpecialFlagsSection::amberite_spreads, true);
    fill(destroyable_bridges, &SpecialFlagsSection::destroyable_bridges, true);
    const bool harvester_default = retained ? retained->harvester_immune.value_or(false) : false;
    if (!harvester_immune) harvester_immune = harvester_default;
    return harvester_default;
}

RankingSection parse_ranking_section(const rules::ini::IniFile& ini) {
    RankingSection r;
    const IniSection* s = map_ini::find_section(ini, "Ranking");
    if (s == nullptr) return r;
    if (auto v = s->get("ParTimeEasy")) r.par_time_easy_ticks = rules::ini::ini_value::parse_campaign_score_time(*v);
    if (auto v = s->get("ParTimeMedium")) r.par_time_medium_ticks = rules::ini::ini_value::parse_campaign_score_time(*v);
    if (auto v = s->get("ParTimeHard")) r.par_time_hard_ticks = rules::ini::ini_value::parse_campaign_score_time(*v);
    r.under_par_title = map_ini::read_string(*s, "UnderParTitle", r.under_par_title, 31);
    r.under_par_message = map_ini::read_string(*s, "UnderParMessage", r.under_par_message, 31);
    r.over_par_title = map_ini::read_string(*s, "OverParTitle", r.over_par_title, 31);
    r.over_par_message = map_ini::read_string(*s, "OverParMessage", r.over_par_message, 31);
    return r;
}

// ---------------------------------------------------------------------------
// Briefing text

namespace {

bool is_ascii_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::string_view trim_ws(std::string_view s) {
    while (!s.empty() && is_ascii_ws(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_ascii_ws(s.back())) s.remove_suffix(1);
    return s;
}

bool is_label_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_string_label(std::string_view v) {
    auto colon = v.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= v.size()) return false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i == colon) continue;
        if (!is_label_char(v[i])) return false;
    }
    return true;
}

bool is_keep_space(char32_t c) { return c == 0x09 || c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85; }
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
bool is_unicode_space(char32_t c) { return util::text::utf8::is_white_space(c); }

}  // namespace

std::optional<std::string> briefing_text(std::span<const std::uint8_t> map_text) {
    return briefing_text_with_csf(map_text, nullptr);
}

std::optional<std::string> briefing_text_with_csf(std::span<const std::uint8_t> map_text,
                                                  const assets::formats::CsfFile* strings) {
    std::string_view text(reinterpret_cast<const char*>(map_text.data()), map_text.size());
    bool in_basic = false;
    std::optional<std::string_view> found;
    std::size_t pos = 0;
    while (pos <= text.size() && !found) {
        std::size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        line = trim_ws(line);
        if (!line.empty() && line.front() == '[') {
            auto close = line.find(']');
            if (close == std::string_view::npos) {
                in_basic = false;
                continue;
            }
            in_basic = util::text::ascii::iequals(trim_ws(line.substr(1, close - 1)), "basic");
            continue;
        }
        if (!in_basic) continue;
        if (auto semi = line.find(';'); semi != std::string_view::npos) line = line.substr(0, semi);
        auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view key = trim_ws(line.substr(0, eq));
        std::string_view value = trim_ws(line.substr(eq + 1));
        if (util::text::ascii::iequals(key, "Briefing") && !value.empty()) found = value;
    }
    if (!found) return std::nullopt;
    std::string value = std::move(util::classic::decode_widened_utf8(util::classic::widen_bytes(*found))).into_string();
    if (is_string_label(value)) {
        if (strings == nullptr) return std::nullopt;
        auto entry = strings->get(value);
        if (!entry) return std::nullopt;
        value = std::move(*entry);
    }

    // Paragraphs: pieces split at '@' and line feeds, words joined by one blank.
    std::u32string chars;
    for (std::size_t at = 0; at < value.size();) chars.push_back(util::text::utf8::decode_at(value, at));
    std::u32string out;
    bool blank_pending = false;
    std::u32string piece;
    auto flush_piece = [&]() {
        std::vector<std::u32string> words;
        std::u32string word;
        for (char32_t c : piece) {
            if (is_control(c) && !is_keep_space(c)) continue;
            if (is_unicode_space(c)) {
                if (!word.empty()) words.push_back(std::move(word)), word.clear();
            } else {
                word.push_back(c);
            }
        }
        if (!word.empty()) words.push_back(std::move(word));
        if (words.empty()) {
            if (!out.empty()) blank_pending = true;
        } else {
            if (!out.empty()) out += blank_pending ? U"\n\n" : U"\n";
            blank_pending = false;
            for (std::size_t i = 0; i < words.size(); ++i) {
                if (i) out.push_back(U' ');
                out += words[i];
            }
        }
        piece.clear();
    };
    for (char32_t c : chars) {
        if (c == U'@' || c == U'\n') flush_piece();
        else piece.push_back(c);
    }
    flush_piece();
    if (out.size() > 2000) out.resize(2000);
    while (!out.empty() && is_unicode_space(out.back())) out.pop_back();
    if (out.empty()) return std::nullopt;
    std::string result;
    for (char32_t c : out) util::text::utf8::append(result, c);
    return result;
}

}  // namespace zarnik::map::files
