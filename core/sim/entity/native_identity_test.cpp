#include "core/sim/entity/native_identity.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "util/save/save_codec.h"

namespace zarnik::sim::entity {
namespace {

using Kind = NativeIdentityError::Kind;

TEST(NativeIdentity, FreshBuildNumbersThePrefixThenTheMapRead) {
    NativeUniqueIdCursor c;
    EXPECT_EQ(c.reserve_map_read().error().kind, Kind::FreshPrefixNotFinished);
    EXPECT_EQ(c.take(), 1);
    EXPECT_EQ(c.take(), 2);
    ASSERT_TRUE(c.finish_fresh_prefix().has_value());
    EXPECT_EQ(c.finish_fresh_prefix().error().kind, Kind::FreshPrefixAlreadyFinished);
    EXPECT_EQ(c.saved_after_fresh_prefix, 2);
    ASSERT_TRUE(c.install_accepted_prefix(40, PreMapWorld{}).has_value());
    EXPECT_EQ(c.value, 40);
    EXPECT_EQ(c.phase, NativeFreshIdPhase::PrefixSaved);
    ASSERT_TRUE(c.reserve_map_read().has_value());
    EXPECT_EQ(c.take(), 10041);
    EXPECT_EQ(c.reserve_map_read().error().kind, Kind::MapReadReservationAlreadyApplied);
    EXPECT_EQ(c.install_accepted_prefix(1, PreMapWorld{}).error().kind, Kind::AcceptedPrefixRequiresPreMapWorld);
    EXPECT_EQ(NativeIdentityError{Kind::FreshPrefixNotFinished}.display(),
              "fresh native-ID prefix has not reached its saved Resize checkpoint");
}

TEST(NativeIdentity, AgreedPrefixNeedsAnEmptyWorld) {
    for (const PreMapWorld w : {PreMapWorld{1, 0, false, false}, PreMapWorld{0, 1, false, false},
                                PreMapWorld{0, 0, true, false}, PreMapWorld{0, 0, false, true}}) {
        NativeUniqueIdCursor c{5, 5, NativeFreshIdPhase::PrefixSaved};
        EXPECT_EQ(c.install_accepted_prefix(9, w).error().display(),
                  "accepted native-ID prefix must be installed before map and House construction");
        EXPECT_EQ(c.value, 5);
    }
}

TEST(NativeIdentity, CounterWrapsAndSavesAsThreeFields) {
    NativeUniqueIdCursor c{std::numeric_limits<std::int32_t>::max(), 0, NativeFreshIdPhase::MapReadReserved};
    EXPECT_EQ(c.take(), std::numeric_limits<std::int32_t>::min());
    NativeUniqueIdCursor r{std::numeric_limits<std::int32_t>::max() - 5, std::numeric_limits<std::int32_t>::max() - 5,
                           NativeFreshIdPhase::PrefixSaved};
    ASSERT_TRUE(r.reserve_map_read().has_value());
    EXPECT_EQ(r.value, std::numeric_limits<std::int32_t>::min() + 9994);

    // Saved form: i32 value, i32 prefix, u32 variant index; optional with a
    // presence byte.
    const std::optional<NativeUniqueIdCursor> held = NativeUniqueIdCursor{7, 3, NativeFreshIdPhase::MapReadReserved};
    const auto bytes = util::save::save_codec::serialize(held);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, (std::vector<std::uint8_t>{1, 7, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0}));
    const auto back = util::save::save_codec::deserialize<std::optional<NativeUniqueIdCursor>>(*bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, held);
}

}  // namespace
}  // namespace zarnik::sim::entity
