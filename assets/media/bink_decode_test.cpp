#include "assets/media/bink_decode.h"

#include <gtest/gtest.h>

#include "testsupport/bink_writer.h"

namespace zarnik::assets::media {
namespace {

namespace bw = testsupport::bink;

BinkHeader header(std::uint32_t w, std::uint32_t h, bool k = false, std::uint32_t flags = 0) {
    BinkHeader hd;
    hd.width = w;
    hd.height = h;
    hd.version = k ? BinkVersion::K : BinkVersion::I;
    hd.video_flags = flags;
    hd.frame_count = 1;
    return hd;
}

bw::VideoFrameDesc filled(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 3> values) {
    bw::VideoFrameDesc f;
    for (int p = 0; p < 3; ++p) {
        const auto [cols, rows] = bw::block_grid(w, h, p);
        f.planes[p].blocks.assign(cols * rows, bw::BlockDesc{});
        for (auto& d : f.planes[p].blocks) d.type = bw::Block::Fill, d.fill = values[p];
    }
    return f;
}

std::uint8_t at(const BinkFrame& f, int p, std::size_t x, std::size_t y) { return f.planes[p][y * f.stride(p) + x]; }

std::string error_of(BinkDecoder& d, const bw::Bytes& packet) {
    auto r = d.decode_frame(packet);
    return r ? std::string("ok") : r.error().display();
}

TEST(BinkDecoder, RefusesGrayscaleAndAlpha) {
    EXPECT_EQ(BinkDecoder::create(header(16, 16, false, 0x20000)).error().display(), "Bink error: grayscale Bink not supported");
    auto alpha = BinkDecoder::create(header(16, 16, false, 0x100000)).value();
    EXPECT_EQ(error_of(alpha, bw::Bytes(64, 0)), "Bink error: alpha Bink not supported");
}

TEST(BinkDecoder, ShortPacketsFail) {
    auto i = BinkDecoder::create(header(16, 16)).value();
    EXPECT_EQ(error_of(i, bw::Bytes(3, 0)), "Bink error: video packet too short");
    EXPECT_EQ(error_of(i, bw::Bytes(4, 0)), "Bink error: tree descriptor EOF");
    auto k = BinkDecoder::create(header(16, 16, true)).value();
    EXPECT_EQ(error_of(k, bw::Bytes(4, 0)), "Bink error: bitstream exhausted");
    EXPECT_EQ(k.frame_count, 0u);
    EXPECT_FALSE(k.decoded);
}

TEST(BinkDecoder, VersionKFlatPlanes) {
    auto d = BinkDecoder::create(header(20, 12, true)).value();
    bw::VideoFrameDesc f;
    f.planes[0].flat = 11;
    f.planes[1].flat = 22;
    f.planes[2].flat = 33;
    const auto packet = bw::write_video_packet(20, 12, true, f);
    ASSERT_EQ(packet.size(), 16u);
    const BinkFrame& frame = *d.decode_frame(packet).value();
    EXPECT_EQ(at(frame, 0, 19, 11), 11);
    EXPECT_EQ(at(frame, 0, 20, 11), 0);  // padding untouched
    EXPECT_EQ(at(frame, 1, 9, 5), 22);
    EXPECT_EQ(at(frame, 2, 0, 0), 33);
    EXPECT_EQ(at(frame, 2, 10, 0), 0);
    EXPECT_EQ(d.frame_count, 1u);
    EXPECT_TRUE(d.decoded);
}

TEST(BinkDecoder, EarlyEndAndFailuresKeepTheReference) {
    auto d = BinkDecoder::create(header(16, 16)).value();
    ASSERT_TRUE(d.decode_frame(bw::write_video_packet(16, 16, false, filled(16, 16, {1, 2, 3}))));
    ASSERT_TRUE(d.decode_frame(bw::write_video_packet(16, 16, false, filled(16, 16, {4, 5, 6}))));
    // Only luma: both chroma planes keep the frame before the previous one.
    auto luma_only = filled(16, 16, {7, 8, 9});
    luma_only.planes_written = 1;
    const BinkFrame& f = *d.decode_frame(bw::write_video_packet(16, 16, false, luma_only)).value();
    EXPECT_EQ(at(f, 0, 3, 3), 7);
    EXPECT_EQ(at(f, 1, 3, 3), 2);
    EXPECT_EQ(at(f, 2, 3, 3), 3);
    // A frame failing in its last plane: the next frame's skip blocks still copy frame 3.
    auto bad = bw::write_video_packet(16, 16, false, filled(16, 16, {10, 11, 12}));
    bad.resize(bad.size() - 4);
    EXPECT_NE(error_of(d, bad), "ok");
    EXPECT_EQ(at(d.current_frame(), 0, 0, 0), 7);
    bw::VideoFrameDesc skip;
    for (int p = 0; p < 3; ++p) skip.planes[p].blocks.assign(p == 0 ? 4 : 1, bw::BlockDesc{});
    const BinkFrame& s = *d.decode_frame(bw::write_video_packet(16, 16, false, skip)).value();
    EXPECT_EQ(at(s, 0, 15, 15), 7);
    EXPECT_EQ(at(s, 1, 7, 7), 2);
    EXPECT_EQ(d.frame_count, 4u);
}

TEST(BinkDecoder, TreeDescriptors) {
    struct Case {
        std::vector<std::pair<std::uint32_t, unsigned>> fields;
        std::array<std::uint8_t, 16> symbols;
        std::uint32_t table;
    };
    const Case cases[] = {
        {{{0, 4}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 0},
        // Listed: n = 1, 5 twice: 15 is not placed.
        {{{3, 4}, {1, 1}, {1, 3}, {5, 4}, {5, 4}}, {5, 5, 0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 3},
        // Merge shuffle d = 0 with eight 1 bits swaps every pair.
        {{{7, 4}, {0, 1}, {0, 2}, {0xFF, 8}}, {1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14}, 7},
    };
    for (const Case& c : cases) {
        bw::BitWriter w;
        for (auto [v, n] : c.fields) w.put(v, n);
        const auto bytes = w.bytes();
        BitReader r(bytes, 0, w.bit_count());
        auto tree = HuffmanTree::read(r).value();
        EXPECT_EQ(tree.symbols, c.symbols);
        EXPECT_EQ(tree.table, c.table);
        EXPECT_EQ(r.position(), w.bit_count());
    }
    const std::uint8_t three_bits[] = {0x07};
    BitReader r(three_bits, 0, 3);
    EXPECT_EQ(HuffmanTree::read(r).error().display(), "Bink error: tree descriptor EOF");
}

TEST(BinkDecoder, BlockErrors) {
    const auto one_block = [](bw::BlockDesc luma) {
        auto f = filled(8, 8, {0, 0, 0});
        f.planes[0].blocks[0] = luma;
        return bw::write_video_packet(8, 8, false, f);
    };
    auto d = BinkDecoder::create(header(8, 8)).value();
    bw::BlockDesc motion;
    motion.type = bw::Block::Motion;
    motion.dx = -1;
    EXPECT_EQ(error_of(d, one_block(motion)), "Bink error: motion copy out of bounds @-1, 0");
    motion.dx = 0;
    motion.dy = 1;
    EXPECT_EQ(error_of(d, one_block(motion)), "Bink error: motion copy out of bounds @0, 1");
    motion.dy = 0;
    EXPECT_EQ(error_of(d, one_block(motion)), "ok");
    // A raw block whose colours would run past the storage (a 1x1-block movie has 576 bytes).
    bw::BlockDesc raw;
    raw.type = bw::Block::Raw;
    EXPECT_EQ(error_of(d, one_block(raw)), "ok");
}

TEST(BinkDecoder, CoefficientCoding) {
    // n = 1, the entry (4, 0) fires, positions 4..7 read 1, -1, 1, 1, then q.
    bw::BitWriter w;
    w.put(1, 4);
    w.put(1, 1);
    for (auto [group, value] : {std::pair{0, 0}, {0, 1}, {0, 0}, {0, 0}}) w.put(group, 1), w.put(value, 1);
    w.put(0, 1);  // (8, 1) examined again: nothing more
    w.put(0, 1);  // (24, 0)
    w.put(0, 1);  // (44, 0)
    w.put(0, 3);  // (1, 3), (2, 3), (3, 3)
    w.put(9, 4);
    const auto bytes = w.bytes();
    BitReader r(bytes, 0, w.bit_count());
    std::int32_t block[64] = {};
    std::uint8_t positions[64];
    int count = 0;
    EXPECT_EQ(BinkDecoder::read_dct_coeffs(r, block, positions, count).value(), 9u);
    EXPECT_EQ(r.position(), w.bit_count());
    EXPECT_EQ(count, 4);
    EXPECT_EQ(block[2], 1);
    EXPECT_EQ(block[3], -1);
    EXPECT_EQ(block[10], 1);
    EXPECT_EQ(block[11], 1);

    // The writer's coding of arbitrary blocks reads back exactly.
    std::array<std::int32_t, 64> coeffs{};
    coeffs[1] = -300;
    coeffs[5] = 1;
    coeffs[37] = 77;
    coeffs[63] = -4095;
    const auto coded = bw::encode_coefficients(coeffs, 15);
    const auto cb = coded.bytes();
    BitReader cr(cb, 0, coded.bit_count());
    std::int32_t back[64] = {};
    count = 0;
    EXPECT_EQ(BinkDecoder::read_dct_coeffs(cr, back, positions, count).value(), 15u);
    for (int j = 1; j < 64; ++j) EXPECT_EQ(back[bink_scan[static_cast<std::size_t>(j)]], coeffs[static_cast<std::size_t>(j)]) << j;

    // Unquantisation wraps at 32 bits: 2047 * 2883584 keeps its low 32 bits.
    std::int32_t dc[64] = {2047};
    BinkDecoder::unquantise(dc, positions, 0, bink_intra_quant, 15);
    EXPECT_EQ(dc[0], 785024);
}

TEST(BinkDecoder, ResidueCoding) {
    std::array<std::int16_t, 64> residue{};
    residue[0] = 5;
    residue[9] = -3;
    residue[63] = 100;
    const auto coded = bw::encode_residue(residue);
    const auto bytes = coded.bytes();
    BitReader r(bytes, 0, coded.bit_count());
    const int masks = static_cast<int>(r.read_bits(7).value());
    std::int16_t back[64] = {};
    ASSERT_TRUE(BinkDecoder::read_residue(r, back, masks));
    EXPECT_EQ(r.position(), coded.bit_count());
    for (int i = 0; i < 64; ++i) EXPECT_EQ(back[i], residue[static_cast<std::size_t>(i)]) << i;

    // Mask count 0 ends after the first value written.
    std::array<std::int16_t, 64> two{};
    two[0] = 1;
    two[1] = 1;
    const auto c2 = bw::encode_residue(two);
    const auto b2 = c2.bytes();
    BitReader r2(b2, 7, c2.bit_count());
    std::int16_t first[64] = {};
    ASSERT_TRUE(BinkDecoder::read_residue(r2, first, 0));
    EXPECT_EQ(first[0] + first[1], 1);
}

}  // namespace
}  // namespace zarnik::assets::media
