#include "assets/formats/vxl_file.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <random>
#include <set>
#include <tuple>

#include "testsupport/asset_writers.h"
#include "testsupport/vxl_writer.h"

namespace zarnik::assets::formats {
namespace {

using testsupport::Bytes;
using testsupport::VxlSpec;
using testsupport::VxlTailerSpec;

std::string reason(const std::expected<VxlFile, store::AssetError>& r) {
    if (r) return "(read)";
    EXPECT_EQ(r.error().kind(), store::AssetError::Kind::InvalidVxlFile);
    return r.error().text();
}

VxlTailerSpec box(std::uint8_t x, std::uint8_t y, std::uint8_t z, std::vector<VxlVoxel> voxels = {}) {
    VxlTailerSpec t;
    t.size_x = x;
    t.size_y = y;
    t.size_z = z;
    t.voxels = std::move(voxels);
    return t;
}

// A body holding one column's tables and the given span bytes, for a 1 x 1 limb.
VxlTailerSpec one_column(std::uint8_t size_z, Bytes spans, std::int32_t start = 0) {
    VxlTailerSpec t = box(1, 1, size_z);
    Bytes body;
    testsupport::put_u32(body, static_cast<std::uint32_t>(start));
    testsupport::put_u32(body, 0);
    testsupport::put_bytes(body, spans);
    t.raw_body = body;
    return t;
}

// Puts the limb's span bytes at the very end of the file (no tailers after
// them), so bounds against the end of the file can be probed.
Bytes tailer_first_file(const VxlTailerSpec& tailer, const Bytes& spans) {
    // One limb; body = tables only; tailer; then the span data past the tailer.
    VxlSpec spec;
    spec.headers = {{"limb", 0}};
    VxlTailerSpec t = tailer;
    Bytes tables;
    testsupport::put_u32(tables, 0);
    testsupport::put_u32(tables, 0);
    t.raw_body = tables;
    t.span_start_offset = 0;
    t.span_end_offset = 4;
    t.span_data_offset = 8 + 92;  // just past the tailer
    spec.tailers = {t};
    Bytes out = testsupport::write_vxl(spec);
    testsupport::put_bytes(out, spans);
    return out;
}

TEST(VxlFile, ReadsLimbsVoxelsAndTailerValues) {
    std::vector<VxlVoxel> voxels = {{0, 0, 0, 10, 1}, {0, 0, 1, 11, 2}, {0, 0, 5, 12, 3},
                                    {2, 1, 3, 13, 4}, {1, 2, 0, 14, 5}, {2, 2, 7, 15, 6}};
    VxlTailerSpec body = box(3, 3, 8, voxels);
    body.scale = 0.5f;
    body.transform = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    body.min_bounds = {-1, -2, -3};
    body.max_bounds = {1, 2, 3};
    body.normals_mode = 2;
    VxlTailerSpec turret = box(1, 1, 1, {{0, 0, 0, 200, 7}});
    VxlSpec spec;
    spec.palette_count = 1;
    spec.headers = {{"body", 0}, {"turret", 1}};
    spec.tailers = {body, turret};
    const Bytes bytes = testsupport::write_vxl(spec);

    const auto vxl = VxlFile::from_bytes(bytes);
    ASSERT_TRUE(vxl) << vxl.error().display();
    EXPECT_EQ(vxl->limb_count, 2u);
    ASSERT_EQ(vxl->limbs.size(), 2u);
    const VxlLimb& b = vxl->limbs[0];
    EXPECT_EQ(b.name, "body");
    // Column order (x fastest), bottom to top within a column.
    const std::vector<VxlVoxel> expected = {{0, 0, 0, 10, 1}, {0, 0, 1, 11, 2}, {0, 0, 5, 12, 3},
                                            {2, 1, 3, 13, 4}, {1, 2, 0, 14, 5}, {2, 2, 7, 15, 6}};
    EXPECT_EQ(b.voxels, expected);
    EXPECT_EQ(b.scale, 0.5f);
    EXPECT_EQ(b.transform, (std::array<float, 12>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(b.min_bounds, (std::array<float, 3>{-1, -2, -3}));
    EXPECT_EQ(b.max_bounds, (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(std::tie(b.size_x, b.size_y, b.size_z, b.normals_mode),
              std::make_tuple(std::uint8_t{3}, std::uint8_t{3}, std::uint8_t{8}, std::uint8_t{2}));
    EXPECT_EQ(vxl->limbs[1].name, "turret");
    EXPECT_EQ(vxl->limbs[1].voxels, (std::vector<VxlVoxel>{{0, 0, 0, 200, 7}}));

    // One body copy shared by all limbs, with the raw offsets to walk it.
    ASSERT_TRUE(b.body && vxl->limbs[1].body);
    EXPECT_EQ(b.body->data(), vxl->limbs[1].body->data());
    EXPECT_EQ(b.body->size(), vxl->body_size);
    EXPECT_EQ(b.span_start_offset, 0u);
    EXPECT_EQ(b.span_end_offset, 36u);
    EXPECT_EQ(b.span_data_offset, 72u);
    EXPECT_EQ(vxl->limbs[1].span_start_offset, testsupport::encode_vxl_limb_body(body).size());
}

TEST(VxlFile, RandomModelsRoundTrip) {
    std::mt19937 rng(6150);
    for (int round = 0; round < 40; ++round) {
        std::vector<std::pair<std::string, VxlTailerSpec>> limbs;
        const int limb_count = 1 + static_cast<int>(rng() % 3);
        for (int l = 0; l < limb_count; ++l) {
            VxlTailerSpec t = box(static_cast<std::uint8_t>(1 + rng() % 12), static_cast<std::uint8_t>(1 + rng() % 12),
                                  static_cast<std::uint8_t>(1 + rng() % 40));
            std::set<std::tuple<int, int, int>> used;
            const int n = static_cast<int>(rng() % 200);
            for (int i = 0; i < n; ++i) {
                const int x = static_cast<int>(rng() % t.size_x), y = static_cast<int>(rng() % t.size_y),
                          z = static_cast<int>(rng() % t.size_z);
                if (!used.insert({y, x, z}).second) continue;
                t.voxels.push_back({static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                    static_cast<std::uint8_t>(z), static_cast<std::uint8_t>(rng()),
                                    static_cast<std::uint8_t>(rng())});
            }
            limbs.emplace_back("limb" + std::to_string(l), t);
        }
        const auto vxl = VxlFile::from_bytes(testsupport::write_vxl(limbs));
        ASSERT_TRUE(vxl) << vxl.error().display();
        for (int l = 0; l < limb_count; ++l) {
            auto want = limbs[l].second.voxels;
            std::sort(want.begin(), want.end(), [](const VxlVoxel& a, const VxlVoxel& b) {
                return std::tie(a.y, a.x, a.z) < std::tie(b.y, b.x, b.z);
            });
            EXPECT_EQ(vxl->limbs[l].voxels, want) << "round " << round << " limb " << l;
        }
    }
}

TEST(VxlFile, HeaderFailures) {
    const Bytes good = testsupport::write_vxl({{"a", box(1, 1, 1, {{0, 0, 0, 1, 1}})}});
    EXPECT_EQ(reason(VxlFile::from_bytes(std::span(good).first(31))), "File too small for header: 31 bytes (need 32)");

    Bytes spaced = good;
    spaced[15] = ' ';
    EXPECT_EQ(reason(VxlFile::from_bytes(spaced)), "Missing 'Voxel Animation' magic string");

    Bytes no_limbs = good;
    testsupport::set_u32(no_limbs, 20, 0);
    EXPECT_EQ(reason(VxlFile::from_bytes(no_limbs)), "Limb count is zero");

    // 1 palette, 2 limbs, 2 tailers, a body of 100 bytes need 1142 bytes.
    Bytes sized(1141, 0);
    std::copy(good.begin(), good.begin() + 16, sized.begin());
    testsupport::set_u32(sized, 16, 1);
    testsupport::set_u32(sized, 20, 2);
    testsupport::set_u32(sized, 24, 2);
    testsupport::set_u32(sized, 28, 100);
    EXPECT_EQ(reason(VxlFile::from_bytes(sized)),
              "File too small: 1141 bytes for 2 limbs, 2 tailers, a body of 100 bytes, palette_count=1");
    sized.push_back(0);
    // With 1142 bytes the layout fits; the zero limbs then select tailer 0 of
    // size 0 x 0 and read as empty.
    EXPECT_EQ(reason(VxlFile::from_bytes(sized)), "(read)");

    // Counts near 2^32 cannot wrap the layout sums.
    Bytes huge = good;
    testsupport::set_u32(huge, 16, 0xFFFFFFFFu);
    testsupport::set_u32(huge, 28, 0xFFFFFFFFu);
    EXPECT_TRUE(reason(VxlFile::from_bytes(huge)).starts_with("File too small: "));

    VxlSpec spec;
    spec.headers = {{"a", 1}};
    spec.tailers = {box(1, 1, 1)};
    EXPECT_EQ(reason(VxlFile::from_bytes(testsupport::write_vxl(spec))),
              "Limb header 0 selects tailer 1, but tailer_count is 1");
}

TEST(VxlFile, LimbsSharingATailerGetItsValuesUnderTheirOwnNames) {
    VxlSpec spec;
    spec.headers = {{"left", 0}, {"right", 0}, {"other", 1}};
    VxlTailerSpec shared = box(2, 1, 2, {{1, 0, 1, 5, 6}});
    shared.transform[3] = 42;
    spec.tailers = {shared, box(1, 1, 1, {{0, 0, 0, 9, 9}})};
    const auto vxl = VxlFile::from_bytes(testsupport::write_vxl(spec));
    ASSERT_TRUE(vxl) << vxl.error().display();
    ASSERT_EQ(vxl->limbs.size(), 3u);
    EXPECT_EQ(vxl->limbs[0].name, "left");
    EXPECT_EQ(vxl->limbs[1].name, "right");
    for (int i : {0, 1}) {
        EXPECT_EQ(vxl->limbs[i].voxels, (std::vector<VxlVoxel>{{1, 0, 1, 5, 6}}));
        EXPECT_EQ(vxl->limbs[i].transform[3], 42.0f);
    }
    EXPECT_EQ(vxl->limbs[2].voxels, (std::vector<VxlVoxel>{{0, 0, 0, 9, 9}}));
}

TEST(VxlFile, NamesAreReadLeniently) {
    const auto vxl = VxlFile::from_bytes(
        testsupport::write_vxl({{"ABCDEFGHIJKLMNOPQRST", box(1, 1, 1)}, {"b\xff" "c", box(1, 1, 1)}}));
    ASSERT_TRUE(vxl) << vxl.error().display();
    EXPECT_EQ(vxl->limbs[0].name, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(vxl->limbs[1].name, "b\xEF\xBF\xBD" "c");
}

TEST(VxlFile, SpanWalkEdges) {
    struct Case {
        const char* what;
        std::uint8_t size_z;
        Bytes spans;
        std::vector<std::uint8_t> zs;  // z of each voxel produced
    };
    const std::vector<Case> cases = {
        {"plain span", 4, {0, 2, 1, 1, 2, 2, 2}, {0, 1}},
        {"the column ends when its spans reach the top", 4, {0, 2, 1, 1, 2, 2, 2, 2, 0, 0, 0, 1, 3, 3, 1}, {0, 1}},
        {"span above the box is cut and ends the column", 4, {3, 2, 1, 1, 2, 2, 2, 0, 1, 3, 3, 1}, {3}},
        {"empty span moves up only", 8, {2, 0, 0, 1, 1, 7, 7, 1}, {3}},
        {"second span after the first", 8, {1, 1, 5, 5, 1, 2, 1, 6, 6, 1}, {1, 4}},
        {"fewer than 3 bytes left end the column", 8, {1, 1, 5, 5, 1, 0, 0}, {1}},
        {"skips saturate at 255", 255, {200, 0, 0, 200, 0, 0, 0, 1, 9, 9, 1}, {}},
        {"z size 0 gives nothing", 0, {0, 1, 1, 1, 1}, {}},
        {"missing trailing byte at the end ends the column", 8, {0, 1, 4, 4}, {0}},
    };
    for (const auto& c : cases) {
        const auto vxl = VxlFile::from_bytes(tailer_first_file(box(1, 1, c.size_z), c.spans));
        ASSERT_TRUE(vxl) << c.what << ": " << vxl.error().display();
        std::vector<std::uint8_t> zs;
        for (const auto& v : vxl->limbs[0].voxels) zs.push_back(v.z);
        EXPECT_EQ(zs, c.zs) << c.what;
    }
}

TEST(VxlFile, ColumnStartsOutsideTheDataAreEmpty) {
    // -1, and a start pointing 1 byte before the end of the file.
    EXPECT_TRUE(VxlFile::from_bytes(testsupport::write_vxl({{"l", one_column(4, {0, 1, 1, 1, 1}, -1)}}))
                    ->limbs[0].voxels.empty());
    const Bytes probe = tailer_first_file(box(1, 1, 4), {});
    // The data base is the end of the file; aim the column at len - 1.
    Bytes near_end = probe;
    near_end.push_back(0);
    near_end.push_back(7);
    // start table value: data base is 8 + 92 past the body start -> the two
    // appended bytes; aim one byte further.
    const std::size_t body_start = 32 + 28;
    testsupport::set_u32(near_end, body_start, 1);
    const auto vxl = VxlFile::from_bytes(near_end);
    ASSERT_TRUE(vxl) << vxl.error().display();
    EXPECT_TRUE(vxl->limbs[0].voxels.empty());
}

TEST(VxlFile, SpanAndTableOverrunsFail) {
    // A span promising 3 pairs with only 2 bytes after its header, at the end of the file.
    const Bytes spans = {0, 3, 1, 1};
    const Bytes bytes = tailer_first_file(box(1, 1, 8), spans);
    const std::size_t span_at = bytes.size() - spans.size();
    EXPECT_EQ(reason(VxlFile::from_bytes(bytes)),
              fmt::format("Voxel span needs 6 bytes at offset {}, but file is {} bytes", span_at + 2, bytes.size()));

    VxlTailerSpec far = box(2, 2, 1);
    far.span_start_offset = 0xFFFFFF00u;
    const Bytes far_bytes = testsupport::write_vxl({{"l", far}});
    EXPECT_EQ(reason(VxlFile::from_bytes(far_bytes)),
              fmt::format("Column offset tables extend past file end (start=4294967040, end=16, cols=4, file={})",
                          far_bytes.size()));

    // x size 0: no columns, no voxels, provided the tables fit.
    VxlTailerSpec flat = box(0, 5, 5);
    EXPECT_TRUE(VxlFile::from_bytes(testsupport::write_vxl({{"l", flat}}))->limbs[0].voxels.empty());
}

TEST(VxlFile, SharedSpanDataAndTailersCannotExpandPastTheBudget) {
    // 255 x 255 columns all pointing at one span of 255 voxels, selected by
    // many limb headers: about 66 million voxels per limb from a small file.
    VxlTailerSpec t = box(255, 255, 255);
    Bytes body;
    for (int i = 0; i < 255 * 255; ++i) testsupport::put_u32(body, 0);
    for (int i = 0; i < 255 * 255; ++i) testsupport::put_u32(body, 0);
    body.push_back(0);
    body.push_back(255);
    for (int i = 0; i < 255; ++i) {
        body.push_back(1);
        body.push_back(2);
    }
    body.push_back(255);
    t.raw_body = body;
    VxlSpec spec;
    spec.tailers = {t};
    for (int i = 0; i < 50; ++i) spec.headers.push_back({"l", 0});
    const Bytes bytes = testsupport::write_vxl(spec);
    EXPECT_EQ(reason(VxlFile::from_bytes(bytes)), "Voxels exceed the budget of 16777216 voxels for one file");

    // The budget counts every limb's copy, also of a shared tailer.
    VxlSpec small;
    small.tailers = {box(1, 1, 4, {{0, 0, 0, 1, 1}, {0, 0, 1, 1, 1}})};
    small.headers = {{"a", 0}, {"b", 0}, {"c", 0}};
    const Bytes small_bytes = testsupport::write_vxl(small);
    EXPECT_TRUE(VxlFile::from_bytes_bounded(small_bytes, 6));
    EXPECT_EQ(reason(VxlFile::from_bytes_bounded(small_bytes, 5)), "Voxels exceed the budget of 5 voxels for one file");
    EXPECT_EQ(reason(VxlFile::from_bytes_bounded(small_bytes, 1)), "Voxels exceed the budget of 1 voxels for one file");
}

TEST(VxlFile, ErrorDisplay) {
    EXPECT_EQ(VxlFile::from_bytes(Bytes(31, 0)).error().display(),
              "Invalid VXL file: File too small for header: 31 bytes (need 32)");
}

}  // namespace
}  // namespace zarnik::assets::formats
