#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "assets/store/asset_log.h"
#include "assets/formats/picture_file.h"
#include "testsupport/apng_writer.h"
#include "testsupport/picture_oracles.h"
#include "testsupport/temp_dir.h"

namespace zarnik::assets::formats {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A 2 x 2 lossless picture: red, green / blue, transparent (the VP8L chunk).
const Bytes kLosslessChunk = {0x56, 0x50, 0x38, 0x4c, 0x1e, 0x00, 0x00, 0x00, 0x2f, 0x01, 0x40, 0x00, 0x10,
                              0x1f, 0x20, 0x10, 0x48, 0xda, 0x1f, 0x7a, 0x8d, 0xf9, 0x17, 0x10, 0x14, 0xf9,
                              0x3f, 0xda, 0xfc, 0x07, 0xf0, 0xa5, 0x60, 0x17, 0x22, 0xfa, 0x1f, 0x01};
const Bytes kLosslessPixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 0};
// A 4 x 2 lossy picture with alpha, top row opaque (its ALPH and "VP8 " chunks).
const Bytes kLossyAlphaChunks = {
    0x41, 0x4c, 0x50, 0x48, 0x09, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x56, 0x50, 0x38, 0x20, 0x34, 0x00, 0x00, 0x00, 0x30, 0x02, 0x00, 0x9d, 0x01, 0x2a, 0x04, 0x00, 0x02, 0x00,
    0x00, 0xc0, 0x12, 0x25, 0xa0, 0x02, 0x74, 0xba, 0x01, 0xf8, 0x01, 0xf8, 0x00, 0x04, 0x68, 0x00, 0x00, 0xfe,
    0xfb, 0xe1, 0x7b, 0xff, 0xac, 0xaa, 0x36, 0xe1, 0x5f, 0x5f, 0xbf, 0xff, 0x80, 0xbf, 0xfc, 0x05, 0xff, 0xe0,
    0x2f, 0xff, 0xf0, 0x00, 0x00, 0x00};

void le(Bytes& out, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
Bytes chunk(const char* type, const Bytes& data, std::optional<std::uint32_t> length = std::nullopt) {
    Bytes out(type, type + 4);
    le(out, length.value_or(static_cast<std::uint32_t>(data.size())), 4);
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2) out.push_back(0);
    return out;
}
Bytes riff(const std::vector<Bytes>& chunks) {
    Bytes body = {'W', 'E', 'B', 'P'};
    for (const auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes out = {'R', 'I', 'F', 'F'};
    le(out, static_cast<std::uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
Bytes vp8x(std::uint8_t flags, std::uint32_t w, std::uint32_t h) {
    Bytes d = {flags, 0, 0, 0};
    le(d, w - 1, 3);
    le(d, h - 1, 3);
    return chunk("VP8X", d);
}
Bytes anim() { return chunk("ANIM", {0, 0, 0, 0, 0, 0}); }
Bytes anmf(std::uint32_t x_field, std::uint32_t y_field, std::uint32_t w, std::uint32_t h, std::uint32_t duration,
           std::uint8_t flags, const Bytes& payload) {
    Bytes d;
    le(d, x_field, 3);
    le(d, y_field, 3);
    le(d, w - 1, 3);
    le(d, h - 1, 3);
    le(d, duration, 3);
    d.push_back(flags);
    d.insert(d.end(), payload.begin(), payload.end());
    return chunk("ANMF", d);
}
constexpr std::uint8_t kAnimated = 0x02 | 0x10;
constexpr std::uint8_t kNoBlend = 2, kDispose = 1;

void put(Bytes& canvas, std::uint32_t width, std::uint32_t x, std::uint32_t y, std::span<const std::uint8_t> px) {
    std::copy(px.begin(), px.end(), canvas.begin() + (y * width + x) * 4);
}

TEST(PictureWebp, StillPictureIsOneFrame) {
    const Bytes file = riff({kLosslessChunk});
    auto header = PictureHeader::read(file);
    ASSERT_TRUE(header.has_value()) << header.error().display();
    EXPECT_EQ((std::array{header->width, header->height, header->frames}), (std::array<std::uint32_t, 3>{2, 2, 1}));
    auto stream = FrameStream::open(file);
    ASSERT_TRUE(stream.has_value());
    auto frame = stream->next_frame();
    ASSERT_TRUE(frame.has_value() && frame->has_value());
    EXPECT_EQ(Bytes((*frame)->begin(), (*frame)->end()), kLosslessPixels);
    EXPECT_EQ(stream->delay_ms(), std::nullopt);
    EXPECT_FALSE(stream->next_frame()->has_value());
    if (auto oracle = testsupport::dwebp_rgba(file)) {
        EXPECT_EQ(oracle->frames[0], kLosslessPixels);
    }
}

// Frames placed by doubled X/Y fields, with and without alpha chunks, blend
// and dispose, composed by hand from the frames' own pixels.
TEST(PictureWebp, AnimationComposition) {
    const Bytes lossy_still = riff({vp8x(0x10, 4, 2), chunk("ALPH", Bytes(kLossyAlphaChunks.begin() + 8,
                                                                           kLossyAlphaChunks.begin() + 17)),
                                    Bytes(kLossyAlphaChunks.begin() + 18, kLossyAlphaChunks.end())});
    auto lossy = PictureFrames::decode(lossy_still);
    ASSERT_TRUE(lossy.has_value()) << lossy.error().display();
    const Bytes& lossy_px = lossy->frames[0];
    if (auto oracle = testsupport::dwebp_rgba(lossy_still)) {
        EXPECT_EQ(oracle->frames[0], lossy_px);
    }

    const Bytes file = riff({vp8x(kAnimated, 10, 4), anim(),
                             anmf(1, 0, 2, 2, 70, kNoBlend, kLosslessChunk),
                             anmf(0, 1, 4, 2, 80, kDispose, kLossyAlphaChunks),
                             anmf(3, 1, 2, 2, 90, 0, kLosslessChunk)});
    auto header = PictureHeader::read(file);
    ASSERT_TRUE(header.has_value()) << header.error().display();
    EXPECT_EQ(header->frames, 3u);
    auto stream = FrameStream::open(file);
    ASSERT_TRUE(stream.has_value()) << stream.error().display();
    const std::uint32_t w = 10;
    Bytes canvas(w * 4 * 4, 0);

    auto f1 = stream->next_frame();
    ASSERT_TRUE(f1.has_value() && f1->has_value()) << (f1 ? "" : f1.error().display());
    for (std::uint32_t r = 0; r < 2; ++r) put(canvas, w, 2, r, std::span(kLosslessPixels).subspan(r * 8, 8));
    EXPECT_EQ(Bytes((*f1)->begin(), (*f1)->end()), canvas);
    EXPECT_EQ(stream->delay_ms(), 70u);

    auto f2 = stream->next_frame();
    ASSERT_TRUE(f2.has_value() && f2->has_value()) << (f2 ? "" : f2.error().display());
    // Blended: the opaque top row replaces, the transparent bottom row leaves the canvas.
    put(canvas, w, 0, 2, std::span(lossy_px).subspan(0, 16));
    EXPECT_EQ(Bytes((*f2)->begin(), (*f2)->end()), canvas);
    EXPECT_EQ(stream->delay_ms(), 80u);

    auto f3 = stream->next_frame();
    ASSERT_TRUE(f3.has_value() && f3->has_value());
    // The second frame's region is cleared first.
    for (std::uint32_t r = 2; r < 4; ++r) std::fill_n(canvas.begin() + r * w * 4, 16, 0);
    put(canvas, w, 6, 2, std::span(kLosslessPixels).subspan(0, 8));
    put(canvas, w, 6, 3, std::span(kLosslessPixels).subspan(8, 4));  // the transparent pixel blends away
    EXPECT_EQ(Bytes((*f3)->begin(), (*f3)->end()), canvas);
    EXPECT_EQ(stream->delay_ms(), 90u);
    EXPECT_FALSE(stream->next_frame()->has_value());
}

TEST(PictureWebp, BrokenAnimations) {
    struct Case {
        const char* name;
        Bytes file;
        PictureError::Kind kind;
    };
    const std::vector<Case> cases = {
        {"no frames", riff({vp8x(kAnimated, 4, 4), anim()}), PictureError::Kind::NoFrames},
        {"short ANMF", riff({vp8x(kAnimated, 4, 4), anim(), chunk("ANMF", Bytes(12, 0))}), PictureError::Kind::Webp},
        {"chunk past the end", riff({vp8x(kAnimated, 4, 4), anim(), chunk("ANMF", Bytes(20, 0), 400)}),
         PictureError::Kind::Webp},
        {"not a container", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P'},
         PictureError::Kind::Webp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto stream = FrameStream::open(c.file);
        ASSERT_FALSE(stream.has_value());
        EXPECT_EQ(stream.error().kind(), c.kind) << stream.error().display();
        EXPECT_FALSE(PictureHeader::read(c.file).has_value() && c.kind != PictureError::Kind::NoFrames);
    }
    EXPECT_EQ(PictureHeader::read(cases[0].file).error().display(), "an APNG with no frames");
}

TEST(PictureWebp, FrameNotItsAnmfSizeEndsTheStream) {
    // The first frame is fine; the second claims 3 x 2 around a 2 x 2 picture.
    const Bytes file = riff({vp8x(kAnimated, 6, 4), anim(), anmf(0, 0, 2, 2, 10, 0, kLosslessChunk),
                             anmf(0, 0, 3, 2, 10, 0, kLosslessChunk)});
    auto stream = FrameStream::open(file);
    if (!stream) {
        // The container decoder may refuse the mismatch itself.
        EXPECT_EQ(stream.error().kind(), PictureError::Kind::Webp);
        return;
    }
    EXPECT_TRUE(stream->next_frame().has_value());
    auto bad = stream->next_frame();
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().display(), "a WebP animation frame that is not its ANMF size");
    EXPECT_FALSE(stream->next_frame()->has_value());
}

TEST(PictureWebp, CanvasPixelBudget) {
    auto too_big = FrameStream::open(riff({vp8x(kAnimated, 8193, 8192), anim(), anmf(0, 0, 2, 2, 1, 0, kLosslessChunk)}));
    ASSERT_FALSE(too_big.has_value());
    EXPECT_EQ(too_big.error().kind(), PictureError::Kind::TooLarge);
    EXPECT_EQ(too_big.error().bytes(), 536936448u);
    auto largest = FrameStream::open(riff({vp8x(kAnimated, 8192, 8192), anim(), anmf(0, 0, 2, 2, 1, 0, kLosslessChunk)}));
    EXPECT_TRUE(largest.has_value()) << largest.error().display();
}

// img2webp's own sub-frame, blend and dispose choices compose back to the
// frames it was given (lossless, exact).
TEST(PictureWebp, Img2webpAnimationRoundTrip) {
    if (!testsupport::run_command("command -v img2webp >/dev/null 2>&1")) GTEST_SKIP() << "img2webp is missing";
    testsupport::TempDir dir("zarnik-webp");
    const std::uint32_t w = 13, h = 7;
    std::mt19937 rng(3);
    std::vector<Bytes> frames;
    std::string command = "img2webp -lossless -d 40";
    Bytes base(w * h * 4);
    for (auto& v : base) v = static_cast<std::uint8_t>(rng());
    for (int i = 0; i < 4; ++i) {
        // Small changes between frames so img2webp uses sub-rectangles.
        Bytes px = frames.empty() ? base : frames.back();
        for (int k = 0; k < 6; ++k) {
            const std::size_t at = (rng() % (w * h)) * 4;
            for (int c = 0; c < 3; ++c) px[at + c] = static_cast<std::uint8_t>(rng());
            px[at + 3] = (rng() % 2) ? 255 : 0;
        }
        for (std::size_t p = 0; p < px.size(); p += 4) {
            if (px[p + 3] != 0 && px[p + 3] != 255) px[p + 3] = 255;
        }
        frames.push_back(px);
        const auto png = testsupport::write_rgba_png(w, h, px);
        const auto path = dir.write("f" + std::to_string(i) + ".png", std::string(png.begin(), png.end()));
        command += " '" + path.string() + "'";
    }
    command += " -o '" + (dir / "anim.webp").string() + "'";
    ASSERT_TRUE(testsupport::run_command(command + " 2>&1").has_value()) << command;
    std::ifstream in(dir / "anim.webp", std::ios::binary);
    const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto all = PictureFrames::decode(file);
    ASSERT_TRUE(all.has_value()) << all.error().display();
    ASSERT_EQ(all->frames.size(), frames.size());
    // Fully transparent pixels may carry any colour.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        for (std::size_t p = 0; p < frames[i].size(); p += 4) {
            if (frames[i][p + 3] == 0) {
                EXPECT_EQ(all->frames[i][p + 3], 0) << "frame " << i << " pixel " << p / 4;
                continue;
            }
            EXPECT_TRUE(std::equal(frames[i].begin() + p, frames[i].begin() + p + 4, all->frames[i].begin() + p))
                << "frame " << i << " pixel " << p / 4;
        }
    }
}

TEST(PictureWebp, WarmUpRunsOnceAcrossThreads) {
    const Bytes file = riff({kLosslessChunk});
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            auto frames = PictureFrames::decode(file);
            EXPECT_TRUE(frames.has_value());
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(picture_file::libwebp_warm_up_runs(), 1);
}

TEST(PictureWebp, LibwebpDecodeErrors) {
    std::vector<std::uint8_t> scratch(100, 7);
    EXPECT_EQ(picture_file::libwebp_rgba({}, 2, 2, scratch).error().kind(), PictureError::Kind::WebpDecode);
    const Bytes file = riff({kLosslessChunk});
    EXPECT_EQ(picture_file::libwebp_rgba(file, 3, 2, scratch).error().kind(), PictureError::Kind::FrameSize);
    ASSERT_EQ(picture_file::libwebp_rgba(file, 2, 2, scratch).value(), 4u);
    EXPECT_EQ(scratch, kLosslessPixels);  // cut to exactly the picture
    const Bytes broken(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() / 2));
    EXPECT_FALSE(picture_file::libwebp_rgba(broken, 2, 2, scratch).has_value());
}

}  // namespace
}  // namespace zarnik::assets::formats
