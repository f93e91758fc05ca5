#pragma once
// End-game screens: country-specific art, palettes and music of the outcome
// banner and the score screen, read from the sections the registry section
// [EndGameScreens] lists.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/readers/country_set.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers::end_game {

inline constexpr std::string_view kLogTarget = "zarnik_rules::rules::end_game";

enum class Outcome : int { Victory = 0, Defeat = 1 };

// The presentation of one outcome on one screen.
struct ScreenAssets {
    std::optional<std::string> music, art, palette;
    friend bool operator==(const ScreenAssets&, const ScreenAssets&) = default;
};

struct EndGameDef {
    CountrySet countries;
    std::string name;
    // Indexed by outcome: [0] victory, [1] defeat.
    std::array<ScreenAssets, 2> banner{};
    std::array<ScreenAssets, 2> score{};
    friend bool operator==(const EndGameDef&, const EndGameDef&) = default;

    bool admits(std::string_view country) const { return countries.admits(country); }
    // The outcome has banner music, banner art, score music or score art.
    bool covers(Outcome outcome) const;
};

using ArtAndPalette = std::pair<std::string, std::optional<std::string>>;

struct EndGamePresentation {
    const EndGameDef* def = nullptr;
    Outcome outcome = Outcome::Victory;

    std::optional<ArtAndPalette> banner_art() const;
    std::optional<std::string> banner_music() const;
    std::optional<ArtAndPalette> score_art() const;
    std::optional<std::string> score_music() const;
};

struct EndGameCatalog {
    std::vector<EndGameDef> defs;
    // The first definition admitting the country and covering the outcome.
    std::optional<EndGamePresentation> presentation(std::string_view country, Outcome outcome) const;
};

EndGameCatalog parse_end_game_screens(const ini_read::File& rules, const std::vector<std::string>& names,
                                      const ini_read::Context& context = {});

}  // namespace zarnik::rules::readers::end_game
