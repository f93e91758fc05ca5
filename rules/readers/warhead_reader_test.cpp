#include "rules/readers/warhead_reader.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "rules/ini/ini_parser.h"
#include "util/fatal.h"

namespace zarnik::rules::readers {
namespace {

using ini::IniDialect;
using ini::IniFile;
using model::Versus;
using model::WarheadType;

WarheadType read(std::string_view body, IniDialect dialect = IniDialect::Classic,
                 ini::ReadRecorder* recorder = nullptr) {
    const std::string text = "[WH]\n" + std::string(body);
    IniFile file = IniFile::from_str(text, dialect);
    return read_warhead("WH", ini::SectionReader(file.section_or_empty("WH"), {dialect, recorder}));
}

// The SSE multiply under round-toward-zero: the exact product truncated to
// 53 bits, as the classic chop arithmetic stores it.
double chop_product(std::int32_t n) {
    volatile double a = n;
    volatile double b = 0.01;
    const int old = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
    volatile double p = a * b;
    std::fesetround(old);
    return p;
}

TEST(WarheadVerses, EntriesMatchTheChopArithmeticAndTheLibraryParser) {
    using model::warhead_type::verses_value;
    for (std::int32_t n : {1, 7, 10, 25, 33, 50, 99, 100, 150, -50, 1000, 12345})
        EXPECT_EQ(verses_value(std::to_string(n) + "%"), chop_product(n)) << n;
    EXPECT_EQ(verses_value("10%"), 0.09999999999999999);
    EXPECT_LT(verses_value("10%"), 0.1);
    EXPECT_EQ(verses_value("7%"), 0.06999999999999999);
    EXPECT_EQ(verses_value("100%"), 1.0);
    EXPECT_EQ(verses_value("-50%"), -0.5);
    EXPECT_EQ(verses_value("12.5%"), chop_product(12));
    EXPECT_EQ(verses_value(" \t+25%"), 0.25);
    EXPECT_EQ(verses_value("abc%"), 0.0);
    EXPECT_EQ(verses_value("   %"), 0.0);
    EXPECT_FALSE(std::signbit(verses_value("-0%")));
    // Digits past 32 bits wrap: 4294967297 is 1.
    EXPECT_EQ(verses_value("4294967297%"), chop_product(1));
    for (const char* t : {"0.5", "5", " 1.25", "1e2", "-0.75", "3.3x"})
        EXPECT_EQ(verses_value(t), std::strtod(t, nullptr)) << t;
    EXPECT_EQ(verses_value("abc"), 0.0);
    EXPECT_EQ(verses_value(""), 0.0);
}

TEST(WarheadVerses, ListReading) {
    struct Case {
        const char* body;
        std::array<double, 11> want;
    };
    const double o = 1.0;
    const Case cases[] = {
        {"", {o, o, o, o, o, o, o, o, o, o, o}},
        {"Verses=\n", {o, o, o, o, o, o, o, o, o, o, o}},
        {"Verses=50%,,25%\n", {0.5, 0.25, o, o, o, o, o, o, o, o, o}},
        {"Verses=1,2,3,4,5,6,7,8,9,10,11,12,13\n", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"Verses=0%, 0.5 ,abc\n", {0.0, 0.5, 0.0, o, o, o, o, o, o, o, o}},
    };
    for (const auto& c : cases) {
        auto w = read(c.body);
        for (std::size_t i = 0; i < 11; ++i) EXPECT_EQ(w.verses[i], c.want[i]) << c.body << " armor " << i;
    }
    // An absent key ignores the caller's defaults (they serve only a key
    // whose value is blank).
    IniFile f = IniFile::from_str("[B]\nOther=1\n", IniDialect::Classic);
    VersesTable d;
    d.fill(0.25);
    EXPECT_EQ(read_verses(f.section_or_empty("B"), d)[0], 1.0);
}

TEST(WarheadReader, EmptySectionDefaults) {
    auto w = read("");
    EXPECT_EQ(w.name, "WH");
    EXPECT_EQ(w.cell_spread, 0.0);
    EXPECT_EQ(w.percent_at_max, 1.0);
    EXPECT_EQ(w.delay_kill_frames, 5);
    EXPECT_TRUE(w.affects_allies);
    EXPECT_TRUE(w.affects_enemies);
    EXPECT_TRUE(w.affects_neutral);
    EXPECT_FALSE(w.affects_owner.has_value());
    EXPECT_EQ(w.deform_depth, 1);
    EXPECT_EQ(w.prone_damage, 1.0);
    EXPECT_FALSE(w.locomotor.has_value());
    EXPECT_FALSE(w.ozzar_verses.has_value());
    EXPECT_FALSE(w.decloak_damaged_targets.has_value());
    EXPECT_TRUE(w.debris_maximums.empty());
    EXPECT_EQ(w.airstrike_targets, model::AirstrikeTargets{});
}

TEST(WarheadReader, DebrisCountsAreClamped) {
    struct Case {
        const char* body;
        std::int32_t min, max;
    };
    for (const Case& c : {Case{"MinDebris=-5\nMaxDebris=3\n", 0, 3}, Case{"MinDebris=300\nMaxDebris=10\n", 256, 256},
                          Case{"MaxDebris=1000\n", 0, 256}, Case{"MinDebris=4\nMaxDebris=2\n", 4, 4}}) {
        auto w = read(c.body);
        EXPECT_EQ(w.min_debris, c.min) << c.body;
        EXPECT_EQ(w.max_debris, c.max) << c.body;
    }
}

TEST(WarheadReader, NumbersFollowTheClassicConversions) {
    auto w = read("CellSpread=0.1\nPercentAtMax=10%\nCellInset=0.3\nLimpetFactor=2.9\nDeform=0.1\n");
    EXPECT_EQ(w.cell_spread, static_cast<double>(std::strtof("0.1", nullptr)));
    EXPECT_EQ(w.cell_spread, 0.10000000149011612);
    EXPECT_EQ(w.cell_inset, std::strtof("0.3", nullptr));
    EXPECT_EQ(w.limpet_factor, 2);
    EXPECT_EQ(w.deform, static_cast<double>(std::strtof("0.1", nullptr)));
    EXPECT_EQ(read("LimpetFactor=-2.9\n").limpet_factor, -2);
    // 10% as the read gives it, narrowed to single precision by chopping.
    const int old = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
    volatile double tenth = static_cast<double>(std::strtof("10", nullptr)) * 0.01;
    volatile float narrowed = static_cast<float>(tenth);
    std::fesetround(old);
    EXPECT_EQ(w.percent_at_max, static_cast<double>(narrowed));
}

TEST(WarheadReader, FlagsAndOptionalFlags) {
    auto w = read("AffectsOwner=maybe\nAffectsAllies=maybe\nWall=yes\nMindControl=1\nParalyzes=12\n"
                  "Locomotor={4A582741-9839-11d1-B709-00A024DDAFD1}\nAirstrikeTargets=infantry, units\n"
                  "DecloakDamagedTargets=no\nShowMeTheMoney=40\n");
    ASSERT_TRUE(w.affects_owner.has_value());
    EXPECT_FALSE(*w.affects_owner);
    EXPECT_TRUE(w.affects_allies);
    EXPECT_TRUE(w.wall);
    EXPECT_TRUE(w.mind_control);
    EXPECT_EQ(w.paralyzes, 12);
    EXPECT_EQ(w.airstrike_targets.bits, 8 | 16);
    EXPECT_EQ(w.decloak_damaged_targets, std::optional<bool>(false));
    EXPECT_EQ(w.show_me_the_money, 40);
    EXPECT_EQ(w.locomotor, model::LocomotorKind::Drive);
    EXPECT_FALSE(read("Locomotor=NotAClassId\n").locomotor.has_value());
}

TEST(WarheadReader, ExtensionKeysAreAttributed) {
    ini::ReadRecorder rec;
    read("DebrisMaximums=1,2\nShowMeTheMoney=1\nAirstrikeTargets=all\nShield.Penetrate=yes\nWall=yes\n",
         IniDialect::Ozzar, &rec);
    const auto& reads = rec.reads();
    EXPECT_TRUE(ini::KeyReads::found(reads.thrane_keys(), "WH", "ShowMeTheMoney"));
    EXPECT_TRUE(ini::KeyReads::found(reads.pellux_keys(), "WH", "AirstrikeTargets"));
    EXPECT_TRUE(ini::KeyReads::found(reads.pellux_keys(), "WH", "Shield.Penetrate"));
    EXPECT_TRUE(ini::KeyReads::found(reads.outside_keys(), "WH", "DebrisMaximums"));
    EXPECT_TRUE(ini::KeyReads::found(reads.outside_keys(), "WH", "Wall"));
}

TEST(WarheadReader, DebrisMaximumsInBothDialects) {
    EXPECT_EQ(read("DebrisMaximums=3,,x,-2 \n").debris_maximums, (std::vector<std::int32_t>{3, 0, -2}));
    auto oz = read("DebrisMaximums=4,5\n", IniDialect::Ozzar);
    EXPECT_EQ(oz.debris_maximums, (std::vector<std::int32_t>{4, 5}));
    ASSERT_TRUE(oz.ozzar_verses.has_value());
    EXPECT_EQ(oz.ozzar_verses->entries.size(), 11u);
}

TEST(WarheadInteraction, ClassicThresholds) {
    struct Case {
        const char* verses;
        Versus want;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"0,0,0,1%", {0.01, true, true, false}},
        {"0,0,0,0%", {0.0, false, false, false}},
        {"0,0,0,2%", {0.02, true, true, true}},
        {"0,0,0,3%", {chop_product(3), true, true, true}},
        {"0,0,0,-50%", {-0.5, true, false, false}},
        {"0,0,0,100%", {1.0, true, true, true}},
    };
    for (const auto& c : cases) {
        auto w = read(std::string("Verses=") + c.verses + "\n");
        EXPECT_EQ(w.interaction(3), c.want) << c.verses;
    }
    WarheadType w;
    w.verses[2] = nan;
    auto v = w.interaction(2);
    EXPECT_FALSE(v.force_fire);
    EXPECT_FALSE(v.retaliate);
    EXPECT_TRUE(v.passive_acquire);
    // Exactly the double 0.01 is above the widened single-precision 0.01.
    w.verses[4] = 0.01;
    EXPECT_TRUE(w.interaction(4).retaliate);
}

TEST(WarheadInteraction, OzzarTableAndArmorsBeyondIt) {
    auto w = read("Verses=0%\n", IniDialect::Ozzar);
    for (model::ArmorId a = 0; a < 11; ++a) EXPECT_EQ(w.interaction(a), Versus{}) << a;
    // An extension armor the table never reached reads as the table's
    // default entry instead of stopping the program.
    EXPECT_EQ(w.interaction(11), Versus{});
    EXPECT_EQ(w.interaction(40), Versus{});
    EXPECT_EQ(read("").interaction(15), Versus{});
    w.ozzar_verses->extend_to(14);
    w.ozzar_verses->entries[12] = Versus{0.0, false, false, false};
    w.ozzar_verses->entries[13] = Versus{0.5, false, true, false};
    EXPECT_EQ(w.interaction(12), (Versus{0.0, false, false, false}));
    EXPECT_EQ(w.interaction(13), (Versus{0.5, true, true, false}));
    w.ozzar_verses->entries[1].multiplier = -0.0;
    w.ozzar_verses->entries[1].force_fire = false;
    EXPECT_FALSE(w.interaction(1).force_fire);
}

TEST(WarheadType, WebAndOzzarBinding) {
    WarheadType w;
    EXPECT_EQ(w.webby(), nullptr);
    w.web = model::WarheadWeb{};
    EXPECT_EQ(w.webby(), nullptr);
    w.web->webby = true;
    ASSERT_NE(w.webby(), nullptr);
    EXPECT_EQ(w.webby()->duration, 300);
    model::OzzarWarheadRules r;
    r.keys.emplace_back("A", "1");
    w.bind_ozzar_rules(&r);
    ASSERT_TRUE(w.ozzar_rules.has_value());
    EXPECT_EQ(w.ozzar_rules->keys.size(), 1u);
    w.bind_ozzar_rules(nullptr);
    EXPECT_FALSE(w.ozzar_rules.has_value());
}

TEST(Armor, IndexAndNarrowing) {
    using model::armor::armor_index;
    EXPECT_EQ(armor_index("Concrete"), 8u);
    EXPECT_EQ(armor_index("CONCRETE"), 8u);
    EXPECT_EQ(armor_index("special_2"), 10u);
    EXPECT_EQ(armor_index("special_3"), 0u);
    EXPECT_EQ(armor_index(" heavy"), 0u);
    EXPECT_EQ(armor_index("heavy"), 5u);
    EXPECT_EQ(model::armor::from_index(0xFFFFFFFFull), 0xFFFFFFFFu);
    EXPECT_THROW(model::armor::from_index(0x100000000ull), util::FatalError);
}

TEST(AirstrikeTargets, Parse) {
    using model::AirstrikeTargets;
    struct Case {
        const char* text;
        std::optional<std::uint8_t> bits;
    };
    for (const Case& c : {Case{"all", 255}, Case{"none", 0}, Case{"Land, WATER ,empty", 7},
                          Case{"aircraft,buildings", 96}, Case{"", std::nullopt}, Case{"land,,water", std::nullopt},
                          Case{"tanks", std::nullopt}, Case{"land,", std::nullopt}}) {
        auto got = AirstrikeTargets::parse(c.text);
        EXPECT_EQ(got.has_value(), c.bits.has_value()) << c.text;
        if (got && c.bits) {
            EXPECT_EQ(got->bits, *c.bits) << c.text;
        }
    }
}

}  // namespace
}  // namespace zarnik::rules::readers
