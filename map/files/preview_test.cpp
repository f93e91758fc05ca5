#include "map/files/preview.h"

#include <gtest/gtest.h>

#include "testsupport/map_writer.h"
#include "util/codecs/base64.h"
#include "util/codecs/lzo.h"

namespace zarnik::map::files {
namespace {

constexpr auto kClassic = rules::ini::IniDialect::Classic;

std::string pack_text(const std::vector<std::uint8_t>& rgb) {
    return util::codecs::base64_encode(util::codecs::lzo::compress_chunks(rgb, 8192));
}

TEST(PreviewTest, DecodesPixelsAndReportsEachFault) {
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < 2 * 3 * 3; ++i) rgb.push_back(static_cast<std::uint8_t>(i * 7));
    auto ok = decode_preview_pack("  " + pack_text(rgb) + "\n", 2, 3);
    ASSERT_TRUE(ok) << ok.error().display();
    ASSERT_EQ(ok->rgba.size(), 24u);
    EXPECT_EQ(ok->rgba[4], rgb[3]);
    EXPECT_EQ(ok->rgba[7], 255);

    struct Case {
        std::string text;
        std::uint32_t w, h;
        std::string error;
    };
    const Case cases[] = {
        {" \t ", 2, 3, "missing or empty [PreviewPack]"},
        {pack_text(rgb), 2049, 3, "PreviewPack dimensions exceed supported bounds"},
        {pack_text(rgb), 0, 3, "PreviewPack dimensions exceed supported bounds"},
        {"ab-d", 2, 3, "invalid PreviewPack base64: "},
        {pack_text(std::vector<std::uint8_t>(rgb.begin(), rgb.end() - 1)), 2, 3,
         "PreviewPack byte count 17 did not match expected 18"},
        {pack_text(rgb), 1, 3, "invalid PreviewPack LZO stream: LZO: output buffer overflow"},
    };
    for (const auto& c : cases) {
        auto r = decode_preview_pack(c.text, c.w, c.h);
        ASSERT_FALSE(r) << c.error;
        EXPECT_EQ(r.error().display().substr(0, c.error.size()), c.error);
    }
}

TEST(PreviewTest, SectionSummaryAndLoaderView) {
    const std::vector<std::uint8_t> rgb(12, 9);
    auto ini = rules::ini::IniFile::from_str("[Preview]\nSize=0,0,2,2\n[PreviewPack]\n1=" + pack_text(rgb) +
                                        "\n[Header]\nNumCoopHumanStartSpots=3\n", kClassic);
    auto s = parse_preview_section(ini);
    EXPECT_EQ(s.size, (std::pair<std::int32_t, std::int32_t>{2, 2}));
    EXPECT_TRUE(s.has_packed_preview);
    EXPECT_EQ(s.start_header.coop_human_start_spots, 3);
    auto picture = decode_preview_image_from_ini(ini);
    ASSERT_TRUE(picture);
    ASSERT_TRUE(*picture);
    EXPECT_EQ((*picture)->width, 2u);

    // Too large a size: no picture and no error, from the loader's view.
    auto large = rules::ini::IniFile::from_str("[Preview]\nSize=0,0,2049,2\n[PreviewPack]\n1=" + pack_text(rgb) + "\n", kClassic);
    EXPECT_FALSE(parse_preview_section(large).size);
    auto none = decode_preview_image_from_ini(large);
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);

    ScenarioStartHeader header;
    header.read_ini(ini);
    EXPECT_EQ(header.coop_human_start_spots, 3u);
    ScenarioStartHeader untouched{7};
    untouched.read_ini(rules::ini::IniFile::from_str("[Header]\nNumCoopHumanStartSpots=$zz\n", kClassic));
    EXPECT_EQ(untouched.coop_human_start_spots, 7u);
}

TEST(StartStagingTest, WTextRoundTripsAndPadsToEight) {
    ScenarioStartStaging empty;
    const std::string text = empty.to_w_text();
    EXPECT_EQ(text, "W0,0,0,0,0" + [] {
        std::string s;
        for (int i = 0; i < 8; ++i) s += ",0,0,0,0";
        return s;
    }());
    ScenarioStartStaging s;
    s.width = 200;
    s.height = 100;
    s.origin_x = -3;
    s.origin_y = 4;
    s.start_count = 12;
    s.start_points[0] = {10, 20};
    s.start_cells[1] = {-5, 300};
    s.start_points[2] = {1, 1};
    const std::string w = s.to_w_text();
    EXPECT_EQ(std::count(w.begin(), w.end(), ','), 4 + 12 * 4);
    auto back = ScenarioStartStaging::parse_w_text(w);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);
    s.start_points[119] = {9, 9};
    EXPECT_EQ(ScenarioStartStaging::parse_w_text(s.to_w_text()), s);

    std::string thirty_six = "W1,1,0,0,1";
    for (int i = 0; i < 31; ++i) thirty_six += ",1";
    EXPECT_FALSE(ScenarioStartStaging::parse_w_text(thirty_six));
    EXPECT_TRUE(ScenarioStartStaging::parse_w_text(thirty_six + ",1"));
    EXPECT_FALSE(ScenarioStartStaging::parse_w_text("X1,2"));
}

TEST(StartStagingTest, SourceBounds) {
    ScenarioStartStaging s;
    s.width = 10;
    s.height = 10;
    s.start_count = 2;
    s.start_points[0] = {1, 2};
    s.start_points[1] = {3, 4};
    auto b = s.preview_source_bounds();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->start_points, (std::vector<PreviewStartPoint>{{1, 2}, {3, 4}}));
    s.start_count = 121;
    EXPECT_FALSE(s.preview_source_bounds());
    s.start_count = 2;
    s.width = 0;
    EXPECT_FALSE(s.preview_source_bounds());
}

}  // namespace
}  // namespace zarnik::map::files
