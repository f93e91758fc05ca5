#include "rules/pipeline/match_ini_loading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/install_tree.h"
#include "testsupport/mix_writer.h"

namespace zarnik::rules::pipeline {
namespace {

using Store = assets::store::AssetStore<assets::store::NoRoomInis>;

struct Install {
    testsupport::InstallTree tree;
    std::optional<Store> store;
    Store& open() {
        store.emplace(*Store::from_ini_probe_root(tree.root()));
        return *store;
    }
};

ini::IniFile parse(std::string_view text) { return ini::IniFile::from_str(text, ini::IniDialect::Classic); }

constexpr std::string_view kTrigger =
    "T1=Name,TeamA,<all>,1,0,E1,"
    "0100000003000000000000000000000000000000000000000000000000000000,100,50,500,1,0,1,0,<none>,1,1,1\n";

std::string full_ai(bool with_task_forces) {
    std::string ai = "[Digest]\n1=abc\n[TeamTypes]\n1=TeamA\n[TeamA]\nName=Alpha\n[ScriptTypes]\n1=S1\n[S1]\n0=5,1\n";
    if (with_task_forces) ai += "[TaskForces]\n1=TF1\n[TF1]\n0=3,E1\n";
    ai += "[AITriggerTypes]\n";
    ai += kTrigger;
    return ai;
}

TEST(MatchIniLoading, TeamAiRegistryFromTheAiIniUnderTheScenario) {
    Install f;
    f.tree.file("aimd.ini", full_ai(true));
    auto& store = f.open();
    auto scenario = parse("[TeamTypes]\n1=TeamB\n[TeamB]\nName=Beta\n[AITriggerTypesEnable]\nT1=no\nT9=yes\n");
    auto registry = load_team_ai_retail(store, scenario, 0);
    ASSERT_TRUE(registry) << registry.error().message;
    EXPECT_EQ(registry->team_types.size(), 2u);
    EXPECT_EQ(registry->team_type_name("TEAMB"), "Beta");
    ASSERT_EQ(registry->ai_triggers.size(), 1u);
    EXPECT_FALSE(registry->ai_triggers[0].enabled);
    EXPECT_EQ(registry->diagnostics.size(), 1u);  // the unknown T9

    // Bit 24 enables every listed trigger whatever the entry says.
    auto forced = load_team_ai_for_match(store, scenario, readers::team_ai_ini::kForceEnableListedFlag, false);
    ASSERT_TRUE(forced);
    EXPECT_TRUE(forced->ai_triggers[0].enabled);
}

TEST(MatchIniLoading, TeamAiLoadFailures) {
    {
        Install missing;
        auto& store = missing.open();
        auto r = load_team_ai_retail(store, parse(""), 0);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message, "retail INI aimd.ini is unavailable");
    }
    {
        Install no_task_forces;
        no_task_forces.tree.file("aimd.ini", full_ai(false));
        auto& store = no_task_forces.open();
        // A scenario's task forces do not count: the AI INI's own must be there.
        auto r = load_team_ai_retail(store, parse("[TaskForces]\n1=TF2\n[TF2]\n0=1,E1\n"), 0);
        ASSERT_FALSE(r);
        EXPECT_TRUE(r.error().message.starts_with("selected AI root aimd.ini failed structural validation: "))
            << r.error().message;
        EXPECT_NE(r.error().message.find("task_forces: 0"), std::string::npos) << r.error().message;
    }
}

TEST(MatchIniLoading, TheShippedAiIniIsUsedOnlyWhenAsked) {
    Install f;
    std::string modified = full_ai(true);
    modified.replace(modified.find("Name=Alpha"), 10, "Name=Modded");
    f.tree.file("aimd.ini", modified);
    auto& store = f.open();
    store.append_registered_archive(assets::store::NamedArchive{
        "iv2md.mix", *assets::archive::MixArchive::from_bytes(
                         testsupport::write_mix({testsupport::mix_file("aimd.ini", full_ai(true))}))});
    auto in_use = load_team_ai_for_match(store, parse(""), 0, false);
    auto shipped = load_team_ai_for_match(store, parse(""), 0, true);
    ASSERT_TRUE(in_use);
    ASSERT_TRUE(shipped);
    EXPECT_EQ(in_use->team_type_name("TeamA"), "Modded");
    EXPECT_EQ(shipped->team_type_name("TeamA"), "Alpha");
}

TEST(MatchIniLoading, MissingInstallMusic) {
    Install f;
    // The launch's theme INI ("thememd.ini") is missing: one line naming it.
    f.tree.file("theme.ini",
                "[Themes]\n1=Intro\n2=Grind\n3=Again\n4=Here\n5=Silent\n"
                "[Intro]\nSound=#$intro\n[Grind]\nSound=grind\n[Again]\nSound=grind\n"
                "[Here]\nSound=here\n[Silent]\nName=No sound\n");
    f.tree.file("here.wav", "not a wave file");
    auto& store = f.open();
    const std::vector<std::string> expected = {
        "thememd.ini: retail INI thememd.ini is unavailable",
        "intro.wav: music track unavailable",
        "grind.wav: music track unavailable",
    };
    EXPECT_EQ(missing_install_music(store), expected);

    // With the launch INI present and every track found, nothing is reported;
    // a missing "theme.ini" under another launch name stays silent.
    Install ok;
    ok.tree.file("thememd.ini", "[Themes]\n1=Here\n[Here]\nSound=here\n");
    ok.tree.file("here.wav", "x");
    EXPECT_TRUE(missing_install_music(ok.open()).empty());
}

}  // namespace
}  // namespace zarnik::rules::pipeline
