#include "assets/media/av1_decode.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "assets/media/webm_file.h"
#include "testsupport/media_fixtures.h"

namespace zarnik::assets::media {
namespace {

std::string message(const store::AssetError& error) { return error.display(); }

TEST(Av1Decoder, PictureSizeLimitsAndTheBlackStartFrame) {
    const std::pair<std::uint32_t, std::uint32_t> bad[] = {{0, 1}, {1, 0}, {7681, 1}, {1, 4801}};
    for (auto [w, h] : bad) {
        auto decoder = Av1Decoder::create(w, h);
        ASSERT_FALSE(decoder.has_value());
        EXPECT_EQ(message(decoder.error()), fmt::format("WebM movie error: unusable picture size {}x{}", w, h));
    }
    EXPECT_TRUE(Av1Decoder::create(7680, 4800).has_value());

    auto decoder = Av1Decoder::create(853, 3);
    ASSERT_TRUE(decoder.has_value());
    const BinkFrame& frame = decoder->frame();
    EXPECT_EQ(frame.luma_stride, 853u);
    EXPECT_EQ(frame.chroma_stride, 427u);
    EXPECT_EQ(frame.planes[0], std::vector<std::uint8_t>(853 * 3, 16));
    EXPECT_EQ(frame.planes[1], std::vector<std::uint8_t>(427 * 2, 128));
    EXPECT_EQ(frame.planes[2], std::vector<std::uint8_t>(427 * 2, 128));
    EXPECT_FALSE(frame.version_k);

    auto empty = decoder->decode_frame({});
    ASSERT_FALSE(empty.has_value());
    EXPECT_EQ(message(empty.error()), "WebM movie error: empty AV1 packet");
    // A temporal delimiter alone holds no picture.
    const std::uint8_t delimiter[] = {0x12, 0x00};
    auto none = decoder->decode_frame(delimiter);
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(message(none.error()), "WebM movie error: AV1 packet produced no picture");
    EXPECT_EQ(decoder->frame().planes[0], std::vector<std::uint8_t>(853 * 3, 16));
}

std::vector<std::uint8_t> planes_of(const BinkFrame& frame) {
    std::vector<std::uint8_t> out;
    for (const auto& plane : frame.planes) out.insert(out.end(), plane.begin(), plane.end());
    return out;
}

// Every frame of an odd-sized ffmpeg movie equals libaom's own decode of it.
TEST(Av1Decoder, FramesEqualAnIndependentDecoder) {
    auto file = testsupport::ffmpeg_av1_webm(33, 17, 10, 0);
    if (!file) GTEST_SKIP() << "ffmpeg with libaom-av1 is not installed";
    ASSERT_FALSE(file->empty());
    auto movie = WebmMovie::parse(store::SharedBytes::copy_of(*file));
    ASSERT_TRUE(movie.has_value()) << message(movie.error());
    ASSERT_EQ(movie->frame_count(), 10u);
    auto oracle = testsupport::ffmpeg_decode_video(*file, "libaom-av1");
    ASSERT_TRUE(oracle.has_value());
    const std::size_t frame_bytes = 33 * 17 + 2 * 17 * 9;
    ASSERT_EQ(oracle->size(), frame_bytes * 10);

    auto decoder = Av1Decoder::create(movie->width(), movie->height());
    ASSERT_TRUE(decoder.has_value());
    std::vector<std::uint8_t> first;
    for (std::size_t i = 0; i < movie->frame_count(); ++i) {
        auto frame = decoder->decode_frame(*movie->video_packet(i));
        ASSERT_TRUE(frame.has_value()) << i << ": " << message(frame.error());
        EXPECT_FALSE((*frame)->version_k);
        const auto ours = planes_of(**frame);
        ASSERT_EQ(ours.size(), frame_bytes);
        EXPECT_TRUE(std::equal(ours.begin(), ours.end(), oracle->begin() + static_cast<std::ptrdiff_t>(i * frame_bytes)))
            << "frame " << i;
        if (i == 0) first = ours;
    }
    // Looping: after a flush, frame 0 decodes again to the same picture.
    decoder->flush();
    auto again = decoder->decode_frame(*movie->video_packet(0));
    ASSERT_TRUE(again.has_value()) << message(again.error());
    EXPECT_EQ(planes_of(**again), first);

    // A decoder made for another size refuses the pictures.
    auto other = Av1Decoder::create(40, 20);
    ASSERT_TRUE(other.has_value());
    auto differs = other->decode_frame(*movie->video_packet(0));
    ASSERT_FALSE(differs.has_value());
    EXPECT_EQ(message(differs.error()), "WebM movie error: AV1 picture 33x17 differs from the track's 40x20");
}

TEST(Av1Decoder, RefusesOtherDepthsAndLayoutsAndFollowsTheColourRange) {
    struct Case {
        const char* extra;
        std::optional<std::string> error;
        bool full_range;
    };
    const Case cases[] = {
        {"-pix_fmt yuv420p10le", "WebM movie error: only 8-bit 4:2:0 AV1 is played", false},
        {"-pix_fmt yuv444p", "WebM movie error: only 8-bit 4:2:0 AV1 is played", false},
        {"-color_range pc", std::nullopt, true},
    };
    for (const auto& c : cases) {
        auto file = testsupport::ffmpeg_av1_webm(16, 8, 2, 0, c.extra);
        if (!file) GTEST_SKIP() << "ffmpeg with libaom-av1 is not installed";
        ASSERT_FALSE(file->empty()) << c.extra;
        auto movie = WebmMovie::parse(store::SharedBytes::copy_of(*file));
        ASSERT_TRUE(movie.has_value()) << c.extra << ": " << message(movie.error());
        auto decoder = Av1Decoder::create(movie->width(), movie->height());
        ASSERT_TRUE(decoder.has_value());
        auto frame = decoder->decode_frame(*movie->video_packet(0));
        if (c.error) {
            ASSERT_FALSE(frame.has_value()) << c.extra;
            EXPECT_EQ(message(frame.error()), *c.error);
        } else {
            ASSERT_TRUE(frame.has_value()) << c.extra << ": " << message(frame.error());
            EXPECT_EQ((*frame)->version_k, c.full_range) << c.extra;
        }
    }
}

}  // namespace
}  // namespace zarnik::assets::media
