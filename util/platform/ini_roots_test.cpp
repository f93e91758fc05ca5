#include "util/platform/ini_roots.h"

#include <gtest/gtest.h>

namespace zarnik::util::platform {
namespace {

TEST(IniRootsTest, ProfileTexts) {
    EXPECT_EQ(ini_profile::from_str("vk"), IniProfile::Vk);
    EXPECT_EQ(ini_profile::from_str("auto"), IniProfile::Auto);
    EXPECT_EQ(ini_profile::from_str("iv2"), IniProfile::Iv2);
    EXPECT_EQ(ini_profile::from_str("custom"), IniProfile::Custom);
    for (const char* bad : {"VK", " vk", "vk ", "Custom", ""}) {
        auto r = ini_profile::from_str(bad);
        ASSERT_FALSE(r.has_value()) << bad;
        EXPECT_EQ(r.error().kind, IniRootError::Kind::UnknownProfile);
        EXPECT_EQ(r.error().display(), std::string("unknown INI profile '") + bad +
                                 "'; use vk, auto, iv2 or custom with explicit file names");
    }
}

TEST(IniRootsTest, ValidateConfiguration) {
    struct Case {
        IniRootConfig config;
        std::string error;  // empty: passes
    };
    auto with = [](auto change) {
        IniRootConfig c;
        change(c);
        return c;
    };
    const std::string basename = "rules root must be a plain nonempty .ini basename: '";
    Case cases[] = {
        {IniRootConfig{}, ""},
        {with([](auto& c) { c.rules = "r.ini"; }), "rules/art/ai overrides require profile=custom and all three names"},
        {with([](auto& c) { c.profile = IniProfile::Custom; c.rules = "r.ini"; c.ai = "a.ini"; }),
         "custom INI profile requires 'art'"},
        {with([](auto& c) { c.profile = IniProfile::Custom; c.rules = "R.INI"; c.art = "a.ini"; c.ai = "b.ini"; }), ""},
        {with([](auto& c) { c.profile = IniProfile::Custom; c.rules = "rules"; c.art = "a.ini"; c.ai = "b.ini"; }),
         basename + "rules'"},
        {with([](auto& c) { c.profile = IniProfile::Custom; c.rules = ".ini"; c.art = "a.ini"; c.ai = "b.ini"; }),
         basename + ".ini'"},
        {with([](auto& c) { c.profile = IniProfile::Custom; c.rules = " r.ini"; c.art = "a.ini"; c.ai = "b.ini"; }),
         basename + " r.ini'"},
        {with([](auto& c) { c.profile = IniProfile::Custom; c.rules = "x/r.ini"; c.art = "a.ini"; c.ai = "b.ini"; }),
         basename + "x/r.ini'"},
        {with([](auto& c) { c.profile = IniProfile::Custom; c.rules = "r?.ini"; c.art = "a.ini"; c.ai = "b.ini"; }),
         basename + "r?.ini'"},
        {with([](auto& c) { c.sound = "s\xC3\xA9\x7F.ini"; }), ""},
        {with([](auto& c) { c.sound = "s\t.ini"; }), "sound root must be a plain nonempty .ini basename: 's\t.ini'"},
        {with([](auto& c) { c.map_catalog = "maps.ini"; }),
         "map_catalog root must be a plain nonempty .pkt basename: 'maps.ini'"},
        {with([](auto& c) { c.theater_suffix = "m-d"; }), "theater_suffix must be letters and digits only: 'm-d'"},
        {with([](auto& c) { c.theater_suffix = ""; }), ""},
    };
    for (const auto& c : cases) {
        auto r = c.config.validate();
        if (c.error.empty()) {
            EXPECT_TRUE(r.has_value()) << r.error().display();
        } else {
            ASSERT_FALSE(r.has_value()) << c.error;
            EXPECT_EQ(r.error().display(), c.error);
        }
    }
}

TEST(IniRootsTest, StockSetsAndQueries) {
    IniRoots md = IniRoots::defaults();
    EXPECT_EQ(md.theater_ini("snow"), "snowmd.ini");
    EXPECT_EQ(IniRoots::iv2().theater_ini("snow"), "snow.ini");
    EXPECT_TRUE(md.is_stock());
    EXPECT_FALSE(IniRoots::iv2().is_stock());
    EXPECT_FALSE(IniRoots::iv2().agreed_files_are_stock());

    IniRoots changed = md;
    changed.sound = "other.ini";
    changed.theme = "t.ini";
    changed.rules = "RULESMD.INI";
    changed.map_catalog = "MissionsMD.pkt";
    EXPECT_TRUE(changed.agreed_files_are_stock());
    EXPECT_TRUE(changed.is_stock());
    changed.theater_suffix = "MD";
    EXPECT_TRUE(changed.is_stock());
    changed.theater_suffix = "xx";
    EXPECT_TRUE(changed.agreed_files_are_stock());
    EXPECT_FALSE(changed.is_stock());
    changed.modes = "mymodes.ini";
    EXPECT_FALSE(changed.agreed_files_are_stock());
}

TEST(IniRootsTest, CustomSetRestoresOfficialFilesAndKeepsOverrides) {
    IniRootConfig config;
    config.profile = IniProfile::Custom;
    config.sound = "mysound.ini";
    config.theater_suffix = "";
    IniRoots roots = IniRoots::defaults().with_gameplay_files("r.ini", "a.ini", "b.ini");
    roots.profile = IniProfile::Custom;
    config.apply_optional_roots(roots);
    EXPECT_EQ(roots.sound, "mysound.ini");
    EXPECT_EQ(roots.theater_suffix, "");
    EXPECT_EQ(roots.rules, "r.ini");
    IniRoots official = roots.with_official_gameplay_files();
    EXPECT_EQ(official.rules, "rulesmd.ini");
    EXPECT_EQ(official.art, "artmd.ini");
    EXPECT_EQ(official.ai, "aimd.ini");
    EXPECT_EQ(official.sound, "mysound.ini");
    EXPECT_EQ(official.profile, IniProfile::Custom);
    IniRoots classic = IniRoots::iv2().with_gameplay_files("x.ini", "y.ini", "z.ini").with_official_gameplay_files();
    EXPECT_EQ(classic, IniRoots::iv2());
}

}  // namespace
}  // namespace zarnik::util::platform
