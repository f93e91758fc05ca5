#include "rules/extensions/switches.h"

#include <gtest/gtest.h>

#include <vector>

#include "rules/ini/ini_parser.h"
#include "rules/rules_log.h"
#include "util/save/save_codec.h"

namespace zarnik::rules::extensions {
namespace {

using ini::KeyReads;
using ini::ReadOrigin;

// Collects the informational lines of the switches for one test.
class LogCapture {
public:
    LogCapture() {
        previous_ = rules_log::set_thread_sink([this](std::string_view target, std::string_view message) {
            if (target == kSwitchLogTarget) lines.emplace_back(message);
        });
    }
    ~LogCapture() { rules_log::set_thread_sink(previous_); }
    std::vector<std::string> lines;

private:
    rules_log::Sink previous_;
};

KeyReads reads(std::initializer_list<std::tuple<ReadOrigin, const char*, const char*>> finds) {
    KeyReads r;
    for (auto [origin, section, key] : finds) r.note(origin, section, key);
    return r;
}

TEST(KeyPairs, SingleOriginFiltersAndLeastPair) {
    const KeyReads r = reads({{ReadOrigin::Pellux, "Beta", "Aa"},
                              {ReadOrigin::Pellux, "Alpha", "Zed"},
                              {ReadOrigin::Pellux, "Alpha", "Shared"},
                              {ReadOrigin::Outside, "Alpha", "Shared"},
                              {ReadOrigin::Thrane, "Beta", "Aa"},
                              {ReadOrigin::Thrane, "alpha", "Own"}});
    EXPECT_FALSE(only_under(r, ReadOrigin::Pellux, "Alpha", "Shared"));
    EXPECT_FALSE(only_under(r, ReadOrigin::Pellux, "Beta", "Aa"));  // also a Thrane find
    EXPECT_FALSE(only_under(r, ReadOrigin::Thrane, "Beta", "Aa"));
    EXPECT_EQ(single_origin_pairs(r, ReadOrigin::Pellux), (KeyPairs{{"Alpha", "Zed"}}));
    // Letter case makes different sections; the section decides before the key.
    EXPECT_EQ(single_origin_pairs(r, ReadOrigin::Thrane), (KeyPairs{{"alpha", "Own"}}));
    EXPECT_EQ(least_single_origin_pair(r, ReadOrigin::Pellux), (KeyPair{"Alpha", "Zed"}));
    EXPECT_EQ(least_single_origin_pair(KeyReads{}, ReadOrigin::Pellux), std::nullopt);
}

struct OzzarCase {
    const char* what;
    bool ships, setting_off;
    RulesWay way;
    std::vector<std::tuple<ReadOrigin, const char*, const char*>> passes, projection;
    bool plays, held_off;
    std::vector<std::string> log;
};

TEST(OzzarSwitch, DecisionTable) {
    const auto O = ReadOrigin::Ozzar;
    const auto C = ReadOrigin::Outside;
    const std::vector<OzzarCase> cases = {
        {"setting On outranks Ozzar=no", true, false, false, {}, {}, true, false,
         {"Ozzar plays in this game: ozzar.mix is installed or the Ozzar setting is On"}},
        {"setting Off without keys is silent", false, true, true, {}, {}, false, true, {}},
        {"setting Off names the least Ozzar key", false, true, {}, {{O, "B", "K"}, {O, "A", "Z"}}, {}, false, true,
         {"Ozzar stays off in this game, as the Ozzar setting Off says: [A] Z is an Ozzar key"}},
        {"Ozzar=no names the key", false, false, false, {{O, "A", "K"}}, {}, false, false,
         {"Ozzar stays off in this game, as [General] Ozzar=no says: [A] K is an Ozzar key"}},
        {"Ozzar=no without keys is silent", false, false, false, {}, {}, false, false, {}},
        {"Ozzar=yes", false, false, true, {}, {}, true, false, {"Ozzar plays in this game: [General] Ozzar=yes"}},
        {"a key found only by the projection decides", false, false, {}, {}, {{O, "T", "Ozzar.Key"}}, true, false,
         {"Ozzar plays in this game: [T] Ozzar.Key is an Ozzar key"}},
        {"a saved key the projection reads classically no longer counts", false, false, {}, {{O, "T", "K"}},
         {{C, "T", "K"}}, false, false, {}},
        {"a key read classically by the passes is never saved", false, false, {}, {{O, "T", "K"}, {C, "T", "K"}}, {},
         false, false, {}},
        {"control characters in names are escaped", false, false, {}, {{O, "T\n[Fake]", "K\x01"}}, {}, true, false,
         {"Ozzar plays in this game: [T\\n[Fake]] K\\u{1} is an Ozzar key"}},
    };
    for (const OzzarCase& c : cases) {
        SCOPED_TRACE(c.what);
        KeyReads passes;
        for (auto [origin, s, k] : c.passes) passes.note(origin, s, k);
        KeyReads projection;
        for (auto [origin, s, k] : c.projection) projection.note(origin, s, k);
        const OzzarInputs inputs = OzzarInputs::from_passes(passes, c.ships, c.setting_off);
        EXPECT_EQ(inputs.keys_off, c.setting_off && !c.ships);
        LogCapture log;
        EXPECT_EQ(inputs.decide(c.way, projection), c.plays);
        EXPECT_EQ(log.lines, c.log);
        EXPECT_EQ(inputs.held_off(c.way, projection), c.held_off);
    }
}

struct SwitchCase {
    const char* what;
    ExtensionSetting setting;
    RulesWay way;
    std::vector<std::pair<const char*, const char*>> saved;
    std::vector<std::tuple<ReadOrigin, const char*, const char*>> projection;
    bool plays;
    std::vector<std::string> log;
};

template <typename Inputs>
void run_cases(const std::vector<SwitchCase>& cases) {
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.what);
        Inputs inputs;
        inputs.setting = c.setting;
        for (auto [s, k] : c.saved) inputs.keys.emplace(s, k);
        KeyReads projection;
        for (auto [origin, s, k] : c.projection) projection.note(origin, s, k);
        LogCapture log;
        EXPECT_EQ(inputs.decide(c.way, projection), c.plays);
        EXPECT_EQ(log.lines, c.log);
    }
}

TEST(ThraneSwitch, DecisionTable) {
    using S = ExtensionSetting;
    run_cases<ThraneInputs>({
        {"On outranks Thrane=no", S::On, false, {}, {}, true, {"Thrane plays in this game: the Thrane setting is On"}},
        {"Off without key is silent", S::Off, {}, {}, {}, false, {}},
        {"Off with a key", S::Off, true, {{"S", "K"}}, {}, false,
         {"Thrane stays off in this game, as the Thrane setting Off says: [S] K is a Thrane key"}},
        {"way yes", S::Auto, true, {}, {}, true, {"Thrane plays in this game: [General] Thrane=yes"}},
        {"way no with key", S::Auto, false, {{"S", "K"}}, {}, false,
         {"Thrane stays off in this game, as [General] Thrane=no says: [S] K is a Thrane key"}},
        {"saved keys are not filtered again", S::Auto, {}, {{"S", "K"}}, {{ReadOrigin::Outside, "S", "K"}}, true,
         {"Thrane plays in this game: [S] K is a Thrane key"}},
        {"the projection's key when it is the least", S::Auto, {}, {{"S", "K"}},
         {{ReadOrigin::Thrane, "Infantry", "PrimaryFireFLH"}}, true,
         {"Thrane plays in this game: [Infantry] PrimaryFireFLH is a Thrane key"}},
    });
}

TEST(MoltarSwitch, DecisionTableAndFixes) {
    using S = ExtensionSetting;
    run_cases<MoltarInputs>({
        {"On", S::On, {}, {}, {}, true, {"Moltar plays in this game: the Moltar setting is On"}},
        {"way no logs without any key", S::Auto, false, {}, {}, false,
         {"Moltar stays off for this game: [General] Moltar=no"}},
        {"way no names no key even with one", S::Auto, false, {{"S", "K"}}, {}, false,
         {"Moltar stays off for this game: [General] Moltar=no"}},
        {"key", S::Auto, {}, {{"S", "K"}}, {}, true, {"Moltar plays in this game: [S] K is an Moltar key"}},
        {"Off with key", S::Off, {}, {{"S", "K"}}, {}, false,
         {"Moltar stays off in this game, as the Moltar setting Off says: [S] K is an Moltar key"}},
    });
    EXPECT_TRUE(MoltarInputs::fixes(S::On, false));
    EXPECT_FALSE(MoltarInputs::fixes(S::Off, true));
    EXPECT_TRUE(MoltarInputs::fixes(S::Auto, true));
    EXPECT_FALSE(MoltarInputs::fixes(S::Auto, {}));

    const auto yes = ini::IniFile::from_str("[General]\nMoltar=yes\n", ini::IniDialect::Classic);
    const auto no = ini::IniFile::from_str("[General]\nMoltar=no\n", ini::IniDialect::Classic);
    const auto odd = ini::IniFile::from_str("[General]\nMoltar=maybe\n", ini::IniDialect::Classic);
    const auto none = ini::IniFile::from_str("[Other]\nMoltar=yes\n", ini::IniDialect::Classic);
    using Layers = std::vector<const ini::IniFile*>;
    EXPECT_FALSE(MoltarInputs::fixes_from_layers(S::Auto, Layers{&yes, &no}));
    EXPECT_TRUE(MoltarInputs::fixes_from_layers(S::Auto, Layers{&no, &yes, &odd, &none}));
    EXPECT_FALSE(MoltarInputs::fixes_from_layers(S::Auto, Layers{&none, &odd}));
    EXPECT_TRUE(MoltarInputs::fixes_from_layers(S::On, Layers{&no}));
    EXPECT_FALSE(MoltarInputs::fixes_from_layers(S::Off, Layers{&yes}));
}

TEST(MoltarSideFeatures, AppliesByTheLastWayOrByAFeatureKey) {
    using S = ExtensionSetting;
    using Layers = std::vector<const ini::IniFile*>;
    const auto no = ini::IniFile::from_str("[General]\nMoltar=no\n", ini::IniDialect::Classic);
    const auto yes = ini::IniFile::from_str("[General]\nMoltar=yes\n", ini::IniDialect::Classic);
    const auto maybe = ini::IniFile::from_str("[General]\nMoltar=maybe\n", ini::IniDialect::Classic);
    const auto gate = ini::IniFile::from_str("[General]\nSideGateTwo=GAGATE\n", ini::IniDialect::Classic);
    ini::ReadRecorder recorder;
    EXPECT_TRUE(MoltarSideFeatures::applies(S::Auto, Layers{&no, &yes}, &recorder));
    EXPECT_FALSE(MoltarSideFeatures::applies(S::Auto, Layers{&yes, &no}, &recorder));
    EXPECT_FALSE(MoltarSideFeatures::applies(S::Off, Layers{&yes, &yes}, &recorder));
    EXPECT_TRUE(MoltarSideFeatures::applies(S::On, Layers{&no}, &recorder));
    EXPECT_TRUE(recorder.reads().empty());
    EXPECT_FALSE(MoltarSideFeatures::applies(S::Auto, Layers{&maybe}, &recorder));
    EXPECT_TRUE(MoltarSideFeatures::applies(S::Auto, Layers{&maybe, &gate}, &recorder));
    EXPECT_TRUE(KeyReads::found(recorder.reads().moltar_keys(), "General", "SideGateTwo"));
    EXPECT_EQ(recorder.depth(ini::ReadGate::Moltar), 0u);
}

TEST(MoltarSwitch, SuperWeaponActionsCountAsMoltarKeys) {
    const auto rules = ini::IniFile::from_str(
        "[SuperWeaponTypes]\n0=Warp\n1=Plain\n2=Missing\n3=Curtain\n"
        "[Warp]\nAction=newchronowarp \n[Plain]\nAction=Nuke\n[Curtain]\nAction=NewIronCurtain\n",
        ini::IniDialect::Classic);
    MoltarInputs inputs;
    inputs.record_superweapon_actions(rules, true);
    EXPECT_TRUE(inputs.keys.empty());
    inputs.record_superweapon_actions(rules, false);
    EXPECT_EQ(inputs.keys, (KeyPairs{{"Curtain", "Action"}, {"Warp", "Action"}}));
}

TEST(PelluxSwitch, MarkerNeverDecidesAndOldInputsIgnoreTheWays) {
    const KeyReads passes = reads({{ReadOrigin::Pellux, "General", "PelluxOnly"},
                                   {ReadOrigin::Pellux, "General", "Both"},
                                   {ReadOrigin::Outside, "General", "Both"}});
    const PelluxInputs fresh = PelluxInputs::from_passes(passes, ExtensionSetting::Auto);
    EXPECT_TRUE(fresh.saved_with_switches());
    EXPECT_EQ(fresh.keys, (KeyPairs{PelluxInputs::marker(), {"General", "PelluxOnly"}}));
    EXPECT_EQ(PelluxInputs::marker().first.size(), 5u);
    EXPECT_EQ(PelluxInputs::marker().second.size(), 8u);

    PelluxInputs only_marker;
    only_marker.keys.insert(PelluxInputs::marker());
    {
        LogCapture log;
        EXPECT_FALSE(only_marker.decide({}, KeyReads{}));
        EXPECT_TRUE(log.lines.empty());
    }

    // Inputs written before the switches existed: [General] Ozzar/Pellux/Thrane=yes are not heard.
    SwitchInputSet old;
    const RulesWays ways{true, true, true, true};
    LogCapture log;
    const ExtensionPlays plays = decide_all(old, ways, KeyReads{});
    EXPECT_FALSE(plays.ozzar);
    EXPECT_FALSE(plays.pellux);
    EXPECT_FALSE(plays.thrane);
    EXPECT_TRUE(plays.moltar);
    EXPECT_EQ(plays.moltar_fixes, 1);
    SwitchInputSet current;
    current.pellux.keys.insert(PelluxInputs::marker());
    const ExtensionPlays now = decide_all(current, ways, KeyReads{});
    EXPECT_TRUE(now.ozzar && now.pellux && now.thrane && now.moltar);
}

TEST(SwitchInputs, SavedFormsRoundTripWithTheirLayout) {
    namespace codec = util::save::save_codec;
    OzzarInputs ozzar;
    ozzar.keys = {{"A", "K"}};
    ozzar.ships_ozzar = true;
    auto bytes = codec::serialize(ozzar);
    ASSERT_TRUE(bytes);
    // count, ("A", "K") as two length-prefixed strings, two bools
    const std::vector<std::uint8_t> expected = {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 'A',
                                                1, 0, 0, 0, 0, 0, 0, 0, 'K', 1, 0};
    EXPECT_EQ(*bytes, expected);
    EXPECT_EQ(codec::deserialize<OzzarInputs>(*bytes).value(), ozzar);

    PelluxInputs pellux = PelluxInputs::from_passes(KeyReads{}, ExtensionSetting::Off);
    auto pbytes = codec::serialize(pellux);
    ASSERT_TRUE(pbytes);
    // The setting is its u32 index, last.
    EXPECT_EQ(std::vector<std::uint8_t>(pbytes->end() - 4, pbytes->end()), (std::vector<std::uint8_t>{2, 0, 0, 0}));
    const auto back = codec::deserialize<PelluxInputs>(*pbytes);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->saved_with_switches());
    EXPECT_EQ(back->setting, ExtensionSetting::Off);

    // A setting index past the variants is refused.
    std::vector<std::uint8_t> bad = *pbytes;
    bad.back() = 0;
    bad[bad.size() - 4] = 3;
    EXPECT_FALSE(codec::deserialize<PelluxInputs>(bad));
}

}  // namespace
}  // namespace zarnik::rules::extensions
