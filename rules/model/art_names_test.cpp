#include "rules/model/art_names.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "testsupport/rule_set_builder.h"

namespace zarnik::rules::model {
namespace {

// A store of named files, recording every name it is asked for.
struct FakeStore {
    std::map<std::string, std::vector<std::uint8_t>> files;
    mutable std::vector<std::string> asked;
    std::optional<std::span<const std::uint8_t>> get_ref(std::string_view name) const {
        asked.emplace_back(name);
        auto it = files.find(std::string(name));
        if (it == files.end()) return std::nullopt;
        return std::span<const std::uint8_t>(it->second);
    }
};

std::vector<std::uint8_t> pal(std::uint8_t first) {
    std::vector<std::uint8_t> bytes(768, 0);
    bytes[0] = first;
    return bytes;
}

RuleSet buildings(bool ozzar) {
    RuleSet rs = testsupport::RuleSetBuilder()
                     .type(ObjectCategory::Building, "ONE", [](ObjectType& t) { t.custom_palette = "first"; })
                     .type(ObjectCategory::Building, "TWO", [](ObjectType& t) { t.custom_palette = "second"; })
                     .build();
    rs.ozzar_rules = ozzar;
    return rs;
}

TEST(ExtraPalettes, OnePalettePerRuleSetWithoutOzzar) {
    FakeStore store;
    store.files["firsttem.pal"] = pal(1);
    store.files["secondtem.pal"] = pal(2);
    const RuleSet rs = buildings(false);
    EXPECT_EQ(load_extra_building_palette(rs, store, "tem", std::nullopt)->first, "first");
    EXPECT_FALSE(load_extra_building_palette(rs, store, "tem", std::string_view("SECOND")));
    store.files.erase("firsttem.pal");
    EXPECT_EQ(load_extra_building_palette(rs, store, "tem", std::string_view("SECOND"))->first, "second");
    store.files["brokentem.pal"] = std::vector<std::uint8_t>(10, 0);
    EXPECT_FALSE(load_palette_file(store, "broken", "tem"));
}

TEST(ExtraPalettes, OzzarLoadsTheRequestedNameAndRefusesPaths) {
    FakeStore store;
    store.files["anytem.pal"] = pal(3);
    const RuleSet rs = buildings(true);
    EXPECT_EQ(load_extra_building_palette(rs, store, "tem", std::string_view("any"))->first, "any");
    store.asked.clear();
    const std::string_view bads[] = {"../../etc/passwd", "sub/dir", "c:evil", "back\\slash", std::string_view("nul\0x", 5)};
    for (std::string_view bad : bads) {
        EXPECT_FALSE(load_extra_building_palette(rs, store, "tem", bad)) << bad;
    }
    EXPECT_TRUE(store.asked.empty());  // refused names never reach the store
    EXPECT_TRUE(is_plain_asset_name("name.pal"));
    EXPECT_FALSE(is_plain_asset_name(".."));
}

TEST(AlphaImages, NamesAreCollectedAsWritten) {
    const RuleSet rs = testsupport::RuleSetBuilder()
                           .type(ObjectCategory::Building, "A", [](ObjectType& t) { t.alpha_image = "Glow"; })
                           .type(ObjectCategory::Building, "B", [](ObjectType& t) { t.alpha_image = "GLOW"; })
                           .type(ObjectCategory::Building, "C")
                           .build();
    std::set<std::string, std::less<>> names;
    visit_alpha_image_names(rs, names);
    EXPECT_EQ(names, (std::set<std::string, std::less<>>{"GLOW", "Glow"}));
}

}  // namespace
}  // namespace zarnik::rules::model
