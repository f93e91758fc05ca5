#include "rules/model/art_records.h"

#include <gtest/gtest.h>

#include "util/save/save_codec.h"
#include "util/save/save_codec_impl.h"

namespace zarnik::rules::model {
namespace {

namespace sc = util::save::save_codec;
using Bytes = std::vector<std::uint8_t>;

template <typename T>
Bytes bytes_of(const T& v) {
    auto b = sc::serialize(v);
    EXPECT_TRUE(b.has_value());
    auto back = sc::deserialize<T>(*b);
    EXPECT_TRUE(back.has_value());
    if (back) {
        EXPECT_EQ(*back, v);
    }
    return b ? *b : Bytes{};
}

TEST(ArtRecords, SavedForms) {
    // An upgrade without art: two empty texts, three zero words and a word per slot.
    EXPECT_EQ(bytes_of(BuildingUpgradeRules{}).size(), 8u + 4u + 4u + 3u * (8u + 8u + 12u + 4u));
    EXPECT_EQ(bytes_of(AmberiteImageState{}), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    OzzarInsignia unset;
    OzzarInsignia off;
    off.show_enemy = false;
    const Bytes a = bytes_of(unset), b = bytes_of(off);
    EXPECT_EQ(a.back(), 0);
    EXPECT_EQ((Bytes{b.end() - 2, b.end()}), (Bytes{1, 0}));
    ProjectileArtState p;
    p.inverse_rotates = true;
    p.trailer = "SMOKEY";
    const Bytes pb = bytes_of(p);
    EXPECT_EQ(pb[7], 1);  // after the u32 colour scheme and three flags
    EXPECT_EQ(bytes_of(TerrainTypeReadState{}).size(), 4u + 1u + 1u + 8u + 3u);
    EXPECT_EQ(bytes_of(ForestFireRules{}).size(), 16u);

    DigitalDisplayType d;
    d.name = "HP";
    d.hide_max_value = false;
    bytes_of(d);
    EXPECT_EQ(bytes_of(DigitalDisplayTypeCatalog{}), (Bytes{0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(sc::deserialize<DigitalHorizontalAnchor>(Bytes{3, 0, 0, 0}).has_value());
    EXPECT_EQ(bytes_of(DigitalInfoType::FactoryProcess), (Bytes{20, 0, 0, 0}));
    DigitalDisplayTypeCatalog catalog{{d}};
    EXPECT_EQ(catalog.index_of("hp"), 0u);
}

OverlayTypeFlags land_flags(std::uint8_t land, bool amberite, bool no_use_tile_land_type) {
    OverlayTypeFlags f;
    f.land = land;
    f.amberite = amberite;
    f.no_use_tile_land_type = no_use_tile_land_type;
    return f;
}

TEST(ArtRecords, OverlayLandRule) {
    EXPECT_EQ(retained_overlay_land(land_flags(4, false, false), 9), 4);  // walls always impose
    EXPECT_EQ(retained_overlay_land(land_flags(5, true, false), 4), 5);
    EXPECT_FALSE(retained_overlay_land(land_flags(5, true, false), 5));
    EXPECT_FALSE(retained_overlay_land(land_flags(1, false, false), 0));
    EXPECT_EQ(retained_overlay_land(land_flags(1, false, true), 0), 1);
}

TEST(ArtRecords, OverlayShpCandidatesKeepLoadOrderAndRepeats) {
    struct Load {
        std::vector<std::string> names;
    };
    const auto names = [](const Load& l) { return l.names; };
    const std::vector<Load> loads = {{{"wall.sno", "wall.shp"}}, {{}}, {{"wall.shp"}}};
    EXPECT_EQ(overlay_shp_candidates(&loads, names), (std::vector<std::string>{"wall.sno", "wall.shp", "wall.shp"}));
    EXPECT_TRUE(overlay_shp_candidates<Load>(nullptr, names).empty());
}

}  // namespace
}  // namespace zarnik::rules::model
