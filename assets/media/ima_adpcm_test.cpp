#include "assets/media/ima_adpcm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <tuple>

#include "assets/media/wav_file.h"
#include "testsupport/asset_writers.h"
#include "testsupport/audio_oracles.h"

namespace zarnik::assets::media {
namespace {

using testsupport::Bytes;
using Samples = std::vector<std::int16_t>;

Bytes random_bytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(rng());
    return out;
}

// A block header per channel: sample, step index, reserved byte.
Bytes block_header(std::initializer_list<std::tuple<std::int16_t, std::uint8_t, std::uint8_t>> channels) {
    Bytes out;
    for (auto [sample, index, reserved] : channels) {
        testsupport::put_u16(out, static_cast<std::uint16_t>(sample));
        out.push_back(index);
        out.push_back(reserved);
    }
    return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A tone with noise, stereo channels apart, for encoding.
Samples tone(std::size_t frames, std::size_t channels, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Samples out;
    for (std::size_t f = 0; f < frames; ++f) {
        for (std::size_t c = 0; c < channels; ++c) {
            const double v = 12000 * std::sin(0.03 * static_cast<double>(f) * static_cast<double>(c + 1)) +
                             static_cast<double>(static_cast<int>(rng() % 2001) - 1000);
            out.push_back(static_cast<std::int16_t>(v));
        }
    }
    return out;
}

TEST(ImaAdpcm, NibbleStepsAndClamps) {
    struct Case {
        ImaChannelState before;
        std::uint8_t nibble;
        std::int16_t sample;
        ImaChannelState after;
    };
    const Case cases[] = {
        {{0, 0}, 0, 0, {0, 0}},       // 7 >> 3 is 0
        {{0, 0}, 7, 11, {8, 11}},     // 0 + 7 + 3 + 1
        {{0, 0}, 15, -11, {8, -11}},  // the sign bit
        {{3, 100}, 8, 99, {2, 99}},   // step 10: 10 >> 3
        {{88, 32767}, 7, 32767, {88, 32767}},
        {{88, -32768}, 15, -32768, {88, -32768}},
        {{88, 0}, 4, 32767, {88, 32767}},  // 4095 + 32767 clamps
    };
    for (const Case& c : cases) {
        ImaChannelState state = c.before;
        EXPECT_EQ(ima_adpcm::decode_nibble(c.nibble, state), c.sample);
        EXPECT_EQ(state, c.after);
    }
    Samples out;
    ImaChannelState state;
    ima_adpcm::decode_nibbles(Bytes{0x70}, state, out);  // low nibble 0 first, then 7
    EXPECT_EQ(out, (Samples{0, 11}));
}

TEST(ImaAdpcm, NibbleStreamMatchesAudioop) {
    const Bytes data = random_bytes(4000, 1);
    for (const auto& [predictor, index] : {std::pair{0, 0}, {-1234, 40}, {32000, 88}}) {
        const auto expected = testsupport::audioop_ima_decode(data, predictor, index);
        if (!expected) GTEST_SKIP() << "python3 audioop is not installed";
        ImaChannelState state{index, predictor};
        Samples out;
        ima_adpcm::decode_nibbles(data, state, out);
        EXPECT_EQ(out, *expected);
    }
}

TEST(ImaBlocks, LayoutAndInterleave) {
    // Mono: header sample, then two samples a byte.
    const Bytes mono_body = random_bytes(4, 2);
    const Samples mono = ima_adpcm::decode_blocks(concat({block_header({{500, 10, 0}}), mono_body}), 1, 8);
    Samples expected{500};
    ImaChannelState state{10, 500};
    ima_adpcm::decode_nibbles(mono_body, state, expected);
    EXPECT_EQ(mono, expected);
    ASSERT_EQ(mono.size(), 9u);

    // Stereo: the header frame, then 8 frames taking channel 0's and 1's samples in turn.
    const Bytes left = random_bytes(4, 3), right = random_bytes(4, 4);
    const Samples stereo =
        ima_adpcm::decode_blocks(concat({block_header({{-7, 5, 0}, {9, 60, 0}}), left, right}), 2, 16);
    ASSERT_EQ(stereo.size(), 18u);
    Samples l, r;
    ImaChannelState ls{5, -7}, rs{60, 9};
    ima_adpcm::decode_nibbles(left, ls, l);
    ima_adpcm::decode_nibbles(right, rs, r);
    EXPECT_EQ(stereo[0], -7);
    EXPECT_EQ(stereo[1], 9);
    for (std::size_t f = 0; f < 8; ++f) {
        EXPECT_EQ(stereo[2 + 2 * f], l[f]);
        EXPECT_EQ(stereo[3 + 2 * f], r[f]);
    }
}

TEST(ImaBlocks, FaultsEndDecodingAndKeepEarlierBlocks) {
    const Bytes good = concat({block_header({{100, 0, 0}}), random_bytes(4, 5)});
    const Samples first = ima_adpcm::decode_blocks(good, 1, 8);
    ASSERT_EQ(first.size(), 9u);
    struct Case {
        const char* name;
        Bytes data;
        std::size_t channels, block_size;
        Samples expected;
    };
    const Case cases[] = {
        {"step index 89 in the second block", concat({good, block_header({{1, 89, 0}}), Bytes(4)}), 1, 8, first},
        {"reserved byte set", concat({good, block_header({{1, 0, 1}}), Bytes(4)}), 1, 8, first},
        {"stereo block of 12 is not whole groups", concat({block_header({{1, 0, 0}, {2, 0, 0}}), Bytes(8)}), 2, 12,
         {}},
        {"mono block of 9 is not whole groups", concat({good, Bytes(10)}), 1, 9, {}},
        {"short first block drops its partial group", concat({block_header({{42, 0, 0}}), Bytes{0x77, 0x77}}), 1,
         512, {42}},
        {"block size 0", good, 1, 0, {}},
        {"block size below the headers", good, 2, 7, {}},
        {"channel count 0 is 1", good, 0, 8, first},
        {"data shorter than the headers", Bytes{1, 2, 3}, 1, 8, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ima_adpcm::decode_blocks(c.data, c.channels, c.block_size), c.expected) << c.name;
    }
}

TEST(ImaBlocks, ShortFinalBlockDecodesWholeGroupsOnly) {
    // Two whole mono blocks, then 4 header bytes and 6 data bytes of a third:
    // only its header and its one whole group of 4 bytes are decoded.
    const Bytes blocks = testsupport::encode_ima_blocks(tone(2 * 9, 1, 6), 1, 8);
    ASSERT_EQ(blocks.size(), 16u);
    const Bytes tail = concat({block_header({{-300, 20, 0}}), random_bytes(6, 7)});
    const Samples whole = ima_adpcm::decode_blocks(blocks, 1, 8);
    const Samples all = ima_adpcm::decode_blocks(concat({blocks, tail}), 1, 8);
    ASSERT_EQ(all.size(), whole.size() + 1 + 8);
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), all.begin()));
    Samples expected{-300};
    ImaChannelState state{20, -300};
    ima_adpcm::decode_nibbles(std::span(tail).subspan(4, 4), state, expected);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), all.begin() + static_cast<std::ptrdiff_t>(whole.size())));

    // Stereo: a final piece shorter than the headers yields nothing more.
    const Bytes stereo = testsupport::encode_ima_blocks(tone(9, 2, 8), 2, 16);
    EXPECT_EQ(ima_adpcm::decode_blocks(concat({stereo, Bytes(7, 0)}), 2, 16), ima_adpcm::decode_blocks(stereo, 2, 16));

    // The decoder stops after the short block.
    ImaBlockDecoder decoder(1, 8);
    const Bytes data = concat({blocks, tail});
    Samples out;
    int calls = 0;
    while (decoder.decode_next(data, out)) ++calls;
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(decoder.decode_next(data, out));
}

TEST(ImaBlocks, WavBlocksMatchFfmpeg) {
    struct Case {
        std::size_t channels, block_size, frames;
    };
    for (const Case c : {Case{1, 512, 1017 * 5}, Case{2, 1024, 1017 * 3}, Case{1, 36, 65 * 40}, Case{2, 72, 65 * 15}}) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, blocks of " << c.block_size);
        const Samples source = tone(c.frames, c.channels, 9);
        const Bytes data = testsupport::encode_ima_blocks(source, c.channels, c.block_size);
        const std::size_t per_block = 1 + (c.block_size - 4 * c.channels) * 2 / c.channels;
        ASSERT_EQ(data.size() % c.block_size, 0u);
        testsupport::WavDef def;
        def.format_tag = WavFile::kFormatImaAdpcm;
        def.channels = static_cast<std::uint16_t>(c.channels);
        def.block_align = static_cast<std::uint16_t>(c.block_size);
        def.bits_per_sample = 4;
        def.samples_per_block = static_cast<std::uint16_t>(per_block);
        def.data = data;
        const Bytes wav = testsupport::write_wav(def);
        const auto expected = testsupport::ffmpeg_decode_wav(wav);
        if (!expected) GTEST_SKIP() << "ffmpeg is not installed";

        const auto parsed = WavFile::parse(wav);
        ASSERT_TRUE(parsed);
        auto cursor = WavPcmCursor::make(*parsed);
        ASSERT_TRUE(cursor);
        Samples out;
        while (cursor->decode_next(parsed->data, out)) {
        }
        EXPECT_EQ(out.size(), data.size() / c.block_size * per_block * c.channels);
        // ffmpeg's WAV decoder rounds each step by multiplication, (2d + 1) * step / 8,
        // where the classic decoder adds shifted steps; the two drift apart by a few
        // units a block, while any fault of block layout or interleave is off by thousands.
        ASSERT_EQ(out.size(), expected->size());
        int worst = 0;
        for (std::size_t i = 0; i < out.size(); ++i) worst = std::max(worst, std::abs(out[i] - (*expected)[i]));
        EXPECT_LE(worst, 128);
        // The classic arithmetic itself, block by block, against audioop.
        const auto exact = testsupport::audioop_ima_blocks(data, c.channels, c.block_size);
        ASSERT_TRUE(exact);
        EXPECT_EQ(out, *exact);
        // The encoder is faithful enough that the decode follows the source.
        double error = 0;
        for (std::size_t i = 0; i < out.size(); ++i) error += std::abs(static_cast<double>(out[i]) - static_cast<double>(source[i]));
        EXPECT_LT(error / static_cast<double>(out.size()), 1500.0);
    }
}

}  // namespace
}  // namespace zarnik::assets::media
