// Whole movies from the test writer decoded by our decoders and by ffmpeg's
// Bink decoders: planes byte for byte, audio within a small tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "assets/media/bink_audio.h"
#include "assets/media/bink_decode.h"
#include "assets/media/bink_file.h"
#include "testsupport/bink_writer.h"
#include "testsupport/ffmpeg_oracle.h"

namespace zarnik::assets::media {
namespace {

namespace bw = testsupport::bink;

struct Planes {
    std::vector<std::uint8_t> bytes;  // yuv420p frames back to back
};

// Our frames in ffmpeg's yuv420p layout.
std::vector<std::uint8_t> our_yuv(const bw::Bytes& movie) {
    auto file = BinkFile::parse(store::SharedBytes::copy_of(movie));
    EXPECT_TRUE(file.has_value()) << file.error().display();
    auto decoder = BinkDecoder::create(file->header());
    EXPECT_TRUE(decoder.has_value());
    std::vector<std::uint8_t> out;
    const std::uint32_t w = file->header().width, h = file->header().height;
    for (std::size_t i = 0; i < file->frames().size(); ++i) {
        auto packet = file->video_packet(i);
        EXPECT_TRUE(packet.has_value());
        auto frame = decoder->decode_frame(*packet);
        EXPECT_TRUE(frame.has_value()) << "frame " << i << ": " << frame.error().display();
        if (!frame) return out;
        const BinkFrame& f = **frame;
        for (std::uint32_t y = 0; y < h; ++y) out.insert(out.end(), &f.planes[0][y * f.luma_stride], &f.planes[0][y * f.luma_stride] + w);
        for (int p : {1, 2})
            for (std::uint32_t y = 0; y < (h + 1) / 2; ++y) {
                const auto* row = &f.planes[static_cast<std::size_t>(p)][y * f.chroma_stride];
                out.insert(out.end(), row, row + (w + 1) / 2);
            }
    }
    return out;
}

void expect_same_video(const bw::Bytes& movie, std::uint32_t w, std::uint32_t h) {
    if (const char* dump = std::getenv("ZARNIK_BINK_DUMP")) {
        FILE* f = std::fopen(dump, "wb");
        std::fwrite(movie.data(), 1, movie.size(), f);
        std::fclose(f);
    }
    auto theirs = testsupport::ffmpeg_decode(movie, ".bik", "-f rawvideo -pix_fmt yuv420p");
    ASSERT_TRUE(theirs.has_value()) << "ffmpeg refused the movie";
    const auto ours = our_yuv(movie);
    ASSERT_EQ(ours.size(), theirs->size());
    const std::size_t frame_size = w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2);
    for (std::size_t i = 0; i < ours.size(); ++i)
        if (ours[i] != (*theirs)[i]) {
            const std::size_t f = i / frame_size, o = i % frame_size;
            const char* plane = o < w * h ? "Y" : o < w * h + ((w + 1) / 2) * ((h + 1) / 2) ? "Cb" : "Cr";
            FAIL() << "first difference in frame " << f << " plane " << plane << " at byte " << o << ": ours "
                   << int(ours[i]) << ", ffmpeg " << int((*theirs)[i]);
        }
}

bw::Bytes random_movie(std::uint32_t w, std::uint32_t h, int frames, bw::RandomFrameOptions options, std::uint32_t seed) {
    bw::Movie movie;
    movie.version_k = options.version_k;
    movie.width = w;
    movie.height = h;
    for (int i = 0; i < frames; ++i) {
        options.intra_only = i == 0;
        bw::Frame f;
        f.video = bw::write_video_packet(w, h, options.version_k, bw::random_frame(w, h, options, seed * 1000 + static_cast<std::uint32_t>(i)));
        movie.frames.push_back(std::move(f));
    }
    return bw::write_movie(movie);
}

class BinkVideoOracle : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::ffmpeg_available()) GTEST_SKIP() << "ffmpeg not installed";
    }
};

TEST_F(BinkVideoOracle, SingleBlockTypesMatch) {
    // One block type at a time over a whole movie, so a fault points at its block.
    for (int type = 0; type < 10; ++type) {
        bw::RandomFrameOptions o;
        o.weights.fill(0);
        o.weights[static_cast<std::size_t>(type)] = 5;
        o.weights[6] = 1;  // fills give motion something to copy
        o.max_q = 15;
        SCOPED_TRACE(::testing::Message() << "block type " << type);
        expect_same_video(random_movie(64, 48, 3, o, 10 + static_cast<std::uint32_t>(type)), 64, 48);
        if (HasFailure()) return;
    }
}

TEST_F(BinkVideoOracle, MixedBlocksVersionsAndTreesMatch) {
    struct Case {
        std::uint32_t w, h;
        bool version_k;
        std::uint32_t tree_seed;
    };
    for (const Case c : {Case{64, 48, false, 0}, Case{64, 48, false, 3}, Case{128, 96, true, 5}, Case{48, 32, true, 0},
                         Case{160, 112, false, 9}}) {
        bw::RandomFrameOptions o;
        o.version_k = c.version_k;
        o.tree_seed = c.tree_seed;
        o.max_q = 15;
        o.max_level = 12;
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << (c.version_k ? " BIKk" : " BIKi") << " trees " << c.tree_seed);
        expect_same_video(random_movie(c.w, c.h, 4, o, c.tree_seed + c.w), c.w, c.h);
        if (HasFailure()) return;
    }
}

TEST_F(BinkVideoOracle, EveryUnquantisationFactorMatches) {
    // Intra and inter blocks probing every (quantiser, position) with large
    // coefficients, beside a random DC and a second coefficient so the
    // rounding of the transform moves from block to block.
    const std::uint32_t w = 640, h = 480;
    std::mt19937 rng(6125);
    const auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const auto flat = [&](std::uint8_t value) {
        bw::VideoFrameDesc f;
        for (int p = 0; p < 3; ++p) {
            const auto [cols, rows] = bw::block_grid(w, h, p);
            f.planes[p].blocks.assign(cols * rows, bw::BlockDesc{});
            for (auto& d : f.planes[p].blocks) d.type = bw::Block::Fill, d.fill = value;
        }
        return f;
    };
    bw::Movie movie;
    movie.width = w;
    movie.height = h;
    for (const bool inter : {false, true}) {
        if (inter) movie.frames.push_back({{}, bw::write_video_packet(w, h, false, flat(128)), false});
        auto frame = flat(128);
        std::size_t b = 0;
        for (int round = 0; round < 3; ++round)
            for (std::uint32_t q = 0; q < 16; ++q)
                for (std::size_t j = 1; j < 64; ++j) {
                    if (b == frame.planes[0].blocks.size()) {
                        movie.frames.push_back({{}, bw::write_video_packet(w, h, false, frame), false});
                        frame = flat(128);
                        b = 0;
                    }
                    bw::BlockDesc& d = frame.planes[0].blocks[b++];
                    d.type = inter ? bw::Block::Inter : bw::Block::Intra;
                    d.q = q;
                    d.dc = inter ? uni(-1023, 1023) : uni(0, 2047);
                    d.coeffs[j] = uni(1000, 32767) * (uni(0, 1) ? 1 : -1);
                    if (j != 1) d.coeffs[1] = uni(-32767, 32767);
                }
        movie.frames.push_back({{}, bw::write_video_packet(w, h, false, frame), false});
    }
    expect_same_video(bw::write_movie(movie), w, h);
}

}  // namespace
}  // namespace zarnik::assets::media

namespace zarnik::assets::media {
namespace {

class BinkAudioOracle : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::ffmpeg_available()) GTEST_SKIP() << "ffmpeg not installed";
    }
};

// A movie of `frames` frames with one audio track of random blocks.
bw::Bytes audio_movie(std::uint16_t rate, std::uint16_t flags, int frames, std::uint32_t seed, std::vector<bw::Bytes>* packets) {
    auto decoder = BinkAudioDecoder::create(rate, flags).value();
    bw::AudioLayout layout{decoder.frame_length(), decoder.overlap_length(), decoder.band_count(), decoder.decoded_channels(), decoder.dct()};
    std::mt19937 rng(seed);
    const auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    bw::Movie movie;
    movie.width = movie.height = 16;
    movie.tracks.push_back({rate, flags});
    for (int f = 0; f < frames; ++f) {
        std::vector<bw::AudioBlock> blocks(static_cast<std::size_t>(uni(1, 3)));
        for (auto& block : blocks)
            for (std::size_t ch = 0; ch < layout.decoded_channels; ++ch) {
                bw::AudioChannelBlock c;
                c.c0 = static_cast<float>(uni(-64, 64)) / 4.0f;
                c.c1 = static_cast<float>(uni(-64, 64)) / 4.0f;
                for (std::size_t b = 0; b < layout.bands; ++b) c.band_q.push_back(static_cast<std::uint8_t>(uni(10, 48)));
                c.coeffs.assign(layout.frame_length, 0);
                const std::size_t used = static_cast<std::size_t>(uni(8, static_cast<int>(layout.frame_length)));
                for (std::size_t i = 2; i < used; ++i)
                    if (uni(0, 3) == 0) c.coeffs[i] = uni(-20, 20);
                block.channels.push_back(std::move(c));
            }
        bw::Frame frame;
        frame.audio.push_back(bw::write_audio_packet(layout, blocks));
        packets->push_back(frame.audio.back());
        frame.video = bw::write_video_packet(16, 16, false, bw::random_frame(16, 16, {}, static_cast<std::uint32_t>(f)));
        movie.frames.push_back(std::move(frame));
    }
    return bw::write_movie(movie);
}

TEST_F(BinkAudioOracle, DctAndRealFftTracksMatch) {
    struct Case {
        std::uint16_t rate, flags;
    };
    for (const Case c : {Case{22050, 0x1000}, Case{44100, 0x3000}, Case{11025, 0x1000}, Case{22050, 0x0000},
                         Case{22050, 0x2000}, Case{44100, 0x2000}, Case{48000, 0x3000}}) {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz flags " << std::hex << c.flags);
        std::vector<bw::Bytes> packets;
        const auto movie = audio_movie(c.rate, c.flags, 4, c.rate + c.flags, &packets);
        auto theirs = testsupport::ffmpeg_decode(movie, ".bik", "-map 0:a:0 -f f32le");
        ASSERT_TRUE(theirs.has_value());
        std::vector<float> expected(theirs->size() / 4);
        std::memcpy(expected.data(), theirs->data(), expected.size() * 4);

        auto decoder = BinkAudioDecoder::create(c.rate, c.flags).value();
        std::vector<float> ours;
        for (const auto& p : packets) {
            auto samples = decoder.decode_packet(p);
            ASSERT_TRUE(samples) << samples.error().display();
            ours.insert(ours.end(), samples->begin(), samples->end());
        }
        ASSERT_EQ(ours.size(), expected.size());
        double worst = 0;
        for (std::size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(double(ours[i]) - expected[i]));
        double peak = 0;
        for (float v : expected) peak = std::max(peak, double(std::abs(v)));
        EXPECT_GT(peak, 0.05);  // the comparison means something
        EXPECT_LT(worst, 2e-4) << "peak " << peak << " first " << ours[0] << " vs " << expected[0] << ", " << ours[1] << " vs " << expected[1];
    }
}

}  // namespace
}  // namespace zarnik::assets::media
