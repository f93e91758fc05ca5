#include "rules/readers/general_rules_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <string>

#include "testsupport/x87_hardware.h"
#include "util/fatal.h"

namespace zarnik::rules::readers {
namespace {

using ini::IniFile;
using ini::IniSection;

using model::GeneralRules;
using model::GeneralSound;
namespace conv = model::general_conversions;
using Mode = ini::IniDialect;

GeneralRules read(std::string_view text, Mode mode = Mode::Classic) {
    return general_rules_from_ini(IniFile::from_str(text, Mode::Classic), {mode, nullptr});
}

GeneralRules with_general(std::string_view general_keys, std::string_view rest = "") {
    return read("[General]\n" + std::string(general_keys) + "\n" + std::string(rest));
}

float strtof_of(const char* text) { return std::strtof(text, nullptr); }

TEST(GeneralRules, EmptyIniGivesTheBuiltInRecord) {
    const GeneralRules g = read("");
    const GeneralRules d;
    EXPECT_EQ(g.electric_animation, "ELECTRO");
    EXPECT_EQ(g.scroll_multiplier, d.scroll_multiplier);
    EXPECT_EQ(g.condition_red_sparking_threshold, 42949673);
    EXPECT_EQ(g.condition_yellow_sparking_threshold, 21474837);
    EXPECT_EQ(g.sound(GeneralSound::ChronoInSound), "ChronoMinerTeleport");
    EXPECT_EQ(g.sound(GeneralSound::ChronoOutSound), "ChronoMinerTeleport");
    EXPECT_FALSE(g.sound(GeneralSound::CloakSound));
    EXPECT_EQ(g.harvester_dump_rate, 15);
    EXPECT_EQ(g.path_delay_ticks(), 14);
    EXPECT_EQ(g.placement_delay_frames(), 45);
    EXPECT_EQ(g.ambient_change, model::ambient_change_terms(0.2, 0.1));
    EXPECT_EQ(g.ambient_change, (model::AmbientChangeTerms{180, true, 10}));
    EXPECT_EQ(g.direct_rocking_coefficient, 98304);
    EXPECT_EQ(g.fall_back_coefficient, 6554);
    // A [General] without the keys converts the defaults the same way.
    const GeneralRules e = read("[General]\nX=1\n");
    EXPECT_EQ(e.tunnel_speed, d.tunnel_speed);
    EXPECT_EQ(e.ship_sinking_weight, d.ship_sinking_weight);
    EXPECT_EQ(e.ice.cracking_weight, d.ice.cracking_weight);
    EXPECT_EQ(e.harvester_dump_rate, d.harvester_dump_rate);
    EXPECT_EQ(e.cloak_delay, 0);
    EXPECT_EQ(e.direct_rocking_coefficient, 98304);
    EXPECT_EQ(e.fall_back_coefficient, 6554);
    EXPECT_EQ(e.condition_red_sparking_threshold, 42949673);
}

TEST(GeneralRules, WithoutGeneralOnlyPhaseOneIsRead) {
    const GeneralRules g = read(
        "[AudioVisual]\nScrollMultiplier=0.5\nMessageDelay=2\nColorAddUse8BitRGB=yes\nCloakSound=Foo\n"
        "[AI]\nPaths=1\nPathDelay=1\nComputerBaseDefenseResponse=9\nCreditReserve=5\n"
        "[IQ]\nScatter=9\nProduction=7\n[JumpjetControls]\nCruiseHeight=1\n");
    EXPECT_EQ(g.scroll_multiplier, 0.07);
    EXPECT_EQ(g.message_delay, 2.0);
    EXPECT_TRUE(g.color_add_use_8bit_rgb);
    EXPECT_FALSE(g.sound(GeneralSound::CloakSound));
    EXPECT_EQ(g.path_delay, 1.0);
    EXPECT_EQ(g.computer_base_defense_response, 3);
    EXPECT_EQ(g.credit_reserve, 1000);
    EXPECT_EQ(g.iq_scatter, 3);
    EXPECT_EQ(g.iq_production, 7);
    EXPECT_EQ(g.cruise_height, 1);
}

TEST(GeneralRules, ClampsAndStoredForms) {
    struct Case {
        const char* text;
        std::int32_t GeneralRules::*field;
        std::int32_t expect;
    } cases[] = {
        {"[JumpjetControls]\nLandNearby=12\n", &GeneralRules::land_nearby, 8},
        {"[JumpjetControls]\nLandNearby=-3\n", &GeneralRules::land_nearby, 0},
        {"[General]\nLightningStormMaxConcurrent=0\n", &GeneralRules::lightning_storm_max_concurrent, 1},
        {"[General]\nLightningStormMaxConcurrent=99\n", &GeneralRules::lightning_storm_max_concurrent, 20},
        {"[General]\nLightningStormMaxConcurrent=-5\n", &GeneralRules::lightning_storm_max_concurrent, 1},
        {"[AudioVisual]\nDeployDir=3\n", &GeneralRules::deploy_dir, 96},
        {"[General]\nCloakDelay=1\n", &GeneralRules::cloak_delay, 900},
        {"[General]\nCloakDelay=-0.5\n", &GeneralRules::cloak_delay, -450},
        {"[General]\nCloakDelay=1e30\n", &GeneralRules::cloak_delay, 2147483647},
        {"[General]\nCloakDelay=-1e30\n", &GeneralRules::cloak_delay, -2147483647 - 1},
        {"[General]\nTunnelSpeed=1.5\n", &GeneralRules::tunnel_speed, 98304},
        {"[General]\nTunnelSpeed=1e40\n", &GeneralRules::tunnel_speed, 2147483647},
        {"[General]\nTunnelSpeed=0.00001\n", &GeneralRules::tunnel_speed, 1},
        {"[General]\nTunnelSpeed=0.000007\n", &GeneralRules::tunnel_speed, 0},
        {"[General]\nShipSinkingWeight=2.5\n", &GeneralRules::ship_sinking_weight, 163840},
        {"[General]\nShipSinkingWeight=-1\n", &GeneralRules::ship_sinking_weight, -65536},
        {"[General]\nCloseEnough=-1\n", &GeneralRules::close_enough, 640},
        {"[General]\nCloseEnough=2.5\n", &GeneralRules::close_enough, 640},
        {"[General]\nCloseEnough=-2\n", &GeneralRules::close_enough, -512},
        {"[General]\nAmberiteShortScan=6\n", &GeneralRules::amberite_short_scan, 1536},
        {"[General]\nAmberiteShortScan=-1\n", &GeneralRules::amberite_short_scan, 1536},
        {"[General]\nConditionRedSparkingProbability=1\n", &GeneralRules::condition_red_sparking_threshold, 2147483647},
        {"[General]\nConditionRedSparkingProbability=2\n", &GeneralRules::condition_red_sparking_threshold, 2147483647},
        {"[General]\nConditionRedSparkingProbability=0\n", &GeneralRules::condition_red_sparking_threshold, 0},
        {"[General]\nConditionRedSparkingProbability=0.0000001\n", &GeneralRules::condition_red_sparking_threshold, 215},
        {"[General]\nConditionRedSparkingProbability=50%\n", &GeneralRules::condition_red_sparking_threshold, 1073741824},
        {"[General]\nConditionRedSparkingProbability=0.02\n", &GeneralRules::condition_red_sparking_threshold, 42949672},
        // The digits-only grammar: "nan" and "inf" read as 0.
        {"[General]\nConditionRedSparkingProbability=nan\n", &GeneralRules::condition_red_sparking_threshold, 0},
        {"[General]\nTunnelSpeed=inf\n", &GeneralRules::tunnel_speed, 0},
        {"[General]\nCloakDelay=-inf\n", &GeneralRules::cloak_delay, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.text).*(c.field), c.expect) << c.text;

    EXPECT_EQ(read("[General]\nCliffBackImpassability=258\n").cliff_back_impassability, 2);
    EXPECT_EQ(read("[General]\nHarvesterDumpRate=100\n").harvester_dump_rate, 65535);
    EXPECT_EQ(read("[General]\nHarvesterDumpRate=-1\n").harvester_dump_rate, 0);
    EXPECT_EQ(read("[General]\nHarvesterDumpRate=0.02\n").harvester_dump_rate, 18);
    EXPECT_EQ(read("[General]\nHarvesterDumpRate=0.016\n").harvester_dump_rate, 15);
    EXPECT_EQ(read("[General]\nIceCrackingWeight=2.5\n").ice.cracking_weight, 163840);
    EXPECT_EQ(read("[General]\nX=1\n[AudioVisual]\nFallBackCoefficient=0.2\n").fall_back_coefficient, 13107);
    EXPECT_EQ(read("[General]\nGrowthRate=nan\n").growth_rate, 0.0f);
}

TEST(GeneralRules, FileRealsAreSinglePrecision) {
    // glibc's strtof is the oracle of the single-precision parse.
    const GeneralRules g = read("[AI]\nPathDelay=.016\n");
    EXPECT_EQ(g.path_delay, static_cast<double>(strtof_of(".016")));
    EXPECT_EQ(g.path_delay, 0.01600000075995922);
    EXPECT_EQ(g.path_delay_ticks(), 14);
    const GeneralRules h = read("[General]\nGrowthRate=2.7\nDamageDelay=0.3\nAIMinorSuperReadyPercent=0.7\n");
    EXPECT_EQ(h.growth_rate, strtof_of("2.7"));
    EXPECT_EQ(h.damage_delay, strtof_of("0.3"));
    EXPECT_EQ(h.ai_minor_super_ready_percent, strtof_of("0.7"));
}

TEST(GeneralRules, ListsAndNames) {
    const GeneralRules g = with_general("TeamDelays=,,5,,7\nTotalAITeamCap=2,3,4\nMinimumAIDefensiveTeams=x,2\n"
                                       "AmerParaDropNum=3,2\nAIIonCannonMCVValue=1,2\nHarvestersPerRefinery=\n",
                                       "[AudioVisual]\nCreditTicks=Tick1,,Tick2\nCloakSound=   \n"
                                       "SellSound=  Cash  \nAmerParaDropNum=9\n[AI]\nAIForcePredictionFudge=1,2\n");
    EXPECT_EQ(g.team_delays, (std::vector<std::int32_t>{5, 7}));
    EXPECT_EQ(g.total_ai_team_cap, (std::vector<std::int32_t>{2, 3, 4}));
    EXPECT_EQ(g.minimum_ai_defensive_teams, (std::vector<std::int32_t>{0, 2}));
    EXPECT_TRUE(g.harvesters_per_refinery.empty());
    EXPECT_EQ(g.paradrops[0].counts, (std::vector<std::int32_t>{3, 2}));
    EXPECT_EQ(g.ai_ion_cannon_values.values[7], (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(g.credit_ticks, (std::vector<std::string>{"Tick1", "Tick2"}));
    EXPECT_FALSE(g.sound(GeneralSound::CloakSound));
    EXPECT_EQ(g.sound(GeneralSound::SellSound), "Cash");
    EXPECT_EQ(g.ai_force_prediction_fudge, (std::vector<std::int32_t>{1, 2}));
    EXPECT_TRUE(with_general("AIForcePredictionFudge=1,2").ai_force_prediction_fudge.empty());

    const std::string long_name(200, 'S');
    const GeneralRules l = with_general("X=1", "[AudioVisual]\nStormSound=" + long_name + "\n");
    EXPECT_EQ(l.sound(GeneralSound::StormSound), std::string(127, 'S'));

    EXPECT_EQ(read("[General]\nX=1\n[Animations]\n1=FIRST\n2=ZAP\n").electric_animation, "ZAP");
    EXPECT_EQ(read("[General]\nX=1\n[Animations]\n1=FIRST\n").electric_animation, "ELECTRO");
    EXPECT_EQ(read("[General]\nX=1\n[Animations]\n1=FIRST\n2=\n").electric_animation, "ELECTRO");
}

TEST(GeneralRules, ExtensionKeysAndModes) {
    EXPECT_TRUE(with_general("DisableAIParallelProduction=yes\nDisableParallelAIQueues=no").disable_parallel_ai_queues == false);
    EXPECT_TRUE(with_general("DisableAIParallelProduction=yes").disable_parallel_ai_queues);
    EXPECT_FALSE(with_general("DisableAIParallelProduction=maybe").disable_parallel_ai_queues);

    EXPECT_EQ(with_general("Moltar=yes").moltar, true);
    EXPECT_EQ(with_general("Moltar=0").moltar, false);
    EXPECT_EQ(with_general("Moltar=perhaps").moltar, std::nullopt);
    EXPECT_EQ(with_general("").moltar, std::nullopt);

    EXPECT_EQ(read("[General]\nAmberiteHeal=0.5\nAmberiteTransmogrify=7\n", Mode::Classic).amberite_heal,
              0.016666666666666666);
    const GeneralRules on = read("[General]\nAmberiteHeal=0.5\nAmberiteTransmogrify=7\n", Mode::Ozzar);
    EXPECT_EQ(on.amberite_heal, 0.5);
    EXPECT_EQ(on.amberite_transmogrify, 7);

    EXPECT_FALSE(with_general("").infantry_gain_self_heal_cap.has_value());
    EXPECT_EQ(with_general("InfantryGainSelfHealCap=0").infantry_gain_self_heal_cap, 0);

    // Pellux keys are attributed to their extension and read the same value.
    const IniFile ini = IniFile::from_str("[General]\nAIFireSale=no\nCraterLevel=2\n", Mode::Classic);
    ini::ReadRecorder recorder;
    const GeneralRules g = general_rules_from_ini(ini, {Mode::Classic, &recorder});
    EXPECT_FALSE(g.ai_fire_sale);
    EXPECT_TRUE(ini::KeyReads::found(recorder.reads().pellux_keys(), "General", "AIFireSale"));
    EXPECT_TRUE(ini::KeyReads::found(recorder.reads().outside_keys(), "General", "CraterLevel"));
}

TEST(GeneralRules, CliffBackImpassabilityOfASection) {
    EXPECT_EQ(read_cliff_back_impassability(nullptr), 0);
    const IniFile ini = IniFile::from_str("[X]\nCliffBackImpassability=300\n", Mode::Classic);
    const ini::SectionReader x(ini.section_or_empty("X"));
    EXPECT_EQ(read_cliff_back_impassability(&x), 300);
}

TEST(GeneralConversions, ChanceThresholdAgainstExactFractions) {
    // Expected values from Python: math.ceil(Fraction(p) * 2**61 / 1073741825), saturated.
    struct Case {
        double p;
        std::int32_t expect;
    } cases[] = {
        {0.02, 42949673}, {0.01, 21474837}, {0.019999999552965164, 42949672}, {0.5, 1073741824},
        {5e-324, 1}, {1e-10, 1}, {0.999999999, 2147483644}, {0.30000001192092896, 644245120},
        {4.656612877414201e-10, 1}, {-0.5, 0}, {1.0, 2147483647}, {NAN, 2147483647},
    };
    for (const auto& c : cases) EXPECT_EQ(conv::chance_threshold(c.p), c.expect) << c.p;
}

TEST(GeneralConversions, TheNaNPathIsFatalAndUnreachableFromText) {
    EXPECT_THROW((void)conv::real_to_fixed_16_16(NAN), util::FatalError);
    EXPECT_EQ(conv::real_to_fixed_16_16(2.5), 163840);
    // Rules text never yields a NaN: "nan" reads as 0.
    EXPECT_EQ(read("[General]\nIceCrackingWeight=nan\n").ice.cracking_weight, 0);
}

TEST(GeneralConversions, FixedFormRoundsHalfToEven) {
    EXPECT_EQ(conv::to_fixed_16_16(0x1p-17f), 0);             // 0.5 rounds to even 0
    EXPECT_EQ(conv::to_fixed_16_16(3 * 0x1p-17f), 2);         // 1.5 rounds to 2
    EXPECT_EQ(conv::to_fixed_16_16(-3 * 0x1p-17f), -2);
    EXPECT_EQ(conv::to_fixed_16_16(-INFINITY), -2147483647 - 1);
    EXPECT_EQ(conv::to_fixed_16_16(32768.0f), 2147483647);    // 2^31 does not fit
    EXPECT_EQ(conv::to_fixed_16_16(-32768.0f), -2147483647 - 1);
}

TEST(GeneralConversions, MinutesToFramesAgainstTheX87Unit) {
    REQUIRE_X87_HARDWARE();
    using namespace testsupport;
    const double minutes[] = {0.016, 0.03, 0.05, 0.2, 1.0, 4.0, 0.01600000075995922, 0.3, -0.7, 2386092.95,
                              1e300, 5e-324, 0.0011111111111111111};
    for (double m : minutes) {
        const X87Reg product = x87hw::fmul(x87hw::fld_f64(std::bit_cast<std::uint64_t>(m)),
                                           x87hw::fld_f64(std::bit_cast<std::uint64_t>(900.0)));
        const auto expect = static_cast<std::int32_t>(static_cast<std::uint32_t>(
            static_cast<std::uint64_t>(x87hw::fistp_i64(product))));
        EXPECT_EQ(model::minutes_to_frames(m), expect) << m;
    }
    EXPECT_EQ(model::minutes_to_frames(0.03), 26);
    EXPECT_EQ(model::minutes_to_frames(NAN), 0);
}

TEST(GeneralConversions, AmbientChangeTerms) {
    EXPECT_EQ(model::ambient_change_terms(0.0, 0.0), (model::AmbientChangeTerms{0, false, 0}));
    EXPECT_EQ(model::ambient_change_terms(-0.0, 0.5), (model::AmbientChangeTerms{0, false, 50}));
    EXPECT_EQ(model::ambient_change_terms(NAN, 0.1).enabled, false);
    EXPECT_EQ(model::ambient_change_terms(-0.2, 0.1), (model::AmbientChangeTerms{-180, true, 10}));
}

}  // namespace
}  // namespace zarnik::rules::readers
