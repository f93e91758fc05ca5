#include "rules/extensions/ozzar_warhead.h"

#include <gtest/gtest.h>

#include <bit>

#include "rules/ini/ini_parser.h"
#include "util/save/save_codec.h"

namespace zarnik::rules::extensions {
namespace {

const TypeRef kNotGiven;
const TypeRef kNone{std::optional<std::string>{}};
TypeRef named(std::string n) { return TypeRef{std::optional<std::string>{std::move(n)}}; }

TEST(IonCannonRules, AccumulatesOverLayersAndKeepsReferenceStates) {
    const auto one = ini::IniFile::from_str("[WH]\nIonCannon=yes\nRipple.Radius=5\nIonCannon.Ripple=8\n"
                                            "IonCannon.Damage=$10\n",
                                            ini::IniDialect::Ozzar);
    const auto two = ini::IniFile::from_str("[WH]\nRipple.Radius=5\n", ini::IniDialect::Ozzar);
    const auto three = ini::IniFile::from_str("[WH]\nDamage=1\n", ini::IniDialect::Ozzar);
    ini::ReadRecorder recorder;
    IonCannonRules r;
    r.read_pass({*one.section("WH"), {ini::IniDialect::Ozzar, &recorder}}, named("BLAST"), kNone, kNotGiven);
    EXPECT_TRUE(r.enabled);
    EXPECT_TRUE(r.rock);  // never mentioned
    EXPECT_EQ(r.ripple_radius, 8);
    EXPECT_EQ(r.damage, 10);
    EXPECT_EQ(r.blast, named("BLAST"));
    EXPECT_EQ(r.beam, kNone);
    EXPECT_EQ(r.warhead, kNotGiven);
    r.read_pass({*two.section("WH"), {ini::IniDialect::Ozzar, &recorder}}, kNotGiven, kNotGiven, kNotGiven);
    EXPECT_EQ(r.ripple_radius, 5);
    EXPECT_EQ(r.blast, named("BLAST"));
    r.read_pass({*three.section("WH"), {ini::IniDialect::Ozzar, &recorder}}, kNotGiven, kNotGiven, kNotGiven);
    EXPECT_EQ(r.ripple_radius, 5);
    EXPECT_TRUE(ini::KeyReads::found(recorder.reads().ozzar_keys(), "WH", "IonCannon.Ripple"));

    // The three states of a reference stay apart in the saved form.
    auto bytes = util::save::save_codec::serialize(r);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(util::save::save_codec::deserialize<IonCannonRules>(*bytes).value(), r);
    IonCannonRules unset_beam = r;
    unset_beam.beam = kNotGiven;
    EXPECT_NE(util::save::save_codec::serialize(unset_beam).value(), *bytes);
}

TEST(AttachEffectRules, ReadsEveryKeyWithTheCurrentValueAsDefault) {
    const auto doc = ini::IniFile::from_str(
        "[WH]\nAttachEffect.Duration=30\nAttachEffect.Cumulative=yes\nAttachEffect.ArmorMultiplier=0.5\n"
        "AttachEffect.Delay=2h\nAttachEffect.Cloakable=t\n",
        ini::IniDialect::Ozzar);
    AttachEffectRules r;
    r.read_pass(*doc.section("WH"), named("ANIM"));
    EXPECT_EQ(r.duration, 30);
    EXPECT_TRUE(r.cumulative);
    EXPECT_EQ(std::bit_cast<double>(r.armor), 0.5);
    EXPECT_EQ(std::bit_cast<double>(r.firepower), 1.0);
    EXPECT_EQ(r.delay, 2);
    EXPECT_TRUE(r.cloakable);
    EXPECT_EQ(r.animation, "ANIM");
    r.read_pass(*doc.section("WH"), kNotGiven);  // an unknown animation keeps the previous one
    EXPECT_EQ(r.animation, "ANIM");
    r.read_pass(*doc.section("WH"), kNone);
    EXPECT_EQ(r.animation, std::nullopt);
}

}  // namespace
}  // namespace zarnik::rules::extensions
