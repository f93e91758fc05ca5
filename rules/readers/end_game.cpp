#include "rules/readers/end_game.h"

#include <map>
#include <tuple>

#include <fmt/format.h>

#include "rules/rules_log.h"

namespace zarnik::rules::readers::end_game {
namespace {

std::optional<std::string> name_of(const ini_read::Reader& in, std::string_view key, std::size_t size) {
    const auto value = ini_read::read_name(in, key, size);
    if (!value) return std::nullopt;
    return std::string(*value);
}

// The music key, else its older alias (with a warning).
std::optional<std::string> read_music(const ini_read::Reader& in, std::string_view key, std::string_view alias) {
    if (auto music = name_of(in, key, 128)) return music;
    auto old = name_of(in, alias, 128);
    if (old)
        rules_log::warn(kLogTarget, fmt::format("[{}] {}= names music, not a picture; the key is now {}=",
                                                ini_read::section_name(in), alias, key));
    return old;
}

std::optional<ArtAndPalette> art_of(const ScreenAssets& s) {
    if (!s.art) return std::nullopt;
    return ArtAndPalette{*s.art, s.palette};
}

EndGameDef read_def(const ini_read::Reader& in, std::string_view name) {
    EndGameDef d;
    d.name = std::string(name);
    d.countries = parse_country_set(ini_read::read_name(in, "Country", 1024));
    auto& [banner_victory, banner_defeat] = d.banner;
    auto& [score_victory, score_defeat] = d.score;
    banner_victory.art = name_of(in, "VictoryArt", 260);
    banner_defeat.art = name_of(in, "DefeatArt", 260);
    score_victory.art = name_of(in, "ScoreVictoryArt", 260);
    score_defeat.art = name_of(in, "ScoreDefeatArt", 260);
    const std::array<std::tuple<const ScreenAssets*, std::string_view, std::string_view>, 4> palettes{{
        {&banner_victory, "Victory", "VictoryPalette"},
        {&banner_defeat, "Defeat", "DefeatPalette"},
        {&score_victory, "ScoreVictory", "ScoreVictoryPalette"},
        {&score_defeat, "ScoreDefeat", "ScoreDefeatPalette"},
    }};
    for (const auto& [assets, prefix, key] : palettes)
        if (!assets->art && ini_read::get(in, key))
            rules_log::warn(kLogTarget, fmt::format("[{}] {}= is ignored without {}Art=", name, key, prefix));
    banner_victory.music = read_music(in, "VictoryMusic", "VictoryTheme");
    banner_defeat.music = read_music(in, "DefeatMusic", "DefeatTheme");
    banner_victory.palette = name_of(in, "VictoryPalette", 260);
    banner_defeat.palette = name_of(in, "DefeatPalette", 260);
    score_victory.music = read_music(in, "ScoreVictoryMusic", "ScoreVictoryTheme");
    score_defeat.music = read_music(in, "ScoreDefeatMusic", "ScoreDefeatTheme");
    score_victory.palette = name_of(in, "ScoreVictoryPalette", 260);
    score_defeat.palette = name_of(in, "ScoreDefeatPalette", 260);
    return d;
}

std::size_t at(Outcome outcome) { return outcome == Outcome::Defeat ? 1 : 0; }

}  // namespace

bool EndGameDef::covers(Outcome outcome) const {
    const ScreenAssets& b = banner[at(outcome)];
    const ScreenAssets& s = score[at(outcome)];
    return b.music || b.art || s.music || s.art;
}

std::optional<ArtAndPalette> EndGamePresentation::banner_art() const { return art_of(def->banner[at(outcome)]); }
std::optional<std::string> EndGamePresentation::banner_music() const { return def->banner[at(outcome)].music; }
std::optional<ArtAndPalette> EndGamePresentation::score_art() const { return art_of(def->score[at(outcome)]); }
std::optional<std::string> EndGamePresentation::score_music() const { return def->score[at(outcome)].music; }

std::optional<EndGamePresentation> EndGameCatalog::presentation(std::string_view country, Outcome outcome) const {
    for (const auto& d : defs)
        if (d.admits(country) && d.covers(outcome)) return EndGamePresentation{&d, outcome};
    return std::nullopt;
}

EndGameCatalog parse_end_game_screens(const ini_read::File& rules, const std::vector<std::string>& names,
                                      const ini_read::Context& context) {
    EndGameCatalog catalog;
    for (const auto& name : names) {
        if (!ini_read::has_section(rules, name)) {
            rules_log::warn(kLogTarget, fmt::format("[EndGameScreens] names {}, but that section is missing", name));
            continue;
        }
        catalog.defs.push_back(read_def(ini_read::section_of(rules, name, context), name));
    }
    std::map<std::string, std::string_view> first_listing;
    std::size_t with_country = 0;
    for (const auto& d : catalog.defs) {
        if (d.countries.any()) continue;
        ++with_country;
        for (const auto& country : *d.countries.names) {
            const auto [it, fresh] = first_listing.emplace(country, d.name);
            if (!fresh)
                rules_log::warn(kLogTarget, fmt::format("[EndGameScreens] {} is listed by both {} and {}; {} wins",
                                                        country, it->second, d.name, it->second));
        }
    }
    rules_log::info(kLogTarget, fmt::format("EndGameScreens: {} loaded ({} with Country=, {} any country)",
                                            catalog.defs.size(), with_country, catalog.defs.size() - with_country));
    return catalog;
}

}  // namespace zarnik::rules::readers::end_game
