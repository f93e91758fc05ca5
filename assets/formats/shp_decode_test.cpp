#include "assets/formats/shp_decode.h"

#include <gtest/gtest.h>

#include <random>

#include "testsupport/asset_writers.h"
#include "testsupport/test_env.h"

namespace zarnik::assets::formats {
namespace {

using testsupport::Bytes;

TEST(ShpRle, DecodesScanlines) {
    struct Case {
        const char* name;
        Bytes data;
        std::size_t width, height;
        Bytes pixels;
    };
    const Case cases[] = {
        {"literals", {4, 0, 7, 9}, 2, 1, {7, 9}},
        {"zero run then literal", {5, 0, 0, 3, 8}, 4, 1, {0, 0, 0, 8}},
        {"run clamped to the row", {4, 0, 0, 200}, 2, 1, {0, 0}},
        {"codes after a full row are skipped", {5, 0, 7, 8, 9, 3, 0, 4}, 1, 2, {7, 4}},
        {"zero run of count 0", {5, 0, 0, 0, 6}, 1, 1, {6}},
        {"height 0 reads nothing", {}, 5, 0, {}},
        {"width 0 rows only walk prefixes", {2, 0, 3, 0, 9}, 0, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pixels = formats::shp_decode::decode_rle_frame(c.data, c.width, c.height);
        ASSERT_TRUE(pixels) << pixels.error().display();
        EXPECT_EQ(*pixels, c.pixels);
    }
}

TEST(ShpRle, NamesEveryFault) {
    struct Case {
        Bytes data;
        std::size_t width, height;
        std::string detail;
    };
    const Case cases[] = {
        {{3, 0, 7}, 2, 1, "RLE scanline 0 under-runs: produced 1 of 2 pixels"},
        {{3, 0, 0}, 2, 1, "RLE scanline 0 ends inside a zero run"},
        {{1, 0, 5, 5}, 1, 1, "RLE scanline 0 length 1 is smaller than its 2-byte prefix"},
        {{9, 0, 1, 1, 1, 1}, 1, 1, "RLE scanline 0 extends past frame data (9 > 6)"},
        {{3, 0, 7, 0}, 1, 2, "RLE data truncated at scanline 1 (offset 3)"},
        {{1, 2, 3}, 16, 16, "RLE frame needs 256 pixels but 3 frame bytes cannot produce past 255"},
        {Bytes(64, 0), 4097, 4096,
         "RLE frame rectangle 4097x4096 is 16781312 pixels, past the 16777216-pixel frame budget"},
        {{}, std::size_t{1} << 33, std::size_t{1} << 33, "RLE frame dimensions overflow addressable memory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        const auto pixels = formats::shp_decode::decode_rle_frame(c.data, c.width, c.height);
        ASSERT_FALSE(pixels);
        EXPECT_EQ(pixels.error().kind(), store::AssetError::Kind::ParseError);
        EXPECT_EQ(pixels.error().display(), "Parse error in SHP file: " + c.detail);
    }
}

TEST(ShpRle, BudgetEdgeAndLargeFrames) {
    // 4096 x 4096 is inside the budget; the data bound then decides.
    const auto at_budget = formats::shp_decode::decode_rle_frame(Bytes(4, 0), 4096, 4096);
    ASSERT_FALSE(at_budget);
    EXPECT_NE(at_budget.error().detail().find("cannot produce past 510"), std::string::npos);

    // A frame larger than the initial reservation decodes whole.
    const std::size_t w = 3000, h = 2000;
    Bytes pixels(w * h);
    std::mt19937 rng(7);
    for (auto& p : pixels) p = (rng() % 3 == 0) ? 0 : static_cast<std::uint8_t>(rng());
    const auto decoded = formats::shp_decode::decode_rle_frame(testsupport::encode_shp_rle(pixels, w, h), w, h);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, pixels);
}

TEST(ShpRle, RoundTripsRandomFrames) {
    std::mt19937 rng(42);
    const int rounds = testsupport::sanitized() ? 50 : 300;
    for (int round = 0; round < rounds; ++round) {
        const std::size_t w = rng() % 70, h = rng() % 40;
        Bytes pixels(w * h);
        for (auto& p : pixels) p = (rng() % 2) ? 0 : static_cast<std::uint8_t>(rng());
        const auto data = testsupport::encode_shp_rle(pixels, w, h);
        const auto decoded = formats::shp_decode::decode_rle_frame(data, w, h);
        ASSERT_TRUE(decoded) << decoded.error().display();
        ASSERT_EQ(*decoded, pixels);
        // The last scanline ends at the end of the data, so any cut fails.
        if (!data.empty()) {
            EXPECT_FALSE(formats::shp_decode::decode_rle_frame(std::span(data).first(data.size() - 1), w, h));
        }
    }
}

}  // namespace
}  // namespace zarnik::assets::formats
