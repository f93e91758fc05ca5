#include <gtest/gtest.h>

#include <filesystem>

#include "assets/formats/picture_file.h"
#include "testsupport/apng_writer.h"
#include "testsupport/temp_dir.h"

namespace zarnik::assets::formats {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace pf = picture_file;

TEST(PictureLookup, WebpTwinNames) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"CAMEO.PNG", "CAMEO.WEBP"}, {"cameo.Png", "cameo.webp"}, {"cameo.png", "cameo.webp"},
        {"cameo.pNG", "cameo.webp"}, {"cameo.pcx", std::nullopt}, {"cameo", std::nullopt},
        {"a.png.txt", std::nullopt}, {"a.pngx", std::nullopt},   {".png", ".webp"},
        {"dir.png/x", std::nullopt}, {"a.b.PNG", "a.b.WEBP"},
    };
    for (const auto& [name, twin] : cases) EXPECT_EQ(pf::webp_twin(name), twin) << name;
}

TEST(PictureLookup, FindPictureAsksTheNameFirstThenItsTwin) {
    std::vector<std::string> asked;
    auto lookup_in = [&](std::vector<std::string> present) {
        return [&asked, present](std::string_view name) -> std::optional<int> {
            asked.emplace_back(name);
            for (std::size_t i = 0; i < present.size(); ++i) {
                if (present[i] == name) return static_cast<int>(i) + 10;
            }
            return std::nullopt;
        };
    };
    auto only_webp = pf::find_picture("icon.png", lookup_in({"icon.webp"}));
    EXPECT_EQ(only_webp, (std::pair<std::string, int>{"icon.webp", 10}));
    EXPECT_EQ(asked, (std::vector<std::string>{"icon.png", "icon.webp"}));
    asked.clear();
    auto both = pf::find_picture("icon.png", lookup_in({"icon.webp", "icon.png"}));
    EXPECT_EQ(both, (std::pair<std::string, int>{"icon.png", 11}));
    EXPECT_EQ(asked, (std::vector<std::string>{"icon.png"}));
    asked.clear();
    EXPECT_EQ(pf::find_picture("icon.shp", lookup_in({"icon.webp"})), std::nullopt);
    EXPECT_EQ(asked, (std::vector<std::string>{"icon.shp"}));
}

TEST(PictureLookup, FolderLookupKeepsNamesInsideTheFolder) {
    testsupport::TempDir root("zarnik-pictures");
    const auto folder = root / "art";
    std::filesystem::create_directories(folder / "sub");
    root.write("secret.png", "x");
    root.write("art/icon.webp", "x");
    root.write("art/sub/inner.png", "x");
    EXPECT_EQ(pf::file_in_folder(folder, "icon.webp"), folder / "icon.webp");
    const char* refused[] = {"",          ".",           "..",         "../secret.png", "sub/inner.png",
                             "sub\\inner.png", "/etc/passwd", "C:secret.png", "sub",       "missing.png"};
    for (const char* name : refused) EXPECT_EQ(pf::file_in_folder(folder, name), std::nullopt) << name;
    // Through the twin lookup as the HD loader uses it.
    auto found = pf::find_picture("ICON.png", [&](std::string_view n) { return pf::file_in_folder(folder, n); });
    if (found) {
        EXPECT_EQ(found->first, "ICON.webp");  // only on a case-insensitive file system
    }
    auto exact = pf::find_picture("icon.png", [&](std::string_view n) { return pf::file_in_folder(folder, n); });
    ASSERT_TRUE(exact.has_value());
    EXPECT_EQ(exact->first, "icon.webp");
}

Bytes px(std::initializer_list<std::array<std::uint8_t, 4>> pixels) {
    Bytes out;
    for (const auto& p : pixels) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(PictureGeometry, ShrinkingByBlocks) {
    // 2 x 2 frame, factor 2, one target pixel.
    const Bytes half_opaque = px({{10, 20, 30, 255}, {21, 40, 61, 200}, {99, 99, 99, 0}, {99, 99, 99, 127}});
    EXPECT_EQ(pf::shrunk_region(half_opaque, {2, 2}, 2, {1, 1}), px({{16, 30, 46, 255}}));
    const Bytes mostly_clear = px({{10, 20, 30, 255}, {21, 40, 61, 127}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    EXPECT_EQ(pf::shrunk_region(mostly_clear, {2, 2}, 2, {1, 1}), px({{0, 0, 0, 0}}));
    // Blocks start top-left; the column right of factor x target is not read.
    const Bytes wide = px({{255, 0, 0, 255}, {0, 0, 255, 255}, {7, 7, 7, 255}});
    EXPECT_EQ(pf::shrunk_region(wide, {3, 1}, 1, {2, 1}), px({{255, 0, 0, 255}, {0, 0, 255, 255}}));
    EXPECT_EQ(pf::shrunk_region(wide, {3, 1}, 0, {1, 1}), std::nullopt);
    EXPECT_EQ(pf::shrunk_region(wide, {3, 1}, 2, {1, 1}), std::nullopt);  // 2 rows asked of 1
    EXPECT_EQ(pf::shrunk_region(wide, {3, 1}, 1, {4, 1}), std::nullopt);
}

TEST(PictureGeometry, DrawnSizeOfFrames) {
    Bytes frame(8 * 6 * 4, 0);
    EXPECT_EQ(pf::frame_drawn_size(frame, {8, 6}, {4, 3}, 2), (PictureSize{0, 0}));
    auto set = [&](std::uint32_t x, std::uint32_t y) { frame[(y * 8 + x) * 4 + 3] = 255; };
    for (std::uint32_t y = 2; y < 6; ++y) {
        for (std::uint32_t x = 2; x < 4; ++x) set(x, y);
    }
    EXPECT_EQ(pf::frame_drawn_size(frame, {8, 6}, {4, 3}, 2), (PictureSize{1, 2}));
    set(6, 0), set(7, 0);  // half a block at the top right counts as drawn
    EXPECT_EQ(pf::frame_drawn_size(frame, {8, 6}, {4, 3}, 2), (PictureSize{3, 3}));
    EXPECT_EQ(pf::frame_drawn_size(frame, {8, 6}, {5, 3}, 2), std::nullopt);
}

// An APNG whose frames draw opaque rectangles (x, y, w, h) on a clear canvas.
Bytes rect_animation(std::uint32_t w, std::uint32_t h, const std::vector<std::array<std::uint32_t, 4>>& rects) {
    std::vector<testsupport::ApngFrame> frames;
    for (const auto& r : rects) {
        testsupport::ApngFrame f;
        f.width = w, f.height = h;
        f.rgba.assign(std::size_t{w} * h * 4, 0);
        for (std::uint32_t y = r[1]; y < r[1] + r[3]; ++y) {
            for (std::uint32_t x = r[0]; x < r[0] + r[2]; ++x) f.rgba[(y * w + x) * 4 + 3] = 255;
        }
        frames.push_back(std::move(f));
    }
    return testsupport::write_apng(w, h, frames);
}

TEST(PictureGeometry, FactorRuleOfWholeFiles) {
    struct Case {
        std::uint32_t w, h;
        PictureTarget target;
        std::optional<PictureSize> drawn;
    };
    const Case cases[] = {
        {130, 96, {64, 48}, std::nullopt},   // 130 is no multiple of 64
        {128, 96, {64, 48}, PictureSize{5, 3}},
        {128, 100, {64, 48}, std::nullopt},  // height is not factor x 48
        {128, 96, {0, 48}, std::nullopt},
        {64, 48, {128, 96}, std::nullopt},   // smaller than the target
    };
    for (const Case& c : cases) {
        const Bytes file = rect_animation(c.w, c.h, {{0, 0, 10, 6}});
        EXPECT_EQ(pf::drawn_size(file, 0, c.target), c.drawn) << c.w << "x" << c.h;
    }
    const Bytes two = rect_animation(8, 8, {{0, 0, 2, 2}, {0, 0, 4, 8}});
    EXPECT_EQ(pf::drawn_size(two, 1, {4, 4}), (PictureSize{2, 4}));
    EXPECT_EQ(pf::drawn_size(two, 2, {4, 4}), std::nullopt);
    EXPECT_EQ(pf::drawn_size(Bytes{1, 2, 3}, 0, {4, 4}), std::nullopt);
}

TEST(PictureGeometry, LargestDrawnFrame) {
    // Areas 10, 30, 30: the first of the largest wins.
    EXPECT_EQ(pf::largest_drawn_frame(rect_animation(20, 20, {{0, 0, 5, 2}, {0, 0, 6, 5}, {0, 0, 5, 6}}), {20, 20}),
              1u);
    // A frame filling the target ends the search at once, even before a broken one.
    auto filling = rect_animation(20, 20, {{0, 0, 5, 2}, {0, 0, 6, 5}, {0, 0, 20, 20}, {0, 0, 1, 1}});
    EXPECT_EQ(pf::largest_drawn_frame(filling, {20, 20}), 2u);
    filling.resize(filling.size() - 40);  // damages the last frame
    EXPECT_EQ(pf::largest_drawn_frame(filling, {20, 20}), 2u);
    EXPECT_EQ(pf::largest_drawn_frame(rect_animation(4, 4, {{0, 0, 0, 0}, {0, 0, 0, 0}}), {4, 4}), 0u);
    EXPECT_EQ(pf::largest_drawn_frame(rect_animation(4, 4, {{0, 0, 1, 1}}), {3, 3}), std::nullopt);
}

TEST(PictureGeometry, MeanColour) {
    const Bytes pixels = px({{255, 0, 0, 255}, {0, 0, 255, 128}, {0, 255, 0, 127}});
    EXPECT_EQ(pf::mean_color(pixels), (Rgb8{128, 0, 128}));
    Bytes with_tail = pixels;
    with_tail.insert(with_tail.end(), {9, 9, 9});
    EXPECT_EQ(pf::mean_color(with_tail), (Rgb8{128, 0, 128}));
    EXPECT_EQ(pf::mean_color(px({{1, 2, 3, 127}})), std::nullopt);

    PictureFrames frames{{pixels}, 3, 1};
    EXPECT_EQ(frames.mean_color(0), (Rgb8{128, 0, 128}));
    EXPECT_EQ(frames.mean_color(1), std::nullopt);
    EXPECT_EQ(frames.shrunk_region(0, 1, {3, 1}), px({{255, 0, 0, 255}, {0, 0, 255, 255}, {0, 0, 0, 0}}));
    EXPECT_EQ(frames.shrunk_region(1, 1, {3, 1}), std::nullopt);
}

}  // namespace
}  // namespace zarnik::assets::formats
