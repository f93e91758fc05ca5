#include "assets/install/mod_definition.h"

#include <gtest/gtest.h>

#include "testsupport/temp_dir.h"

namespace zarnik::assets::install {
namespace {

using testsupport::TempDir;

TEST(ModDefinition, ReadsAnySpellingWithinTheSizeLimit) {
    const TempDir dir;
    EXPECT_EQ(ModDefinition::read(dir.path()).value(), ModDefinition{});
    dir.write("MOD.INI", "\xEF\xBB\xBF[Mod]\nName=Alpha\n");
    EXPECT_EQ(ModDefinition::read(dir.path())->name, "Alpha");

    std::string exact = "[mod]\nname=B\n";
    exact.resize(65'535, '\n');
    dir.write("MOD.INI", exact);
    EXPECT_EQ(ModDefinition::read(dir.path())->name, "B");
    dir.write("MOD.INI", exact + "\n");
    EXPECT_EQ(ModDefinition::read(dir.path()).error().display(),
              (dir / "MOD.INI").string() + " must be a file smaller than 64 KiB");

    const TempDir folder;
    std::filesystem::create_directory(folder / "mod.ini");
    EXPECT_EQ(ModDefinition::read(folder.path()).error().display(),
              (folder / "mod.ini").string() + " must be a file smaller than 64 KiB");

    dir.write("MOD.INI", "[Files]\nrules=\n");
    EXPECT_EQ(ModDefinition::read(dir.path()).error().display(), (dir / "MOD.INI").string() + ": [Files] rules needs a file name");
}

TEST(ModDefinition, ModTexts) {
    const std::string long_name(400, 'x');
    const auto def = ModDefinition::parse("[Mod]\nName=First\n[MOD]\nname=\nVersion=1.2\nAuthor=" + long_name +
                                          "\nAbout=bad\xEF\xBF\xBD\nNeeds=>=1\xEF\xBF\xBD\nTerms=a;b\nfoo\n");
    ASSERT_TRUE(def.has_value()) << def.error().display();
    EXPECT_EQ(def->name, std::nullopt);
    EXPECT_EQ(def->author, std::string(300, 'x'));
    EXPECT_EQ(def->about, std::nullopt);
    EXPECT_EQ(def->needs, ">=1\xEF\xBF\xBD");
    EXPECT_EQ(def->terms, "a");
    EXPECT_FALSE(def->names_resources);
    EXPECT_EQ(def->title("folder"), "folder 1.2");
    EXPECT_EQ(ModDefinition::parse("[mod]\nname=N\n")->title("folder"), "N");
}

TEST(ModDefinition, ResourcesAndErrors) {
    const auto files = ModDefinition::parse("[Files]\n");
    ASSERT_TRUE(files.has_value()) << files.error().display();
    ASSERT_TRUE(files->files.has_value());
    EXPECT_EQ(files->files->profile, util::platform::IniProfile::Custom);
    EXPECT_EQ(files->files->rules, "rulesmd.ini");
    EXPECT_EQ(files->files->sound, std::nullopt);
    EXPECT_TRUE(files->names_resources);

    const auto ext = ModDefinition::parse("[Extensions]\nOzzar=Yes\nFancy=0\n");
    ASSERT_TRUE(ext.has_value()) << ext.error().display();
    EXPECT_TRUE(ext->ozzar_required);

    const std::pair<std::string_view, std::string_view> errors[] = {
        {"[Extensions]\nFancy=1\n", "This build does not support required extension 'fancy'. Use a compatible build or mod."},
        {"[Extensions]\nOzzar=maybe\n", "[Extensions] ozzar must be yes or no"},
        {"[Archives]\nfoo\n", "[archives] expected Key=value, found \"foo\""},
        {"[Archives]\nTheme=theme.txt\n",
         "[Archives]: archive theme must be a plain .mix filename of ASCII letters, digits, _ or -"},
        {"[Mod\n", "A section header must end with ]"},
        {"[Files]\nrules=\n", "[Files] rules needs a file name"},
    };
    for (const auto& [text, want] : errors) EXPECT_EQ(ModDefinition::parse(text).error().display(), want) << text;
    EXPECT_TRUE(ModDefinition::parse("[Mod]\nfoo\n").has_value());

    util::platform::IniRootConfig launch;
    launch.profile = util::platform::IniProfile::Auto;
    const ResourceConfig config = ext->resources(launch);
    EXPECT_EQ(config.ini_roots, launch);
    EXPECT_TRUE(config.ozzar_required);
    EXPECT_EQ(config.effective_ozzar(OzzarSetting::Auto), OzzarSetting::On);
    EXPECT_EQ(config.effective_ozzar(OzzarSetting::Off).error().display(),
              "This mod requires Ozzar. Set Ozzar to Auto or On in Options, restart, and choose the mod again.");
    EXPECT_EQ(config.effective_thrane(ExtensionSetting::Off), ExtensionSetting::Off);
    EXPECT_EQ(ResourceConfig::from_ini(launch).archive_names, assets::archive::ArchiveNames::defaults());
}

}  // namespace
}  // namespace zarnik::assets::install
