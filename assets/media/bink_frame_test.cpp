#include "assets/media/bink_frame.h"

#include <gtest/gtest.h>

namespace zarnik::assets::media {
namespace {

TEST(BinkFrame, LayoutPadsEveryPlaneToSixteen) {
    struct Case {
        std::uint32_t w, h;
        std::size_t luma_stride, luma_rows, chroma_stride, chroma_rows;
    };
    for (const Case c : {Case{640, 480, 640, 480, 320, 240}, Case{641, 481, 656, 496, 336, 256}, Case{1, 1, 16, 16, 16, 16}}) {
        const auto f = BinkFrame::alloc(c.w, c.h, true);
        EXPECT_EQ(f.luma_stride, c.luma_stride);
        EXPECT_EQ(f.rows(0), c.luma_rows);
        EXPECT_EQ(f.chroma_stride, c.chroma_stride);
        EXPECT_EQ(f.rows(1), c.chroma_rows);
        EXPECT_EQ(f.planes[2].size(), f.planes[1].size());
        EXPECT_TRUE(f.version_k);
    }
}

TEST(BinkFrame, InverseTransformRoundsAndWraps) {
    struct Case {
        std::int32_t dc;
        bool add;
        std::uint8_t before, after;
    };
    for (const Case c : {Case{256, false, 9, 1}, Case{255, false, 9, 1}, Case{128, false, 9, 0}, Case{65536, false, 9, 0},
                         Case{-256, true, 0, 255}, Case{512, true, 254, 0}}) {
        std::int32_t coeffs[64] = {};
        coeffs[0] = c.dc;
        std::uint8_t area[8 * 12];
        std::fill(std::begin(area), std::end(area), c.before);
        if (c.add) bink_idct_add(area, 12, coeffs);
        else bink_idct_put(area, 12, coeffs);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x) EXPECT_EQ(area[y * 12 + x], x < 8 ? c.after : c.before) << c.dc << " " << x << "," << y;
    }
}

TEST(BinkFrame, InverseTransformMatchesTheButterflyByHand) {
    // One AC coefficient in column 1 of row 0: the column pass keeps the DC
    // shortcut for the other columns, the row pass runs the butterfly.
    std::int32_t coeffs[64] = {};
    coeffs[1] = 2048;
    std::int32_t out[64];
    bink_idct(coeffs, out);
    // x1 = 2048 only: a6 = a7 = 2048, b0 = 2048, b1 = M(2048, 3784) = 3784,
    // b2 = -2048 + 3784 = 1736, b3 = M(2048, 2896) - 1736 = 1160, b4 = M(2048, 2217) + 1160 - 3784 = -407.
    const std::int32_t row[8] = {2048, 1736, 1160, 407, -407, -1160, -1736, -2048};
    for (int r = 0; r < 8; ++r)
        for (int k = 0; k < 8; ++k) EXPECT_EQ(out[8 * r + k], (row[k] + 127) >> 8) << r << "," << k;
}

}  // namespace
}  // namespace zarnik::assets::media
