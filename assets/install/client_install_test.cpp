#include "assets/install/client_install.h"

#include <gtest/gtest.h>

#include "testsupport/asset_log_capture.h"
#include "testsupport/temp_dir.h"

namespace zarnik::assets::install {
namespace {

namespace fs = std::filesystem;
using testsupport::AssetLogCapture;
using testsupport::TempDir;

ClientIni ini_of(std::string_view text) {
    auto ini = ClientIni::parse(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), "t.ini");
    return ini ? *ini : ClientIni{};
}

TEST(ClientInstall, NoInstallation) {
    const TempDir dir;
    const auto found = ClientInstall::read_with_resource_dlls(dir.path());
    ASSERT_TRUE(found.has_value()) << found.error().display();
    EXPECT_EQ(found->install, nullptr);
    EXPECT_EQ(found->resource_dlls, ResourceDlls::all_dlls());

    // Definitions without a catalog or campaign source: still no installation,
    // but the launch settings count.
    dir.write("resources/clientdefinitions.INI",
              "[Settings]\nGameExecutableNames=durvane.exe\nExtraCommandLineParams=-i=a.dll \"raruva.exe\"\n");
    const auto bare = ClientInstall::read_with_resource_dlls(dir.path());
    ASSERT_TRUE(bare.has_value()) << bare.error().display();
    EXPECT_EQ(bare->install, nullptr);
    EXPECT_EQ(bare->resource_dlls, ResourceDlls::listed({"a.dll"}));

    EXPECT_TRUE(ClientInstall::read_with_resource_dlls(dir / "missing").error().display().starts_with("Cannot resolve "));
}

TEST(ClientInstall, CatalogsThemeArtAndWarnings) {
    const TempDir dir;
    dir.write("Resources/ClientDefinitions.ini",
              "[Settings]\nMPMapsPath=INI/Gone.ini\n[Themes]\n0=Default,Default\n3=Night,Night\n");
    dir.write("Settings.ini", "[MultiPlayer]\nTheme=Night\n");
    dir.write("Resources/Night/CampaignStory.ini", "[ChapterButtons]\n");
    dir.write("Resources/Night/SkirmishLobby.ini", "[SkirmishLobby]\nBackgroundTexture=lobby.png\n");
    dir.write("Resources/Night/lobby.png", "");
    dir.write("Resources/splashScreen.png", "");
    const AssetLogCapture log;
    const auto found = ClientInstall::read_with_resource_dlls(dir.path());
    ASSERT_TRUE(found.has_value()) << found.error().display();
    ASSERT_NE(found->install, nullptr);
    const fs::path root = fs::canonical(dir.path());
    EXPECT_EQ(found->install->campaigns, std::vector<ClientCampaign>{});
    EXPECT_TRUE(found->install->maps.empty());
    EXPECT_EQ(found->install->theme,
              (ClientTheme{root / "Resources/splashScreen.png", root / "Resources/Night/lobby.png"}));
    EXPECT_TRUE(log.contains(store::log::Level::Warn,
                             "Skipping the client's multiplayer catalog: Client map catalog is unavailable: INI/Gone.ini"));
}

TEST(ClientInstall, ThemeChoice) {
    const std::string themes = "[Themes]\n0=Default,Default\n3=Night,Night\n4=Empty,\n";
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"Night", "Night"}, {"3", "Night"},   {"+3", "Night"},      {"7", "Default"},
        {"night", "Default"}, {"Empty", std::nullopt}, {"", "Default"},
    };
    for (const auto& [theme, want] : cases) {
        const TempDir dir;
        dir.write("Settings.ini", "[MultiPlayer]\nTheme=" + theme + "\n");
        EXPECT_EQ(ClientInstall::theme_folder(fs::canonical(dir.path()), ini_of(themes)), want) << theme;
    }
    const TempDir none;
    EXPECT_EQ(ClientInstall::theme_folder(none.path(), ini_of(themes)), "Default");
}

TEST(ClientInstall, LooseCampaignsAndPaths) {
    const TempDir dir;
    dir.write("maps/m1.map", "");
    dir.write("Maps/Good.map", "");
    ClientInstall install;
    ClientCampaign clear;
    clear.map = "maps/mission1.MAP";
    ClientCampaign flagged = clear;
    flagged.client_file = true;
    flagged.section = "flagged";
    install.campaigns = std::vector<ClientCampaign>{clear, flagged};
    ASSERT_NE(install.loose_campaign("Maps\\Mission1.map"), nullptr);
    EXPECT_EQ(install.loose_campaign("Maps\\Mission1.map")->section, "flagged");
    EXPECT_EQ(install.loose_campaign("other.map"), nullptr);

    ClientCampaign moved;
    moved.map = "Maps/M1.map";
    EXPECT_EQ(install::client_install::loose_path(moved, dir.path()).error().display(),
              "Launcher mission map Maps/M1.map has moved or is missing from the mod");
    ClientCampaign good;
    good.map = "Maps/Good.map";
    EXPECT_EQ(install::client_install::loose_path(good, dir.path()).value(), dir.path() / "Maps/Good.map");
}

}  // namespace
}  // namespace zarnik::assets::install
