#include "assets/install/client_multiplayer.h"

#include <gtest/gtest.h>

#include "testsupport/temp_dir.h"

namespace zarnik::assets::install::client_install {
namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

ClientIni ini_of(std::string_view text) {
    auto ini = ClientIni::parse(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), "t.ini");
    EXPECT_TRUE(ini.has_value());
    return ini ? *ini : ClientIni{};
}

struct Client {
    TempDir dir;
    fs::path root = fs::canonical(dir.path());
    std::string settings = "[Settings]\n";
    std::expected<std::optional<ClientMultiplayer>, InstallError> read() const {
        return read_multiplayer(root, ini_of(settings));
    }
};

TEST(ClientMultiplayer, ModesAndTheirIniFiles) {
    Client c;
    c.dir.write("INI/Map Code/Standard.ini", "");
    c.dir.write("INI/Map Code/Free For All.ini", "");
    c.dir.write("INI/MPMaps.ini",
                "[GameModes]\n1=Standard\n2=STANDARD\n3=Bare\n4=Named\n5=Custom\n6=Elsewhere\n7=Forced\n8=Free For All\n"
                "[Named]\nMapCodeIniName=missing.ini\n"
                "[Custom]\nCustomIniPath=INI\\free for all.ini\n"
                "[Elsewhere]\nCustomIniPath=Maps/x/Standard.ini\n"
                "[ForcedForcedSpawnIniOptions]\nx=1\n");
    const auto result = c.read();
    ASSERT_TRUE(result.has_value()) << result.error().display();
    ASSERT_TRUE(result->has_value());
    const std::vector<ClientMode> want = {
        {"Standard", c.root / "INI/Map Code/Standard.ini"},
        {"Bare", std::nullopt},
        {"Custom", c.root / "INI/Map Code/Free For All.ini"},
        {"Free For All", c.root / "INI/Map Code/Free For All.ini"},
    };
    EXPECT_EQ((*result)->modes, want);

    // A parent step anywhere ends the whole catalog.
    c.dir.write("INI/MPMaps.ini", "[GameModes]\n1=Standard\n2=Bad\n[Bad]\nCustomIniPath=../x.ini\n");
    EXPECT_TRUE(c.read().error().display().starts_with("Client path must stay inside the selected folder: "));
}

TEST(ClientMultiplayer, MapsAliasesCountsAndFeatures) {
    Client c;
    for (const char* name : {"Standard", "Meat Grinder", "Free For All"}) {
        c.dir.write(std::string("INI/Map Code/") + name + ".ini", "");
    }
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}) {
        c.dir.write(std::string("Maps/") + name + ".MAP", "");
    }
    c.dir.write("INI/MPMaps.ini",
                "[GameModes]\n1=Standard\n2=Meat Grinder\n3=Free For All\n"
                "[GameModeAliases]\nBattle=Standard, Meat Grinder\n"
                "[MultiMaps]\n1=maps/a\n2=Maps/b\n3=Maps/c\n4=Maps/d\n5=Maps/e\n6=Maps/f\n7=Maps/g\n8=Maps/h\n"
                "9=Maps/i\n10=Maps/j\n11=Maps/missing\n"
                "[maps/a]\nGameModes=Battle, Free For All\nMinPlayers=2\nMaxPlayers=+8\nDescription=First\n"
                "[Maps/b]\nMinPlayers=2\n"  // only Default, which is no taken mode
                "[Maps/c]\nGameModes=Standard\nMaxPlayers=300\n"
                "[Maps/d]\nGameModes=Standard\nClientMinPlayer=\nMinPlayers=2\n"
                "[Maps/e]\nGameModes=Standard\nEnforceMinPlayers=yes\nMinPlayers=2\nCredits=-1\nForceNoTeams=no\n"
                "[Maps/f]\nGameModes=Standard\nEnforceMinPlayers=yes\nMinPlayers=4\n"
                "[Maps/g]\nGameModes=Standard\nCredits=5000\n"
                "[Maps/h]\nGameModes=Standard\nMinPlayers=5\nMaxPlayers=4\n"
                "[Maps/i]\nGameModes=Standard\nForceNoTeams=yes\n"
                "[Maps/j]\nGameModes=standard\nEnforceMinPlayers=1\n");
    c.settings += "MapFileExtension=MAP\n";
    const auto result = c.read();
    ASSERT_TRUE(result.has_value()) << result.error().display();
    const std::vector<ClientMap> want = {
        {"Maps/a.MAP", {"Standard", "Meat Grinder", "Free For All"}, "First", 2, 8},
        {"Maps/e.MAP", {"Standard"}, std::nullopt, 2, std::nullopt},
    };
    EXPECT_EQ((*result)->maps, want);
}

TEST(ClientMultiplayer, CatalogAndExtensionErrors) {
    Client c;
    EXPECT_EQ(c.read().value(), std::nullopt);  // no default catalog: no catalog at all
    c.settings += "MPMapsPath=INI/Other.ini\n";
    EXPECT_EQ(c.read().error().display(), "Client map catalog is unavailable: INI/Other.ini");
    c.dir.write("INI/Other.ini", "[GameModes]\n");
    EXPECT_TRUE(c.read().value().has_value());
    for (const char* bad : {"MapFileExtension=\n", "MapFileExtension=mp.map\n"}) {
        Client e;
        e.dir.write("INI/MPMaps.ini", "");
        e.settings += bad;
        EXPECT_EQ(e.read().error().display(), "[Settings] MapFileExtension must be a plain file extension");
    }
}

TEST(ClientMultiplayer, PlayerCounts) {
    const ClientIni ini = ini_of("[s]\na=007\nb=+3\nc=\nd=256\ne=-1\nf=1x\n");
    using R = std::variant<std::monostate, std::uint8_t, InvalidCount>;
    EXPECT_EQ(player_count(ini, "s", {"none", "a", "b"}), R(std::uint8_t{7}));
    EXPECT_EQ(player_count(ini, "s", {"b", "a", "c"}), R(std::uint8_t{3}));
    for (std::string_view key : {"c", "d", "e", "f"}) {
        EXPECT_EQ(player_count(ini, "s", {key, "a", "b"}), R(InvalidCount{})) << key;
    }
    EXPECT_EQ(player_count(ini, "s", {"x", "y", "z"}), R(std::monostate{}));
}

}  // namespace
}  // namespace zarnik::assets::install::client_install
