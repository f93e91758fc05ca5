#include "rules/model/art_binding.h"

#include <map>

#include <gtest/gtest.h>

#include "rules/rules_log.h"
#include "testsupport/rule_set_builder.h"

namespace zarnik::rules::model {
namespace {

using C = ObjectCategory;

// An art registry that answers from tables and records what it was asked to do.
class FakeArt : public ArtRegistryHost {
public:
    std::map<std::string, EntryArt, std::less<>> entries;
    std::map<std::string, std::uint8_t, std::less<>> flags;  // by type name
    std::vector<std::string> hidden;
    std::vector<std::string> scheduled;
    std::vector<AnimTypeReadState> applied;
    std::vector<std::vector<std::string>> bound;

    void apply_anim_type_read_states(std::span<const AnimTypeReadState> s) override { applied.assign(s.begin(), s.end()); }
    std::optional<std::uint8_t> metadata_entry_flag(std::string_view type, std::string_view) const override {
        auto it = flags.find(type);
        return it == flags.end() ? std::nullopt : std::optional<std::uint8_t>(it->second);
    }
    std::optional<EntryArt> get(std::string_view name) const override {
        auto it = entries.find(name);
        return it == entries.end() ? std::nullopt : std::optional<EntryArt>(it->second);
    }
    bool can_be_hidden(std::string_view type) const override { return std::ranges::find(hidden, type) != hidden.end(); }
    BuildingHiddenOccupancyProfile building_hidden_occupancy_profile(std::string_view type,
                                                                     std::string_view) const override {
        BuildingHiddenOccupancyProfile p;
        p.occupy_height = static_cast<std::int32_t>(type.size());
        return p;
    }
    std::vector<std::string> scheduled_anim_names() const override { return scheduled; }
    std::uint32_t bind_scheduler_anim_assets(std::span<const std::string> names) override {
        bound.emplace_back(names.begin(), names.end());
        scheduled.assign(names.begin(), names.end());
        return static_cast<std::uint32_t>(names.size());
    }
};

const DockPad kA{1, 2, 3}, kB{4, 5, 6}, kC{7, 8, 9};

RuleSet sample() {
    return testsupport::RuleSetBuilder()
        .type(C::Building, "DOCK5", [](ObjectType& t) { t.number_of_docks = 5; })
        .type(C::Building, "DOCK2", [](ObjectType& t) {
            t.number_of_docks = 2;
            t.image = "DOCKART";  // the image's entry is taken before the type's own
        })
        .type(C::Building, "DOCK0", [](ObjectType& t) { t.number_of_docks = 0; })
        .type(C::Building, "BARE")
        .type(C::Building, "ZEROQ")
        .type(C::Infantry, "E1")
        .edit([](RuleSet& rs) {
            rs.ai_base_spacing = 3;
            rs.anim_type_read_states = {{"FIRE", true}, {"Smoke", false}};
        })
        .build();
}

TEST(ArtBindingTest, InstallWritesEachTypesArtFields) {
    RuleSet rs = sample();
    FakeArt art;
    art.entries["DOCK5"] = {{3, 4}, {kA, kB, kC}};
    art.entries["DOCKART"] = {{0, 0}, {kA, kB, kC}};
    art.entries["DOCK2"] = {{9, 9}, {}};  // not used: the image has an entry
    art.entries["DOCK0"] = {{0, 0}, {kA}};
    art.entries["ZEROQ"] = {{0, 0}, {}};
    art.flags["E1"] = 7;
    art.hidden = {"E1", "BARE"};
    std::vector<std::string> lines;
    auto previous = rules_log::set_thread_sink([&](std::string_view, std::string_view m) { lines.emplace_back(m); });
    const ArtInstallCounts counts = install_art_data(rs, art);
    rules_log::set_thread_sink(std::move(previous));

    EXPECT_EQ(counts, (ArtInstallCounts{5, 1}));
    EXPECT_EQ(lines, std::vector<std::string>{"Merged art.ini \u2192 RuleSet: 1 dock cells (5 buildings checked)"});
    EXPECT_EQ(art.applied, rs.anim_type_read_states);
    const auto type = [&](std::string_view n) -> const ObjectType& { return rs.object_types[static_cast<std::size_t>(*rs.type_handle(n))]; };
    EXPECT_EQ(type("DOCK5").dock_pads, (std::vector<DockPad>{kA, kB, kC, {}, {}}));
    EXPECT_EQ(type("DOCK5").queueing_cell, (std::pair{3, 4}));
    EXPECT_EQ(type("DOCK2").dock_pads, (std::vector<DockPad>{kA, kB}));
    EXPECT_EQ(type("DOCK2").queueing_cell, (std::pair{0, 0}));
    EXPECT_TRUE(type("DOCK0").dock_pads.empty());
    EXPECT_EQ(type("E1").art_metadata_flag, 7);
    EXPECT_EQ(type("DOCK5").art_metadata_flag, 0);
    EXPECT_TRUE(type("E1").art_can_be_hidden);
    EXPECT_TRUE(type("BARE").art_can_be_hidden);
    // Buildings without art still get a profile and their spacing; infantry get neither.
    EXPECT_EQ(type("BARE").hidden_occupancy_profile.occupy_height, 4);
    EXPECT_EQ(type("BARE").base_reservation_spacing, 3);
    EXPECT_EQ(type("E1").hidden_occupancy_profile, BuildingHiddenOccupancyProfile{});
    EXPECT_EQ(type("E1").base_reservation_spacing, std::nullopt);

    // A second install replaces what the new art gives and keeps the rest.
    FakeArt second;
    second.entries["DOCK5"] = {{0, 0}, {kC}};
    rs.ai_base_spacing = -2;
    const ArtInstallCounts again = install_art_data(rs, second);
    EXPECT_EQ(again, (ArtInstallCounts{5, 0}));
    EXPECT_EQ(type("DOCK5").dock_pads, (std::vector<DockPad>{kC, {}, {}, {}, {}}));
    EXPECT_EQ(type("DOCK5").queueing_cell, (std::pair{3, 4}));
    EXPECT_EQ(type("DOCK2").dock_pads, (std::vector<DockPad>{kA, kB}));
    EXPECT_FALSE(type("E1").art_can_be_hidden);
    EXPECT_EQ(type("E1").art_metadata_flag, 0);
    EXPECT_EQ(type("BARE").base_reservation_spacing, -2);
}

TEST(ArtBindingTest, DockCountsAreClamped) {
    for (const auto& [docks, want] : std::vector<std::pair<std::int32_t, std::size_t>>{{-4, 0}, {1, 1}, {999, 256}}) {
        RuleSet rs = testsupport::RuleSetBuilder()
                         .type(C::Building, "D", [d = docks](ObjectType& t) { t.number_of_docks = d; })
                         .build();
        FakeArt art;
        art.entries["D"] = {{0, 0}, {kA, kB}};
        install_art_data(rs, art);
        EXPECT_EQ(rs.object_types[0].dock_pads.size(), want) << docks;
    }
}

TEST(ArtBindingTest, AuthoredLoadAnimJoinsTheScheduledSet) {
    FakeArt art;
    art.scheduled = {"TWLT", "BURN"};
    EXPECT_EQ(bind_authored_load_anim(art, "fire"), 3u);
    EXPECT_EQ(art.bound.back(), (std::vector<std::string>{"BURN", "FIRE", "TWLT"}));
    EXPECT_EQ(bind_authored_load_anim(art, "Burn"), 3u);  // already scheduled: the same set again
    EXPECT_EQ(art.bound.back(), (std::vector<std::string>{"BURN", "FIRE", "TWLT"}));
}

TEST(ArtBindingTest, AnimTypesAndRuntimeKeys) {
    RuleSet rs;
    rs.animation_type_names = {"TWLT070", "smoke"};
    EXPECT_TRUE(has_anim_type(rs, "twlt070"));
    EXPECT_TRUE(has_anim_type(rs, "SMOKE"));
    EXPECT_FALSE(has_anim_type(rs, "TWLT07"));

    const std::vector<AnimTypeReadState> types = {{"Fire", false}, {"Smoke", true}, {"FIRE", true}, {"", false},
                                                  {"", true},      {"FIREX", false}};
    using namespace std::string_literals;
    const std::pair<std::int32_t, std::optional<std::string>> cases[] = {
        {0, "Fire"},           {1, "Smoke"}, {2, "\0ANIM:2:FIRE"s}, {3, ""}, {4, "\0ANIM:4:"s},
        {5, "FIREX"},          {6, std::nullopt}, {-1, std::nullopt},
    };
    for (const auto& [index, want] : cases) EXPECT_EQ(anim_type_runtime_key_by_index(types, index), want) << index;
    EXPECT_EQ(anim_type_runtime_key_by_index(types, 2)->size(), 12u);  // the NUL is part of the key
}

}  // namespace
}  // namespace zarnik::rules::model
