#include "assets/install/mod_resources.h"

#include <gtest/gtest.h>

#include "assets/install/client_install.h"
#include "assets/install/numbered_mod_resources.h"
#include "testsupport/mix_writer.h"
#include "testsupport/pe32_writer.h"
#include "testsupport/temp_dir.h"

namespace zarnik::assets::install {
namespace {

using testsupport::TempDir;

void write_bytes(const TempDir& dir, std::string_view name, const std::vector<std::uint8_t>& bytes) {
    dir.write(name, std::string(bytes.begin(), bytes.end()));
}

TEST(NumberedModResources, ClassicBaseData) {
    const auto mix_with = [](std::string_view name) {
        return testsupport::write_mix({testsupport::mix_file(name, "x")});
    };
    {
        const TempDir dir;
        dir.write("Rules.ini", "");
        write_bytes(dir, "expand01.mix", mix_with("other.ini"));
        EXPECT_EQ(install::numbered_mod_resources::uses_classic_iv2(dir.path()), true);
        write_bytes(dir, "expand01.mix", mix_with("rulesmd.ini"));
        EXPECT_EQ(install::numbered_mod_resources::uses_classic_iv2(dir.path()), false);
    }
    {
        const TempDir dir;
        dir.write("rules.ini", "");
        write_bytes(dir, "expandmd99.mix", mix_with("x.ini"));
        EXPECT_EQ(install::numbered_mod_resources::uses_classic_iv2(dir.path()), false);
    }
    {
        const TempDir dir;
        dir.write("mpmodes.ini", "");
        EXPECT_EQ(install::numbered_mod_resources::uses_classic_iv2(dir.path()), true);
    }
    const TempDir empty;
    EXPECT_EQ(install::numbered_mod_resources::uses_classic_iv2(empty.path()), false);
    EXPECT_FALSE(install::numbered_mod_resources::uses_classic_iv2(empty / "missing").has_value());
}

util::packaging::mod_package::ModFolder folder_of(const TempDir& dir) { return util::packaging::mod_package::ModFolder::open(dir.path()).value(); }

TEST(ModResources, DeclaredResourcesAndClientInstallations) {
    const TempDir dir;
    dir.write("Resources/ClientDefinitions.ini", "[Settings]\n");
    dir.write("Resources/CampaignStory.ini", "[ChapterButtons]\n");
    dir.write("OZZAR.DLL", "");
    dir.write("Ozzar.dll.inj", "");

    const auto declared = ModDefinition::parse("[Archives]\nTheme=own.mix\n").value();
    auto own = install::mod_resources::mod_resources_for_media(folder_of(dir), declared, {}, store::MediaArchiveMode::cd_wildcard());
    ASSERT_TRUE(own.has_value()) << own.error().display();
    EXPECT_EQ(own->archive_names.theme, "own.mix");
    EXPECT_EQ(own->client_install, nullptr);
    EXPECT_FALSE(own->ozzar_required);
    EXPECT_EQ(own->mod_folder->root(), dir.path());

    auto found = install::mod_resources::mod_resources_for_media(folder_of(dir), {}, {}, store::MediaArchiveMode::cd_wildcard());
    ASSERT_TRUE(found.has_value()) << found.error().display();
    ASSERT_NE(found->client_install, nullptr);
    EXPECT_TRUE(found->ozzar_required);

    std::filesystem::remove(dir / "Ozzar.dll.inj");
    auto ozzar_mod = ModDefinition{};
    ozzar_mod.ozzar_required = true;
    EXPECT_FALSE(install::mod_resources::mod_resources_for_media(folder_of(dir), ozzar_mod, {}, store::MediaArchiveMode::cd_wildcard())
                     ->ozzar_required);
}

TEST(ModResources, ClassicFoldersAndProfiles) {
    const TempDir dir;
    dir.write("rules.ini", "");
    write_bytes(dir, "expand01.mix", testsupport::write_mix({testsupport::mix_file("a.ini", "x")}));
    // A DLL renaming the theme archive shows whether names were patched.
    write_bytes(dir, "n.dll",
                testsupport::write_pe32(testsupport::Pe32Image::with_sections(
                    {testsupport::Pe32Section{".patch", testsupport::patch_records({{0x81c24c, testsupport::bytes_of(
                                                                                                   std::string_view("THEMEVK.MIX\0", 12))}})}})));
    dir.write("n.dll.inj", "4F1234 = Hook\n");

    for (const util::platform::IniProfile profile : {util::platform::IniProfile::Auto, util::platform::IniProfile::Iv2, util::platform::IniProfile::Custom}) {
        util::platform::IniRootConfig launch;
        launch.profile = profile;
        if (profile == util::platform::IniProfile::Custom) {
            launch.rules = "r.ini";
            launch.art = "a.ini";
            launch.ai = "ai.ini";
        }
        auto config = install::mod_resources::mod_resources_for_media(folder_of(dir), {}, launch, store::MediaArchiveMode::cd_wildcard());
        ASSERT_TRUE(config.has_value()) << config.error().display();
        const bool classic = profile != util::platform::IniProfile::Custom;
        EXPECT_EQ(config->ini_roots.rules, classic ? "rules.ini" : "r.ini") << static_cast<int>(profile);
        EXPECT_EQ(config->archive_names.expansion_prefix, classic ? "expand" : "expandmd");
        EXPECT_EQ(config->archive_names.multiplayer, classic ? "multi.mix" : "multimd.mix");
        if (classic) {
            EXPECT_EQ(config->ini_roots.modes, "mpmodes.ini");
        }
        EXPECT_EQ(config->archive_names.theme, profile == util::platform::IniProfile::Iv2 ? "thememd.mix" : "themevk.mix");
    }
}

}  // namespace
}  // namespace zarnik::assets::install
