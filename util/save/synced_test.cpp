#include "util/save/synced.h"

#include <gtest/gtest.h>

#include "util/save/save_codec.h"
#include "util/save/save_layout.h"
#include "util/save/saved_hash.h"

namespace zarnik::util::save {
namespace {

using Grid = ChunkedVec<std::uint16_t>;

std::vector<std::uint16_t> iota(std::size_t n) {
    std::vector<std::uint16_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint16_t>(i);
    return v;
}

TEST(ChunkedVec, ChunksAndMarks) {
    for (auto [len, sizes] : std::vector<std::pair<std::size_t, std::vector<std::size_t>>>{
             {0, {}}, {256, {256}}, {257, {256, 1}}, {600, {256, 256, 88}}}) {
        const Grid g = Grid::from(iota(len));
        std::vector<std::size_t> got;
        for (const auto& c : g.chunks()) got.push_back(c.size());
        EXPECT_EQ(got, sizes) << len;
        EXPECT_EQ(g.to_vec(), iota(len));
        EXPECT_EQ(Grid::filled(7, len).size(), len);
        EXPECT_TRUE(g.all_changed());
    }
    EXPECT_THROW((void)Grid::filled(0, 0).index(0), FatalError);
    Grid empty = Grid::from({});
    EXPECT_THROW((void)empty.index_mut(0), FatalError);

    Grid big = Grid::filled(0, 20000);
    big.index_mut(16384) = 1;
    EXPECT_EQ(big.changed(), (std::vector<std::uint64_t>{0, 1}));
    Grid two = Grid::filled(0, 600);
    two.index_mut(255);
    two.index_mut(256);
    EXPECT_EQ(two.changed(), std::vector<std::uint64_t>{3});
    EXPECT_EQ(two.writes(), 2u);
    const auto version = two.version();
    EXPECT_EQ(two.get_mut(600), nullptr);
    EXPECT_EQ(two.writes(), 2u);
    EXPECT_EQ(two.version(), version);
}

TEST(ChunkedVec, SyncCopiesWhatWasWritten) {
    Grid src = Grid::from(iota(600));
    Grid dst;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    auto record = [&](std::uint64_t a, std::uint64_t b) { ranges.emplace_back(a, b); };
    src.sync_into_ranges(dst, record);
    EXPECT_EQ(ranges, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 600}}));
    EXPECT_EQ(dst, src);

    ranges.clear();
    src.index_mut(10) = 1000;
    src.index_mut(20) = 2000;
    src.index_mut(599) = 3000;
    src.sync_into_ranges(dst, record);
    EXPECT_EQ(ranges, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 256}, {512, 600}}));
    EXPECT_EQ(dst, src);

    const auto v = dst.version();
    EXPECT_FALSE(src.sync_into_changed(dst));
    EXPECT_EQ(dst.version(), v);

    // Rewriting an old value: the plain sync copies, the comparing one does not.
    Grid eq_dst = src;
    src.sync_into_changed(eq_dst);
    src.index_mut(5) = src.index(5);
    Grid plain_dst = eq_dst;
    const auto eq_version = eq_dst.version();
    EXPECT_FALSE(src.sync_into_changed_eq(eq_dst));
    EXPECT_EQ(eq_dst.version(), eq_version);
    src.index_mut(5) = src.index(5);
    EXPECT_TRUE(src.sync_into_changed(plain_dst));  // another target: whole copy

    // Alternating targets copies the whole value each time.
    Grid a, b;
    EXPECT_TRUE(src.sync_into_changed(a));
    EXPECT_TRUE(src.sync_into_changed(b));
    EXPECT_TRUE(src.sync_into_changed(a));

    Grid e1 = Grid::from({}), e2 = Grid::from({}), e3;
    const auto before = e3.version();
    EXPECT_TRUE(e1.sync_into_changed(e3));
    EXPECT_NE(e3.version(), before);
    EXPECT_FALSE(Grid::from({}).sync_into_changed_eq(e2));
}

TEST(ChunkedVec, CopiesAndLoadsAreFresh) {
    Grid src = Grid::from(iota(300));
    Grid dst;
    src.sync_into_changed(dst);
    const Grid copy = src;
    EXPECT_NE(copy.id(), src.id());
    EXPECT_TRUE(copy.all_changed());
    EXPECT_EQ(copy.synced_to(), 0u);
    EXPECT_EQ(copy, src);

    const auto bytes = *save::save_codec::serialize(src);
    EXPECT_EQ(bytes, *save::save_codec::serialize(iota(300)));
    auto loaded = save::save_codec::deserialize<Grid>(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, src);
    EXPECT_TRUE(loaded->all_changed());
    EXPECT_NE(loaded->id(), src.id());

    StateHasher hg, hv;
    hash_value(hg, src);
    hash_value(hv, iota(300));
    EXPECT_EQ(hg.finish(), hv.finish());
    EXPECT_EQ(*save::layout::describe<Grid>(), "seq<u16>\n");

    EXPECT_EQ(fmt::format("{}", Grid::from({1, 2, 3})), "[1, 2, 3]");
    EXPECT_EQ(fmt::format("{}", Synced<int>(7)), "7");

    Grid moved = std::move(src);
    EXPECT_EQ(moved.size(), 300u);
    EXPECT_EQ(src.size(), 0u);  // NOLINT: moved-from is empty and without identity
    EXPECT_EQ(src.id(), 0u);
}

TEST(Synced, SyncsOnceAfterEachWrite) {
    Synced<std::vector<std::string>> src(std::vector<std::string>{"a", "b"});
    Synced<std::vector<std::string>> dst;
    EXPECT_TRUE(src.sync_into_changed(dst));
    EXPECT_EQ(*dst, *src);
    EXPECT_FALSE(src.sync_into_changed(dst));
    src.get_mut().push_back("c");
    EXPECT_TRUE(src.sync_into_changed(dst));
    EXPECT_FALSE(src.sync_into_changed(dst));
    EXPECT_EQ(dst->size(), 3u);

    const auto copy = src;
    EXPECT_NE(copy.id(), src.id());
    EXPECT_EQ(copy.synced_to(), 0u);
    auto loaded = save::save_codec::deserialize<Synced<std::vector<std::string>>>(*save::save_codec::serialize(src));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(**loaded, *src);
    EXPECT_EQ(loaded->synced_to(), 0u);
    using SyncedMap = Synced<std::map<std::uint64_t, std::uint32_t>>;
    EXPECT_EQ(*save::layout::describe<SyncedMap>(), "map<u64,u32>\n");
}

}  // namespace
}  // namespace zarnik::util::save
