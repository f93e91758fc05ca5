// The unquantisation tables checked without a decoder: row 0 against the
// format's published factors, the DC column and row 15's start, and every row
// as row 0 scaled by its quantiser's step (which also makes each column rise
// with the quantiser). The oracle tests compare whole movies against ffmpeg;
// util/tools/bink_quant_measure.cpp rebuilds rows 1 to 15 from their method.

#include <gtest/gtest.h>

#include <cstdint>

#include "assets/media/bink_decode.h"

namespace zarnik::assets::media {
namespace {

constexpr std::uint32_t kIntraRow0[64] = {
    65536,  90901,  124989, 173365, 85627,  91511,  192998, 160332, 65536,  61146,  147714, 98203,  48768,
    24862,  67644,  42322,  139144, 121939, 163757, 128663, 83993,  42819,  88625,  38536,  144495, 200421,
    130042, 180374, 118784, 164758, 102983, 129450, 144495, 130042, 121939, 143800, 77586,  122988, 51984,
    72104,  115852, 104264, 85638,  74415,  181800, 163616, 169909, 147250, 151552, 109419, 119074, 88499,
    75369,  36163,  60959,  30189,  84236,  66184,  63285,  61265,  57585,  29357,  42200,  25879};
constexpr std::uint32_t kInterRow0[64] = {
    65536,  96582,  107945, 149724, 90979,  86695,  148460, 133610, 73728,  57928,  113626, 89276,  42118,
    21472,  61494,  32917,  112385, 92505,  110777, 87037,  63719,  32484,  59952,  30563,  112385, 155883,
    105961, 146971, 94208,  130670, 77237,  107131, 123089, 110777, 100915, 94605,  55418,  83017,  31642,
    43889,  78200,  70378,  44296,  39865,  146839, 132151, 138444, 124596, 98304,  77237,  83673,  65742,
    53202,  28252,  45284,  23085,  59852,  47025,  33903,  27525,  33591,  17125,  18960,  10289};

// The quantiser steps as fractions: 1, 4/3, 5/3, 2, 8/3, 7/2, 4, 5, 6, 8, 12, 17, 22, 28, 34, 44.
constexpr std::uint32_t kStepNum[16] = {1, 4, 5, 2, 8, 7, 4, 5, 6, 8, 12, 17, 22, 28, 34, 44};
constexpr std::uint32_t kStepDen[16] = {1, 3, 3, 1, 3, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr std::uint32_t kDc[16] = {65536,  87381,  109227,  131072,  174763,  229376,  262144,  327680,
                                   393216, 524288, 786432, 1114112, 1441792, 1835008, 2228224, 2883584};

TEST(BinkQuantTables, RowZeroIsTheFormatsOwn) {
    for (int k = 0; k < 64; ++k) {
        EXPECT_EQ(bink_intra_quant[0][k], kIntraRow0[k]) << "intra position " << k;
        EXPECT_EQ(bink_inter_quant[0][k], kInterRow0[k]) << "inter position " << k;
    }
}

TEST(BinkQuantTables, DcColumnAndRowFifteenStart) {
    for (int q = 0; q < 16; ++q) {
        EXPECT_EQ(bink_intra_quant[q][0], kDc[q]) << "q " << q;
        EXPECT_EQ(bink_inter_quant[q][0], kDc[q]) << "q " << q;
    }
    const std::uint32_t intra15[4] = {2883584, 3999646, 5499513, 7628044};
    const std::uint32_t inter15[4] = {2883584, 4249624, 4749580, 6587856};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(bink_intra_quant[15][k], intra15[k]) << k;
        EXPECT_EQ(bink_inter_quant[15][k], inter15[k]) << k;
    }
}

TEST(BinkQuantTables, EveryRowIsRowZeroScaledByItsStep) {
    const struct {
        const char* name;
        const std::uint32_t (&table)[16][64];
    } tables[] = {{"intra", bink_intra_quant}, {"inter", bink_inter_quant}};
    for (const auto& t : tables) {
        for (int q = 1; q < 16; ++q) {
            for (int k = 0; k < 64; ++k) {
                SCOPED_TRACE(::testing::Message() << t.name << " q " << q << " position " << k);
                // |row_q * den - row_0 * num| <= 0.005 % of row_0 * num, in exact integers.
                const std::int64_t scaled = std::int64_t{t.table[0][k]} * kStepNum[q];
                const std::int64_t got = std::int64_t{t.table[q][k]} * kStepDen[q];
                const std::int64_t diff = got > scaled ? got - scaled : scaled - got;
                EXPECT_LE(diff * 20000, scaled);
                // Each column rises strictly with the quantiser.
                EXPECT_GT(t.table[q][k], t.table[q - 1][k]);
            }
        }
    }
}

}  // namespace
}  // namespace zarnik::assets::media
