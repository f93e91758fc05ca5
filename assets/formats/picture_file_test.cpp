#include "assets/formats/picture_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "testsupport/apng_writer.h"
#include "testsupport/picture_oracles.h"

namespace zarnik::assets::formats {
namespace {

using testsupport::ApngFrame;
using testsupport::ApngOptions;
using testsupport::PngBytes;
using testsupport::PngImage;
using Bytes = std::vector<std::uint8_t>;

// Pixels with alpha 0 or 255 only, so every compositor agrees exactly.
Bytes hard_alpha_pixels(std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(std::size_t{w} * h * 4);
    for (std::size_t i = 0; i < out.size(); i += 4) {
        out[i] = static_cast<std::uint8_t>(rng());
        out[i + 1] = static_cast<std::uint8_t>(rng());
        out[i + 2] = static_cast<std::uint8_t>(rng());
        out[i + 3] = rng() % 3 == 0 ? 0 : 255;
        if (out[i + 3] == 0) out[i] = out[i + 1] = out[i + 2] = 0;
    }
    return out;
}

std::vector<Bytes> stream_all(std::span<const std::uint8_t> file, std::vector<std::optional<std::uint32_t>>* delays = nullptr) {
    auto stream = FrameStream::open(file);
    EXPECT_TRUE(stream.has_value()) << (stream ? "" : stream.error().display());
    std::vector<Bytes> frames;
    if (!stream) return frames;
    for (;;) {
        auto frame = stream->next_frame();
        EXPECT_TRUE(frame.has_value()) << (frame ? "" : frame.error().display());
        if (!frame || !*frame) break;
        frames.emplace_back((*frame)->begin(), (*frame)->end());
        if (delays) delays->push_back(stream->delay_ms());
    }
    return frames;
}

TEST(PictureError, DisplayTexts) {
    EXPECT_EQ(PictureError::png("bad").display(), "not a readable PNG: bad");
    EXPECT_EQ(PictureError::png("bad").source(), "bad");
    EXPECT_EQ(PictureError::webp("Invalid chunk size").display(), "not a readable WebP: Invalid chunk size");
    EXPECT_EQ(PictureError::no_frames().display(), "an APNG with no frames");
    EXPECT_EQ(PictureError::no_frames().source(), std::nullopt);
    EXPECT_EQ(PictureError::too_large(805306368).display(),
              "805306368 decoded bytes exceeds the picture storage limit of 536870912");
    EXPECT_EQ(PictureError::canvas_too_large().display(), "a canvas too large to decode on this platform");
    EXPECT_EQ(PictureError::frame_outside().display(), "a frame region outside the canvas");
    EXPECT_EQ(PictureError::frame_size().display(), "a WebP animation frame that is not its ANMF size");
    EXPECT_EQ(PictureError::webp_decode().display(), "not a readable WebP: libwebp could not decode it");
}

TEST(PictureBlend, OverRule) {
    const std::uint8_t src[4] = {255, 0, 0, 128};
    std::uint8_t dst[4] = {0, 0, 255, 255};
    blend_over(src, dst);
    EXPECT_EQ((std::array{dst[0], dst[1], dst[2], dst[3]}), (std::array<std::uint8_t, 4>{128, 0, 127, 255}));
    // Onto transparent black the frame pixel stays as it is.
    std::uint8_t clear[4] = {0, 0, 0, 0};
    const std::uint8_t half[4] = {10, 20, 30, 77};
    blend_over(half, clear);
    EXPECT_EQ((std::array{clear[0], clear[1], clear[2], clear[3]}), (std::array<std::uint8_t, 4>{10, 20, 30, 77}));
}

// Plain PNGs of every colour type decode to the RGBA Pillow gives.
TEST(PicturePng, ColourTypesMatchPillow) {
    std::mt19937 rng(7);
    auto random_bytes = [&](std::size_t n) {
        Bytes b(n);
        for (auto& v : b) v = static_cast<std::uint8_t>(rng());
        return b;
    };
    Bytes palette = random_bytes(16 * 3);
    Bytes palette_indexes(5 * 3);
    for (auto& v : palette_indexes) v = static_cast<std::uint8_t>(rng() % 16);
    struct Case {
        const char* name;
        PngImage image;
    };
    const std::vector<Case> cases = {
        {"rgba8", {5, 3, 8, 6, random_bytes(5 * 3 * 4), {}, {}}},
        {"rgb8", {5, 3, 8, 2, random_bytes(5 * 3 * 3), {}, {}}},
        {"grey8", {5, 3, 8, 0, random_bytes(5 * 3), {}, {}}},
        {"grey-alpha8", {5, 3, 8, 4, random_bytes(5 * 3 * 2), {}, {}}},
        {"grey4", {5, 3, 4, 0, random_bytes(3 * 3), {}, {}}},
        {"grey1", {9, 2, 1, 0, random_bytes(2 * 2), {}, {}}},
        {"palette8-trns", {5, 3, 8, 3, palette_indexes, palette, {0, 128, 255, 7}}},
        {"rgb16", {4, 2, 16, 2, random_bytes(4 * 2 * 6), {}, {}}},
        {"rgba16", {4, 2, 16, 6, random_bytes(4 * 2 * 8), {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PngBytes file = testsupport::write_png(c.image);
        auto header = PictureHeader::read(file);
        ASSERT_TRUE(header.has_value()) << header.error().display();
        EXPECT_EQ(header->width, c.image.width);
        EXPECT_EQ(header->frames, 1u);
        std::vector<std::optional<std::uint32_t>> delays;
        const auto frames = stream_all(file, &delays);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(delays[0], std::nullopt);
        auto oracle = testsupport::pillow_frames(file);
        if (!oracle) GTEST_SKIP() << "Pillow is not installed";
        ASSERT_EQ(oracle->frames.size(), 1u);
        EXPECT_EQ(frames[0], oracle->frames[0]);
    }
}

TEST(PicturePng, SixteenBitGreyKeepsTheHighByte) {
    // Pillow clips 16-bit grey rather than scaling, so the expectation is by hand.
    const PngImage image{2, 1, 16, 0, {0x12, 0x34, 0xFE, 0x01}, {}, {}};
    const auto frames = stream_all(testsupport::write_png(image));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], (Bytes{0x12, 0x12, 0x12, 255, 0xFE, 0xFE, 0xFE, 255}));
}

// Animations with every dispose and blend operation, partial regions and a
// hidden default image, frame by frame against Pillow.
TEST(PictureApng, CompositionMatchesPillow) {
    const std::uint32_t w = 12, h = 9;
    auto frame = [&](std::uint32_t x, std::uint32_t y, std::uint32_t fw, std::uint32_t fh, std::uint8_t dispose,
                     std::uint8_t blend, std::uint32_t seed) {
        ApngFrame f;
        f.x = x, f.y = y, f.width = fw, f.height = fh, f.dispose = dispose, f.blend = blend;
        f.delay_num = 1, f.delay_den = 10;
        f.rgba = hard_alpha_pixels(fw, fh, seed);
        return f;
    };
    struct Case {
        const char* name;
        std::vector<ApngFrame> frames;
        ApngOptions options;
    };
    const std::vector<Case> cases = {
        {"none-source-over",
         {frame(0, 0, w, h, 0, 0, 1), frame(2, 1, 5, 4, 0, 1, 2), frame(7, 5, 5, 4, 0, 0, 3)},
         {}},
        {"background",
         {frame(0, 0, w, h, 1, 0, 4), frame(1, 1, 6, 6, 1, 1, 5), frame(3, 2, 8, 7, 0, 1, 6)},
         {}},
        {"previous",
         {frame(0, 0, w, h, 0, 0, 7), frame(1, 1, 6, 6, 2, 1, 8), frame(4, 3, 8, 6, 2, 0, 9),
          frame(0, 0, 3, 3, 0, 1, 10)},
         {}},
        {"hidden-default",
         {frame(0, 0, w, h, 0, 0, 11), frame(5, 5, 7, 4, 1, 1, 12)},
         {.hidden_default = hard_alpha_pixels(w, h, 99), .actl_frames = std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PngBytes file = testsupport::write_apng(w, h, c.frames, c.options);
        auto header = PictureHeader::read(file);
        ASSERT_TRUE(header.has_value()) << header.error().display();
        EXPECT_EQ(header->frames, c.frames.size());
        const auto frames = stream_all(file);
        ASSERT_EQ(frames.size(), c.frames.size());
        auto all = PictureFrames::decode(file);
        ASSERT_TRUE(all.has_value()) << all.error().display();
        EXPECT_EQ(all->frames, frames);
        auto oracle = testsupport::pillow_frames(file);
        if (!oracle) GTEST_SKIP() << "Pillow is not installed";
        // Pillow shows a hidden default image as an extra first frame.
        const std::size_t skip = oracle->frames.size() - frames.size();
        ASSERT_LE(skip, 1u);
        for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i], oracle->frames[i + skip]) << "frame " << i;
    }
}

TEST(PictureApng, DelaysAndFirstPreviousDisposal) {
    const std::uint32_t w = 4, h = 4;
    std::vector<ApngFrame> frames(4);
    const std::pair<std::uint16_t, std::uint16_t> delays[] = {{1, 0}, {3, 50}, {1, 3}, {0, 1}};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        frames[i].width = w, frames[i].height = h;
        frames[i].rgba.assign(w * h * 4, 255);
        frames[i].delay_num = delays[i].first, frames[i].delay_den = delays[i].second;
    }
    // The first frame asks for "previous" and becomes background; the second
    // draws one pixel over.
    frames[0].dispose = 2;
    frames[1].x = 1, frames[1].y = 1, frames[1].width = 1, frames[1].height = 1, frames[1].blend = 1;
    frames[1].rgba = {9, 8, 7, 255};
    std::vector<std::optional<std::uint32_t>> got;
    const auto out = stream_all(testsupport::write_apng(w, h, frames), &got);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(got, (std::vector<std::optional<std::uint32_t>>{10, 60, 333, 0}));
    Bytes expected(w * h * 4, 0);
    std::copy_n(frames[1].rgba.begin(), 4, expected.begin() + (1 * w + 1) * 4);
    EXPECT_EQ(out[1], expected);
}

TEST(PictureApng, FrameOutsideEndsTheStream) {
    std::vector<ApngFrame> frames(2);
    frames[0].width = 4, frames[0].height = 4, frames[0].rgba.assign(64, 200);
    frames[1].x = 1, frames[1].width = 4, frames[1].height = 2, frames[1].rgba.assign(32, 1);
    const auto file = testsupport::write_apng(4, 4, frames);
    auto stream = FrameStream::open(file);
    ASSERT_TRUE(stream.has_value());
    ASSERT_TRUE(stream->next_frame().value().has_value());
    auto bad = stream->next_frame();
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().display(), "a frame region outside the canvas");
    auto after = stream->next_frame();
    ASSERT_TRUE(after.has_value());
    EXPECT_FALSE(after->has_value());
    EXPECT_EQ(PictureFrames::decode(file).error().kind(), PictureError::Kind::FrameOutside);
}

// A good two-frame 4x4 APNG whose second fcTL is rewritten with the given
// region (and its CRC recomputed), the frame data left as it was.
Bytes with_second_fctl(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h) {
    std::vector<ApngFrame> frames(2);
    frames[0].width = 4, frames[0].height = 4, frames[0].rgba.assign(64, 9);
    frames[1].width = 1, frames[1].height = 1, frames[1].rgba.assign(4, 1);
    Bytes file = testsupport::write_apng(4, 4, frames);
    std::size_t at = 8;
    int seen = 0;
    for (;;) {
        const std::uint32_t len = (std::uint32_t{file[at]} << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
        if (std::memcmp(file.data() + at + 4, "fcTL", 4) == 0 && ++seen == 2) break;
        at += 12 + len;
    }
    auto put = [&](std::size_t off, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) file[off + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    put(at + 12, w);
    put(at + 16, h);
    put(at + 20, x);
    put(at + 24, y);
    const Bytes data(file.begin() + static_cast<std::ptrdiff_t>(at + 8), file.begin() + static_cast<std::ptrdiff_t>(at + 34));
    const Bytes rebuilt = testsupport::png_chunk("fcTL", data);
    std::copy(rebuilt.begin(), rebuilt.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    return file;
}

// A 126-byte APNG whose default image's fcTL says width 0 and height
// 0xFFFFFFFF: zero row bytes once passed the size check, and a row pointer
// per line (32 GiB) was then reserved.
TEST(PictureApng, FrameControlFieldsAreCheckedBeforeAnythingIsReserved) {
    const Bytes bomb = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x04, 0x00, 0x00, 0x00, 0xb5, 0x1c, 0x0c, 0x02, 0x00, 0x00, 0x00,
        0x08, 0x61, 0x63, 0x54, 0x4c, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0xb4, 0x2d, 0xe9, 0xa0, 0x00,
        0x00, 0x00, 0x1a, 0x66, 0x63, 0x54, 0x4c, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff,
        0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x0a, 0x00, 0x00, 0xac, 0x82, 0x5b,
        0xd2, 0x00, 0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x68, 0xf8, 0x0f, 0x00, 0x02, 0x02,
        0x01, 0x80, 0xfd, 0xf2, 0xfc, 0xf4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    ASSERT_EQ(bomb.size(), 126u);
    auto opened = FrameStream::open(bomb);
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().display(), "not a readable PNG: an fcTL chunk with an empty frame");
    EXPECT_EQ(PictureFrames::decode(bomb).error().kind(), PictureError::Kind::Png);

    // Later frames: each field is refused when the frame is reached, before
    // its data is rebuilt or decoded.
    struct Case {
        const char* what;
        std::uint32_t x, y, width, height;
        const char* error;
    };
    const Case cases[] = {
        {"zero width", 0, 0, 0, 2, "not a readable PNG: an fcTL chunk with an empty frame"},
        {"zero height, huge width", 0, 0, 0xFFFFFFFFu, 0, "not a readable PNG: an fcTL chunk with an empty frame"},
        {"huge height", 0, 0, 1, 0xFFFFFFFFu, "a frame region outside the canvas"},
        {"offset wraps", 0xFFFFFFFFu, 0, 2, 2, "a frame region outside the canvas"},
        {"offset past the edge", 0, 3, 1, 2, "a frame region outside the canvas"},
    };
    for (const Case& c : cases) {
        const auto file = with_second_fctl(c.x, c.y, c.width, c.height);
        auto stream = FrameStream::open(file);
        ASSERT_TRUE(stream.has_value()) << c.what;
        ASSERT_TRUE(stream->next_frame().has_value()) << c.what;
        auto bad = stream->next_frame();
        ASSERT_FALSE(bad.has_value()) << c.what;
        EXPECT_EQ(bad.error().display(), c.error) << c.what;
    }

    // The default image's fcTL covers the canvas exactly.
    std::vector<ApngFrame> frames(1);
    frames[0].x = 1, frames[0].width = 3, frames[0].height = 4, frames[0].rgba.assign(48, 9);
    EXPECT_EQ(FrameStream::open(testsupport::write_apng(4, 4, frames)).error().display(),
              "not a readable PNG: an fcTL chunk of the default image that is not the whole canvas");
}

TEST(PictureApng, ZeroFrameAnimationIsRefused) {
    std::vector<ApngFrame> frames(1);
    frames[0].width = 2, frames[0].height = 2, frames[0].rgba.assign(16, 1);
    const auto file = testsupport::write_apng(2, 2, frames, {.hidden_default = std::nullopt, .actl_frames = 0});
    EXPECT_EQ(PictureHeader::read(file).error().display(), "an APNG with no frames");
    EXPECT_EQ(FrameStream::open(file).error().display(), "an APNG with no frames");
}

// An RGBA PNG whose header claims a size; its pixel data is never reached.
PngBytes claimed_png(std::uint32_t w, std::uint32_t h, std::optional<std::uint32_t> frames) {
    PngBytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    auto add = [&](const PngBytes& b) { out.insert(out.end(), b.begin(), b.end()); };
    const std::uint8_t ihdr[13] = {std::uint8_t(w >> 24), std::uint8_t(w >> 16), std::uint8_t(w >> 8), std::uint8_t(w),
                                   std::uint8_t(h >> 24), std::uint8_t(h >> 16), std::uint8_t(h >> 8), std::uint8_t(h),
                                   8, 6, 0, 0, 0};
    add(testsupport::png_chunk("IHDR", ihdr));
    if (frames) {
        const std::uint8_t actl[8] = {std::uint8_t(*frames >> 24), std::uint8_t(*frames >> 16),
                                      std::uint8_t(*frames >> 8), std::uint8_t(*frames), 0, 0, 0, 0};
        add(testsupport::png_chunk("acTL", actl));
        std::uint8_t fctl[26] = {};
        std::copy_n(ihdr, 8, fctl + 4);
        add(testsupport::png_chunk("fcTL", fctl));
    }
    const std::uint8_t junk[4] = {1, 2, 3, 4};
    add(testsupport::png_chunk("IDAT", junk));
    add(testsupport::png_chunk("IEND", {}));
    return out;
}

TEST(PictureBudget, StorageLimitBeforeReserving) {
    auto big = FrameStream::open(claimed_png(8192, 8192, std::nullopt));
    ASSERT_FALSE(big.has_value());
    EXPECT_EQ(big.error().kind(), PictureError::Kind::TooLarge);
    EXPECT_EQ(big.error().bytes(), 805306368u);
    // RGBA costs 12 bytes a pixel: 44739242 pixels fit the limit, one more does not.
    auto over = FrameStream::open(claimed_png(44739243, 1, std::nullopt));
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error().bytes(), 536870916u);
    EXPECT_TRUE(FrameStream::open(claimed_png(1024, 1024, std::nullopt)).has_value());
    // The largest size a PNG may declare: its frame buffer size overflows.
    EXPECT_EQ(FrameStream::open(claimed_png(0x7FFFFFFF, 0x7FFFFFFF, std::nullopt)).error().kind(),
              PictureError::Kind::CanvasTooLarge);

    auto forty = PictureFrames::decode(claimed_png(2048, 2048, 40));
    ASSERT_FALSE(forty.has_value());
    EXPECT_EQ(forty.error().kind(), PictureError::Kind::TooLarge);
    EXPECT_EQ(forty.error().bytes(), 671089600u);
    // Thirty pass the budget and only then meet the broken pixel data.
    EXPECT_EQ(PictureFrames::decode(claimed_png(2048, 2048, 30)).error().kind(), PictureError::Kind::Png);
}

TEST(PictureApng, BrokenFilesAreRefused) {
    std::vector<ApngFrame> frames(3);
    for (auto& f : frames) f.width = 3, f.height = 2, f.rgba.assign(24, 50);
    const PngBytes good = testsupport::write_apng(3, 2, frames);
    ASSERT_EQ(stream_all(good).size(), 3u);

    // The last fdAT chunk's CRC is damaged: two frames, then the error.
    PngBytes bad_crc = good;
    const std::size_t iend = bad_crc.size() - 12;
    bad_crc[iend - 1] ^= 0xFF;
    auto stream = FrameStream::open(bad_crc);
    ASSERT_TRUE(stream.has_value());
    EXPECT_TRUE(stream->next_frame().has_value());
    EXPECT_TRUE(stream->next_frame().has_value());
    auto third = stream->next_frame();
    ASSERT_FALSE(third.has_value());
    EXPECT_EQ(third.error().display(), "not a readable PNG: CRC error in the fdAT chunk");

    // More frames counted than present.
    auto short_file = testsupport::write_apng(3, 2, frames, {.hidden_default = std::nullopt, .actl_frames = 4});
    EXPECT_EQ(PictureFrames::decode(short_file).error().kind(), PictureError::Kind::Png);

    // Truncations at every length never crash and never succeed.
    for (std::size_t n = 0; n + 12 < good.size(); n += 7) {
        const std::span<const std::uint8_t> cut(good.data(), n);
        auto all = PictureFrames::decode(cut);
        EXPECT_FALSE(all.has_value()) << n;
    }
    const Bytes not_png = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(PictureHeader::read(not_png).error().kind(), PictureError::Kind::Png);
}

}  // namespace
}  // namespace zarnik::assets::formats
