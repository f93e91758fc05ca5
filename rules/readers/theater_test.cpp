#include "rules/readers/theater.h"

#include <gtest/gtest.h>

#include "testsupport/install_tree.h"

namespace zarnik::rules::readers::theater {
namespace {

using Store = assets::store::AssetStore<assets::store::NoRoomInis>;

TEST(Theater, DefinitionsByNameIgnoreCase) {
    for (std::string_view name : {"snow", "Snow", "SNOW"}) {
        const TheaterDef* def = theater_def(name);
        ASSERT_NE(def, nullptr) << name;
        EXPECT_EQ(def->ini_base, "snow");
        EXPECT_EQ(def->archives.front(), "snowmd.mix");
        EXPECT_EQ(theater_extension(name), "sno");
        EXPECT_EQ(theater_radar_brightness(name), 0.8F);
    }
    EXPECT_EQ(theater_def("NewUrban")->iso_palette, "isoubn.pal");
    EXPECT_EQ(theater_def("jungle"), nullptr);
    EXPECT_EQ(theater_extension("jungle"), "");
    EXPECT_EQ(theater_radar_brightness("jungle"), 1.0F);
    EXPECT_EQ(theater_radar_brightness("desert"), 1.0F);
}

TEST(Theater, IniNameFollowsRootsThenFallsBackToDefaults) {
    testsupport::InstallTree tree;
    tree.file("snowxx.ini", "[General]\n");
    tree.archive("extra.mix", {testsupport::mix_file("urbanxx.ini", "[General]\n")});
    auto probed = Store::from_ini_probe_root(tree.root());
    ASSERT_TRUE(probed.has_value());
    ASSERT_TRUE(probed->load_nested("extra.mix"));
    util::platform::IniRootConfig config;
    config.theater_suffix = "xx";
    auto store = Store::with_ini_roots(std::move(*probed), config);
    ASSERT_TRUE(store.has_value());

    EXPECT_EQ(theater_ini_name(*store, "snow"), "snowxx.ini");    // loose
    EXPECT_EQ(theater_ini_name(*store, "urban"), "urbanxx.ini");  // in a mounted archive
    // Neither loose nor archived: the default roots' name, present or not.
    EXPECT_EQ(theater_ini_name(*store, "temperat"), "temperatmd.ini");
    EXPECT_EQ(theater_ini_names(*store),
              (std::vector<std::string>{"temperatmd.ini", "snowxx.ini", "urbanxx.ini", "lunarmd.ini", "desertmd.ini",
                                        "urbannmd.ini"}));
}

}  // namespace
}  // namespace zarnik::rules::readers::theater
