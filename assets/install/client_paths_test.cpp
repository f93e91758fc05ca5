#include "assets/install/client_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testsupport/temp_dir.h"

namespace zarnik::assets::install::client_install {
namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

struct Tree {
    TempDir outer;
    fs::path root;
    Tree() {
        outer.write("outside.ini", "secret");
        outer.write("game/INI/MPMaps.ini", "[maps]");
        outer.write("game/Resources/splashScreen.png", "png");
        outer.write("game/Resources/Night/splashScreen.png", "night");
        outer.write("game/Resources/MainMenu.ini", "[m]");
        fs::create_directories(outer / "game/Maps");
        fs::create_symlink(outer / "outside.ini", outer / "game/INI/escape.ini");
        fs::create_symlink(outer / "game/INI/MPMaps.ini", outer / "game/alias.ini");
        fs::create_symlink(outer.path(), outer / "game/up");
        root = fs::canonical(outer / "game");
    }
};

TEST(ClientPaths, RefusedTexts) {
    const std::string long_text(4097, 'a');
    for (const std::string& text : std::vector<std::string>{"INI/../x.ini", "/x.ini", "\\x.ini", "C:\\x.ini", "INI//x.ini", "INI/x.ini/",
                                   "", ".", "a\tb", std::string("a\x7f"), std::string("a\xc2\x85"), long_text}) {
        const auto parts = path_parts(text);
        ASSERT_FALSE(parts.has_value()) << text;
        EXPECT_TRUE(parts.error().display().starts_with("Client path must stay inside the selected folder: \"")) << parts.error().display();
    }
    EXPECT_EQ(path_parts("a\tb\\\"c").error().display(),
              "Client path must stay inside the selected folder: \"a\\tb\\\\\\\"c\"");
    EXPECT_EQ(path_parts("INI\\maps/x.map").value(), (std::vector<std::string>{"INI", "maps", "x.map"}));
    EXPECT_TRUE(path_parts(std::string(4096, 'a')).has_value());
}

TEST(ClientPaths, ResolveFileMatchesCaseAndStaysInside) {
    const Tree tree;
    const auto found = resolve_file(tree.root, "ini\\mpmaps.INI");
    ASSERT_TRUE(found.has_value()) << found.error().display();
    EXPECT_EQ(found->value(), tree.root / "INI/MPMaps.ini");

    // A link to another place inside is followed.
    EXPECT_EQ(resolve_file(tree.root, "ALIAS.ini").value(), tree.root / "INI/MPMaps.ini");
    // Links that lead out, whether the last part or a folder on the way.
    EXPECT_EQ(resolve_file(tree.root, "INI/escape.ini").error().display(),
              "Client path resolves outside the selected folder: INI/escape.ini");
    EXPECT_EQ(resolve_file(tree.root, "up/outside.ini").error().display(),
              "Client path resolves outside the selected folder: up/outside.ini");

    EXPECT_EQ(resolve_file(tree.root, "Maps").value(), std::nullopt);  // a folder is no file
    EXPECT_EQ(resolve_file(tree.root, "INI/none.ini").value(), std::nullopt);
    EXPECT_EQ(resolve_file(tree.root, "none/x.ini").value(), std::nullopt);
    EXPECT_FALSE(resolve_file(tree.root, "../outside.ini").has_value());
}

TEST(ClientPaths, RelativeNamesAndClientFilesKeepTheFolderAsWritten) {
    const Tree tree;
    EXPECT_EQ(relative_file_name(tree.root, tree.root / "INI/MPMaps.ini").value(), "INI/MPMaps.ini");
    EXPECT_EQ(relative_file_name(tree.root, tree.outer / "outside.ini").error().display(), "Map is outside the selected folder");
    EXPECT_EQ(relative_file_name(tree.root, tree.root / "a\xff").error().display(), "Client map path is not UTF-8");
    // A sibling whose name only starts with the root's name is outside.
    EXPECT_FALSE(starts_with_components(tree.outer / "gamer/x", tree.root));

    const fs::path through_link = tree.outer / "link-to-game";
    fs::create_directory_symlink(tree.root, through_link);
    const auto found = resolve_client_file(through_link, "ini/mpmaps.ini");
    ASSERT_TRUE(found.has_value()) << found.error().display();
    EXPECT_EQ(found->value(), through_link / "INI/MPMaps.ini");
    EXPECT_EQ(resolve_client_file(through_link, "ini/none.ini").value(), std::nullopt);
    EXPECT_TRUE(resolve_client_file(tree.outer / "nope", "x").error().display().starts_with(
        "Cannot resolve " + (tree.outer / "nope").string() + ": "));
}

TEST(ClientPaths, ThemeFilesPreferTheThemeFolder) {
    const Tree tree;
    EXPECT_EQ(theme_file(tree.root, std::string("Night//"), "splashScreen.png").value(),
              tree.root / "Resources/Night/splashScreen.png");
    EXPECT_EQ(theme_file(tree.root, std::string("Day"), "splashScreen.png").value(),
              tree.root / "Resources/splashScreen.png");
    EXPECT_EQ(theme_file(tree.root, std::nullopt, "mainmenu.ini").value(), tree.root / "Resources/MainMenu.ini");
    EXPECT_EQ(theme_file(tree.root, std::nullopt, "none.ini").value(), std::nullopt);
    EXPECT_FALSE(theme_file(tree.root, std::string("//"), "splashScreen.png").has_value());
    EXPECT_FALSE(theme_file(tree.root, std::nullopt, "../x").has_value());
}

}  // namespace
}  // namespace zarnik::assets::install::client_install
