#include "rules/art/anim_runtime_config.h"

#include <gtest/gtest.h>

#include <bit>

#include "rules/art/art_registry.h"
#include "rules/art/shp_candidates.h"
#include "util/fatal.h"

namespace zarnik::rules::art {
namespace {

using ini::IniDialect;
using ini::IniFile;

AnimTypeRuntimeConfig parse(std::string_view body, IniDialect dialect = IniDialect::Classic) {
    const IniFile f = IniFile::from_str("[FIRE3]\n" + std::string(body) + "\n", dialect);
    return parse_anim_runtime_config({f.section_or_empty("FIRE3"), {dialect, nullptr}});
}

TEST(AnimRuntimeConfig, DefaultsOfAnEmptySection) {
    const AnimTypeRuntimeConfig c = parse("Unrelated=1");
    EXPECT_TRUE(c.art_read);
    EXPECT_EQ(c.image, "FIRE3");
    EXPECT_EQ(c.frame_delay, 1);
    EXPECT_EQ(c.make_infantry, -1);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(c.elasticity), std::bit_cast<std::uint64_t>(static_cast<double>(0.8f)));
    EXPECT_EQ(c.min_z_vel, 3.5);
    EXPECT_EQ(c.max_xy_vel, 15.0);
    EXPECT_TRUE(c.should_fog_remove && c.should_use_cell_drawer);
    EXPECT_FALSE(c.end_key);
    EXPECT_EQ(c.layer, (AnimLayer{AnimLayer::Number, 3}));
    const AnimTypeRuntimeConfig unread = unread_anim_type_config("ABCDEFGHIJKLMNOPQRSTUVWXYZabcd");
    EXPECT_FALSE(unread.art_read);
    EXPECT_EQ(unread.image, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd");
}

TEST(AnimRuntimeConfig, ValueRules) {
    struct RateCase {
        const char* rate;
        std::uint16_t delay;
    } rates[] = {{"0", 0}, {"-5", 0}, {"-1", 1}, {"1", 900}, {"450", 2}, {"900", 1}, {"1000", 0}};
    for (const auto& r : rates) EXPECT_EQ(parse(std::string("Rate=") + r.rate).frame_delay, r.delay) << r.rate;
    using RR = std::optional<std::pair<std::uint16_t, std::uint16_t>>;
    EXPECT_EQ(parse("RandomRate=100,200").random_rate, (RR{{4, 4}}));
    EXPECT_EQ(parse("RandomRate=200,100").random_rate, (RR{{4, 9}}));
    EXPECT_EQ(parse("RandomRate=0,100").random_rate, (RR{{0, 9}}));
    for (const char* v : {"100,0", "100,901", "5"}) EXPECT_EQ(parse(std::string("RandomRate=") + v).random_rate, RR{}) << v;
    using RL = std::optional<std::pair<std::int32_t, std::int32_t>>;
    EXPECT_EQ(parse("RandomLoopDelay=5").random_loop_delay, (RL{{0, 0}}));
    EXPECT_EQ(parse("RandomLoopDelay=5,10").random_loop_delay, (RL{{5, 10}}));
    EXPECT_EQ(parse("End=0").end_key, 0);
    EXPECT_EQ(parse("SpawnCount=300").spawn_count, 256);
    EXPECT_EQ(parse("SpawnCount=-3").spawn_count, -3);
    EXPECT_EQ(parse("Layer=Ground").layer.kind, AnimLayer::Ground);
    EXPECT_EQ(parse("Layer=TOP").layer.kind, AnimLayer::Top);
    EXPECT_EQ(parse("Layer=sideways").layer, (AnimLayer{AnimLayer::Number, -1}));
    EXPECT_EQ(parse("Damage.Delay=5\nCustomPalette=x.pal").damage_delay, 0);
    EXPECT_FALSE(parse("Damage.Delay=5\nCustomPalette=x.pal").custom_palette);
    const auto oz = parse("Damage.Delay=5\nCustomPalette=   \nMakeInfantryOwner=killer", IniDialect::Ozzar);
    EXPECT_EQ(oz.damage_delay, 5);
    EXPECT_FALSE(oz.custom_palette);
    EXPECT_EQ(oz.make_infantry_owner, HouseSelector::Killer);
}

TEST(AnimConfigs, HandlesSerialsAndRegistryLookups) {
    AnimConfigs configs;
    const auto first_serial = configs.serial();
    configs.insert("A", unread_anim_type_config("A"));
    const auto after_add = configs.serial();
    EXPECT_GT(after_add, first_serial);
    configs.insert("A", unread_anim_type_config("B"));
    EXPECT_EQ(configs.serial(), after_add);
    EXPECT_EQ(configs.handle("A"), 0u);
    EXPECT_EQ(configs.get("A")->image, "B");
    configs.add("A", unread_anim_type_config("C"));
    EXPECT_EQ(configs.handle("A"), 1u);
    EXPECT_EQ(configs.at(0).image, "B");

    const std::string long_name(100, 'q');
    const ArtRegistry r = ArtRegistry::from_ini(
        IniFile::from_str("[Fire3]\nRate=450\n[" + long_name + "]\nStart=1\n[OWN]\nPicture=x.png\n", IniDialect::Classic));
    for (const char* n : {"fire3", "Fire3", "FIRE3"}) {
        ASSERT_NE(r.anim_runtime_config(n), nullptr) << n;
        EXPECT_EQ(r.anim_runtime_config(n)->frame_delay, 2);
    }
    EXPECT_NE(r.anim_runtime_config(long_name), nullptr);
    EXPECT_EQ(r.anim_runtime_config("OWN"), nullptr);
}

TEST(AnimRuntimeConfig, HashFoldsOptionalGroupsOnlyWhenUsed) {
    AnimTypeRuntimeConfig c = parse("");
    util::save::StateHasher plain;
    c.hash(plain);
    c.bounce_sound.reset();
    c.weapon = "Weap";
    util::save::StateHasher with_weapon;
    c.hash(with_weapon);
    EXPECT_NE(plain.finish(), with_weapon.finish());
    // The tail of the fold with only `weapon` set: the whole Ozzar group.
    util::save::StateHasher expect(plain.state());
    expect.write_word(1u);  // Invoker
    expect.write_word(0u);  // no custom palette
    expect.write_word(2u);
    const std::array<std::uint8_t, 8> zeros{};
    expect.write(zeros);
    expect.write_word(0u);
    expect.write_word(1u);
    expect.write(std::string_view("Weap"));
    expect.write_word(255u);
    EXPECT_EQ(with_weapon.finish(), expect.finish());
}

TEST(ShpCandidates, UnreadAnimationsHaveNone) {
    ArtRegistry r = ArtRegistry::empty();
    r.anim_configs().insert("GHOST", unread_anim_type_config("GHOST"));
    EXPECT_TRUE(art_data::effect_shp_candidates(false, &r, "ghost", "ghost", "tem", "temperate").empty());
    EXPECT_FALSE(art_data::effect_shp_candidates(true, &r, "ghost", "ghost", "tem", "temperate").empty());
}

}  // namespace
}  // namespace zarnik::rules::art
