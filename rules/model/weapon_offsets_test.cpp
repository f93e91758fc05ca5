#include "rules/model/weapon_offsets.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "util/save/save_codec.h"
#include "util/save/save_codec_impl.h"
#include "util/save/saved_json.h"

namespace zarnik::rules::model {
namespace {

TEST(WeaponOffsets, SlotsAlternatesAndExtraTurrets) {
    WeaponOffsets w;
    w.base[17].flh = {1, 2, 3};
    w.elite[0].flh = {9, 9, 9};
    w.extra_base.push_back({{4, 5, 6}, 0, 0});
    w.alternate[4] = {7, 7, 7};
    w.extra_turret_offsets = {{2, {1, 1, 1}}, {5, {2, 2, 2}}};
    EXPECT_EQ(w.weapon_flh(-1, false), Flh{});
    EXPECT_EQ(w.weapon_flh(17, false), (Flh{1, 2, 3}));
    EXPECT_EQ(w.weapon_flh(18, false), (Flh{4, 5, 6}));
    EXPECT_EQ(w.weapon_flh(18, true), Flh{});  // the elite list is never mixed with the normal one
    EXPECT_EQ(w.weapon_flh(0, true), (Flh{9, 9, 9}));
    EXPECT_EQ(w.weapon_flh(0, false), Flh{});
    EXPECT_EQ(w.alternate_fire_flh(4), (Flh{7, 7, 7}));
    EXPECT_EQ(w.alternate_fire_flh(5), Flh{});
    w.alternate5 = Flh{3, 3, 3};
    EXPECT_EQ(w.alternate_fire_flh(5), (Flh{3, 3, 3}));
    EXPECT_EQ(w.alternate_fire_flh(6), Flh{});
    EXPECT_EQ(w.extra_turret_offset(5), (Flh{2, 2, 2}));
    EXPECT_FALSE(w.extra_turret_offset(3));
    EXPECT_FALSE(WeaponOffsets{}.extra_turret_offset(0));
}

TEST(WeaponOffsets, SavedForms) {
    namespace sc = util::save::save_codec;
    // 36 slots of five words, 15 words of alternates, an absent alternate5, a
    // word, an empty list (u64 count), a word, two absent booleans, two empty
    // lists, then 24 words of crawling offsets.
    const std::size_t expect = 36 * 5 * 4 + 15 * 4 + 1 + 4 + 8 + 4 + 1 + 1 + 8 + 8 + 24 * 4;
    auto bytes = sc::serialize(WeaponOffsets{});
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), expect);
    EXPECT_TRUE(std::all_of(bytes->begin(), bytes->end(), [](std::uint8_t b) { return b == 0; }));

    RecoilConfig r{true, {1, 2, 3, 4}, {5, 6, 7, 8}};
    auto rb = sc::serialize(r);
    ASSERT_TRUE(rb);
    // Python: b'\x01' + struct.pack('<8i', 1, 2, 3, 4, 5, 6, 7, 8)
    std::vector<std::uint8_t> want{1};
    for (int v = 1; v <= 8; ++v) want.insert(want.end(), {static_cast<std::uint8_t>(v), 0, 0, 0});
    EXPECT_EQ(*rb, want);
    EXPECT_EQ(util::save::saved_json::to_json(r.turret).value().dump(),
              R"({"travel":1,"compress_frames":2,"recover_frames":3,"hold_frames":4})");
}

}  // namespace
}  // namespace zarnik::rules::model
