#include "rules/model/lobby_colors.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace zarnik::rules::model::lobby_colors {
namespace {

// The classic priorities and two extra colours of a mode.
const std::vector<std::int32_t> kPriorities = {1, 2, 3, 4, 5, 6, 7, 9, 10};

TEST(LobbyColors, WalksThePrioritiesInOrder) {
    EXPECT_EQ(priority_bytes(kPriorities), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 9, 10}));
    EXPECT_EQ(priority_bytes(std::vector<std::int32_t>{300, -1}), (std::vector<std::uint8_t>{44, 255}));
    const auto even = [](std::int32_t p) { return p % 2 == 0; };
    EXPECT_EQ(first_admitted(kPriorities, even), 2);
    EXPECT_EQ(first_admitted(kPriorities, [](std::int32_t) { return false; }), std::nullopt);
    EXPECT_EQ(filtered_indexes(kPriorities, even), (std::vector<std::size_t>{2, 4, 6, 10}));

    const std::vector<std::int32_t> reserved = {3, 9};
    const auto free = [](std::int32_t p, std::span<const std::int32_t> r) { return std::ranges::find(r, p) == r.end(); };
    const auto choices = seat_choices({}, std::span(kPriorities).first(4), reserved, free);
    using K = ComboItem::Kind;
    EXPECT_EQ(choices, (std::vector<ComboItem>{{K::First, 0}, {K::Color, 1}, {K::Color, 2}, {K::Color, 4}}));
}

TEST(LobbyColors, ListedHuesSkipEntriesPastTheSchemes) {
    const std::vector<ColorSchemeEntry> entries = {{"Gold", {25, 255, 255}}, {"Red", {0, 255, 255}}, {"Blue", {170, 1, 2}}};
    // Priority p names entry p - 1; priorities past the three entries are skipped.
    const auto entry = [](std::int32_t p) { return static_cast<std::size_t>(p - 1); };
    using Hues = std::vector<std::pair<std::int32_t, std::uint8_t>>;
    const std::vector<std::int32_t> priorities = {5, 3, 1, 2};
    EXPECT_EQ(listed_hues(priorities, entry, entries, false), (Hues{{3, 170}, {1, 25}, {2, 0}}));
    EXPECT_EQ(listed_hues(priorities, entry, entries, true), (Hues{{3, 170}}));
    EXPECT_TRUE(listed_hues(std::vector<std::int32_t>{9}, entry, entries, true).empty());
}

TEST(LobbyColors, EnemyTeamPaletteLists) {
    const std::vector<HouseColorIndex> candidates = {4, 1, 7, 1};
    EXPECT_EQ(teamless_candidates(candidates, std::vector<HouseColorIndex>{7}), (std::vector<HouseColorIndex>{4, 1, 1}));
    EXPECT_EQ(teamless_candidates(candidates, std::vector<HouseColorIndex>{4, 1, 7}), std::vector<HouseColorIndex>{});
    const std::vector<std::pair<std::size_t, Hsv>> pairs = {{3, {}}, {255, {}}, {256, {}}, {9000, {}}};
    EXPECT_EQ(palette_color_list(pairs), (std::vector<HouseColorIndex>{3, 255, 0, 0}));
}

}  // namespace
}  // namespace zarnik::rules::model::lobby_colors
