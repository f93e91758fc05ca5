#include "rules/readers/missile_spawn_reader.h"

#include <gtest/gtest.h>

#include <bit>

#include "rules/model/rule_set.h"
#include "testsupport/rule_set_builder.h"
#include "util/save/save_codec.h"
#include "util/save/save_codec_impl.h"
#include "util/save/saved_json.h"

namespace zarnik::rules::readers {
namespace {

using namespace model;

RuleSet missiles(bool ozzar) {
    RuleSet rs = testsupport::RuleSetBuilder()
                     .type(ObjectCategory::Aircraft, "CUSTOM",
                           [](ObjectType& t) {
                               OzzarCustomMissile m;
                               m.custom = true;
                               m.params.type_name = "CMISL";
                               m.params.pause_frames = 1;
                               m.weapon = "Blast";
                               m.takeoff_anim = std::nullopt;
                               t.ozzar_missile = m;
                           })
                     .type(ObjectCategory::Aircraft, "HALF",
                           [](ObjectType& t) {
                               OzzarCustomMissile m;
                               m.weapon = "Hidden";
                               m.trailer_anim = "SMOKE";
                               t.ozzar_missile = m;
                           })
                     .build();
    rs.ozzar_rules = ozzar;
    auto set = [](MissileSpawnParams& p, const char* name, std::int32_t pause, std::int32_t tilt) {
        p.type_name = name;
        p.pause_frames = pause;
        p.tilt_frames = tilt;
    };
    set(rs.missile_spawn.v3, "V3ROCKET", 10, 5);
    set(rs.missile_spawn.dmisl, "DMISL", 3, -10);
    set(rs.missile_spawn.cmisl, "CMISL", 99, 1);
    return rs;
}

TEST(MissileSpawn, RocketQueries) {
    const RuleSet off = missiles(false);
    EXPECT_EQ(off.spawn_missile_wait_frames("cmisl"), 0);  // the dreadnought's frames, never below 0
    EXPECT_EQ(off.spawn_missile_wait_frames("v3rocket"), 15);
    EXPECT_FALSE(off.spawn_missile_wait_frames("OTHER"));
    auto [params, cruise] = off.rocket_block("OTHER");
    EXPECT_EQ(params->type_name, "DMISL");
    EXPECT_FALSE(cruise);
    EXPECT_TRUE(off.rocket_block("cmisl").second);
    EXPECT_EQ(off.rocket_type_ext("CUSTOM"), RocketTypeExt{});

    const RuleSet on = missiles(true);
    EXPECT_EQ(on.rocket_block("CUSTOM").first->pause_frames, 1);
    EXPECT_TRUE(on.rocket_block("CUSTOM").second);  // its type name is the cruise missile's
    const RocketTypeExt custom = on.rocket_type_ext("custom");
    EXPECT_EQ(custom.weapon, "Blast");
    EXPECT_FALSE(custom.takeoff_anim);  // absent stays absent
    const RocketTypeExt half = on.rocket_type_ext("HALF");
    EXPECT_FALSE(half.weapon);  // Missile.Custom off: no weapons
    EXPECT_EQ(half.trailer_anim, "SMOKE");
    EXPECT_EQ(on.rocket_block("HALF").first->type_name, "DMISL");
    EXPECT_EQ(on.spawn_missile_wait_frames("CUSTOM"), 1);
}

TEST(MissileSpawn, ReadingSavingAndHashing) {
    const auto ini = ini::IniFile::from_str(
        "[General]\nV3RocketPauseFrames=7\nV3RocketRaiseRate=2.9\nV3RocketLazyCurve=yes\nV3RocketTurnRate=0.5\n",
        ini::IniDialect::Classic);
    MissileSpawnParams p;
    read_missile_params(p, ini.section_or_empty("General"), "V3Rocket", 0.75f);
    EXPECT_EQ(p.pause_frames, 7);
    EXPECT_EQ(p.raise_rate, 2);
    EXPECT_TRUE(p.lazy_curve);
    EXPECT_EQ(std::bit_cast<float>(p.turn_rate), 0.5f);
    EXPECT_EQ(std::bit_cast<float>(p.acceleration), 0.75f);

    MissileSpawnRules rules;
    rules.v3.type_name = "A";
    rules.cmisl.type_name = "C";
    const auto bytes = *util::save::save_codec::serialize(rules);
    EXPECT_EQ(bytes.size(), 3u * (8 + 44 + 1 + 8 + 8) + 2u);

    auto hash = [](const MissileSpawnParams& m) {
        util::save::StateHasher h;
        m.hash_into(h);
        return h.state();
    };
    MissileSpawnParams a, b;
    b.lazy_curve = true;
    EXPECT_NE(hash(a), hash(b));
    MissileSpawnParams c, d;
    c.warhead = "ab";
    d.warhead = "a";
    d.elite_warhead = "b";
    EXPECT_NE(hash(c), hash(d));
}

TEST(MissileSpawn, Airstrikes) {
    const auto ini = ini::IniFile::from_str("[T]\nAirstrikeTeam=2\nAirstrikeTeamType=PLANE\nAirstrikeRechargeTime=9\n",
                                            ini::IniDialect::Classic);
    AirstrikeSettings a;
    apply_airstrike_pass(a, ini.section_or_empty("T"));
    EXPECT_EQ(a, (AirstrikeSettings{2, 2, std::string("PLANE"), std::string("PLANE"), 9, 9}));
    EXPECT_EQ(util::save::saved_json::to_json(AirstrikeSettings{}).value().dump(),
              R"({"normal_count":0,"elite_count":0,"normal_type":null,"elite_type":null,"normal_recharge":0,"elite_recharge":0})");
    EXPECT_EQ((*util::save::save_codec::serialize(AirstrikeSettings{}))[8], 0);
}

}  // namespace
}  // namespace zarnik::rules::readers
