#include "assets/formats/fnt_file.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "assets/store/asset_log.h"
#include "testsupport/asset_writers.h"
#include "util/codecs/sha256.h"

namespace zarnik::assets::formats {
namespace {

using testsupport::Bytes;
using testsupport::FntGlyphDef;
using testsupport::FntDef;

std::vector<std::pair<store::log::Level, std::string>> g_records;

struct LogCapture {
    store::log::Sink previous;
    LogCapture() {
        g_records.clear();
        previous = store::log::set_sink({store::log::Level::Trace, [](store::log::Level level, std::string_view target, std::string_view m) {
                                      if (target == fnt_file::kLogTarget) g_records.emplace_back(level, std::string(m));
                                  }});
    }
    ~LogCapture() { store::log::set_sink(previous); }
};

// Pixel (x, y) of a glyph is set (white) or clear (transparent).
bool set_at(const FntGlyph& g, std::uint32_t x, std::uint32_t y) {
    const std::size_t at = 4 * (std::size_t{y} * g.width + x);
    const bool white = g.bitmap[at] == 255 && g.bitmap[at + 1] == 255 && g.bitmap[at + 2] == 255 && g.bitmap[at + 3] == 255;
    const bool clear = g.bitmap[at] == 0 && g.bitmap[at + 1] == 0 && g.bitmap[at + 2] == 0 && g.bitmap[at + 3] == 0;
    EXPECT_TRUE(white || clear);
    return white;
}

TEST(FntFile, ReadsGlyphsAndMeasuresText) {
    LogCapture capture;
    FntDef def;
    def.bytes_per_row = 2;
    def.bitmap_rows = 3;
    def.cell_height = 14;
    def.glyphs = {FntGlyphDef{5, {0b10100000, 0, 0b00001000, 0, 0xFF, 0xFF}},
                   FntGlyphDef{7, {0, 0, 0, 0, 0, 0}}, FntGlyphDef{0, {0xFF}}};
    def.map = {{'A', 1}, {'B', 2}, {0x263A, 2}, {'Z', 3}, {'Q', 9}};
    const Bytes bytes = testsupport::write_fnt(def);
    const auto font = FntFile::from_bytes(bytes);
    ASSERT_TRUE(font) << font.error().display();
    EXPECT_EQ(font->cell_height, 14u);
    EXPECT_EQ(font->bitmap_rows, 3u);
    EXPECT_EQ(font->bytes_per_row, 2u);
    EXPECT_EQ(font->glyph_stride, 7u);
    EXPECT_EQ(font->digest, util::codecs::sha256_hex(bytes));
    EXPECT_EQ(font->file_len, bytes.size());
    ASSERT_EQ(font->glyphs.size(), 3u);  // A, B and the smiley; Z has width 0, Q no record

    const FntGlyph* a = font->glyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->index, 1u);
    EXPECT_EQ(a->width, 5u);
    ASSERT_EQ(a->bitmap.size(), 5u * 3 * 4);
    const std::vector<std::vector<bool>> rows = {
        {true, false, true, false, false}, {false, false, false, false, true}, {true, true, true, true, true}};
    for (std::uint32_t y = 0; y < 3; ++y) {
        for (std::uint32_t x = 0; x < 5; ++x) EXPECT_EQ(set_at(*a, x, y), rows[y][x]) << x << "," << y;
    }
    EXPECT_EQ(font->glyph('Z'), nullptr);
    EXPECT_FALSE(font->draws('Z'));
    EXPECT_EQ(font->glyph('Q'), nullptr);

    EXPECT_EQ(font->text_width("AB"), 13u);  // 5 + 7 + 1 between
    EXPECT_EQ(font->text_width("A"), 5u);
    EXPECT_EQ(font->text_width(""), 0u);
    EXPECT_EQ(font->text_width("x"), 0u);
    EXPECT_EQ(font->text_width("A\u263A"), 13u);
    EXPECT_EQ(font->text_width("A\U0001F600Z"), 5u);  // above U+FFFF and width-0 glyphs add nothing

    ASSERT_FALSE(g_records.empty());
    EXPECT_EQ(g_records.back(),
              (std::pair{store::log::Level::Info,
                         std::string("Parsed GAME.FNT: 3 glyphs, cell_height=14, bitmap_rows=3, bytes_per_row=2")}));
}

TEST(FntFile, PlaceholderGlyphsDoNotCountAsDrawn) {
    FntDef def;
    def.glyphs = {FntGlyphDef{4, {}}, FntGlyphDef{6, {}}};
    for (std::uint16_t c = 0x4E00; c < 0x4E00 + 64; ++c) def.map.emplace_back(c, 1);
    def.map.emplace_back(0x41, 2);
    const auto font = FntFile::from_bytes(testsupport::write_fnt(def));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->shared_glyphs, (std::vector<std::uint32_t>{1}));
    EXPECT_FALSE(font->draws(0x4E00));
    EXPECT_FALSE(font->draws(0x4E00 + 63));
    EXPECT_NE(font->glyph(0x4E00), nullptr);
    EXPECT_TRUE(font->draws(0x41));
    const auto drawn = font->drawn_codepoints();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].first, 0x41);
    EXPECT_EQ(font->text_width("\u4E00A"), 11u);  // placeholders are still measured

    def.map.pop_back();
    def.map.pop_back();  // 63 uses: not a placeholder
    const auto fewer = FntFile::from_bytes(testsupport::write_fnt(def));
    ASSERT_TRUE(fewer);
    EXPECT_TRUE(fewer->shared_glyphs.empty());
    EXPECT_TRUE(fewer->draws(0x4E00));
}

TEST(FntFile, HeaderChecks) {
    LogCapture capture;
    const auto with = [](auto edit) {
        FntDef def;
        def.glyphs = {FntGlyphDef{3, {0xFF}}};
        def.map = {{'a', 1}};
        edit(def);
        return testsupport::write_fnt(def);
    };
    Bytes wrong_magic = with([](FntDef&) {});
    std::copy_n("Tnof", 4, wrong_magic.begin());
    Bytes few_records = with([](FntDef& s) { s.glyph_count = 2; });
    struct Case {
        Bytes bytes;
        std::string detail;
    };
    const Case cases[] = {
        {Bytes(131099, 0), "file too small: 131099 < 131100"},
        {wrong_magic, "bad magic: 0x666F6E54, expected 0x546E6F66"},
        {with([](FntDef& s) { s.glyph_stride = 0; }), "zero-valued header field"},
        {with([](FntDef& s) { s.bitmap_rows = 0; }), "zero-valued header field"},
        {with([](FntDef& s) { s.bytes_per_row = 0; }), "zero-valued header field"},
        {with([](FntDef& s) { s.bytes_per_row = 33; }), "glyph bitmap of 8 rows of 33 bytes is past 255 rows of 32"},
        {with([](FntDef& s) { s.bitmap_rows = 256; }), "glyph bitmap of 256 rows of 1 bytes is past 255 rows of 32"},
        {with([](FntDef& s) {
             s.bytes_per_row = 2;
             s.bitmap_rows = 10;
             s.glyph_stride = 20;
         }),
         "glyph_stride 20 holds less than its 10 rows of 2 bytes (21)"},
        {few_records, "file too small for 2 glyphs of 9 bytes: 131109"},
    };
    for (const Case& c : cases) {
        const auto font = FntFile::from_bytes(c.bytes);
        ASSERT_FALSE(font) << c.detail;
        EXPECT_EQ(font.error().display(), "Parse error in FNT file: " + c.detail);
    }

    // The stride one larger than the layout reads with a warning.
    for (const std::uint32_t stride : {21u, 22u}) {
        g_records.clear();
        const auto font = FntFile::from_bytes(with([&](FntDef& s) {
            s.bytes_per_row = 2;
            s.bitmap_rows = 10;
            s.glyph_stride = stride;
        }));
        ASSERT_TRUE(font);
        const bool warned = std::any_of(g_records.begin(), g_records.end(), [](const auto& r) { return r.first == store::log::Level::Warn; });
        EXPECT_EQ(warned, stride == 22);
        if (warned) {
            EXPECT_EQ(g_records[0].second, "FNT glyph_stride 22 != expected 21 (1 + 2 \u00d7 10), using file value");
        }
    }

    // An empty font and a record past the end of the file.
    FntDef none;
    const auto empty = FntFile::from_bytes(testsupport::write_fnt(none));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->glyphs.empty());
    EXPECT_EQ(empty->text_width("abc"), 0u);
    const auto beyond = FntFile::from_bytes(with([](FntDef& s) { s.map.emplace_back('b', 500); }));
    ASSERT_TRUE(beyond);
    EXPECT_NE(beyond->glyph('a'), nullptr);
    EXPECT_EQ(beyond->glyph('b'), nullptr);
}

TEST(FntFile, BitmapsReadPastTheirRowAndStayInTheRecord) {
    // A 10-pixel glyph with one byte a row takes columns 8 and 9 from the next row's byte.
    const Bytes record{0xFF, 0b11000000, 0x00};
    const auto bitmap = fnt_file::decode_glyph_bitmap(record, 10, 3, 1);
    ASSERT_EQ(bitmap.size(), 10u * 3 * 4);
    const auto white = [&](std::size_t x, std::size_t y) { return bitmap[4 * (y * 10 + x) + 3] == 255; };
    for (std::size_t x = 0; x < 10; ++x) EXPECT_TRUE(white(x, 0)) << x;
    EXPECT_TRUE(white(0, 1));
    EXPECT_TRUE(white(1, 1));
    EXPECT_FALSE(white(8, 1));  // byte 2 is 0
    EXPECT_FALSE(white(8, 2));  // past the record: clear
    EXPECT_FALSE(white(0, 2));

    const FntFile blank = FntFile::blank(16, 12);
    EXPECT_EQ(blank.bytes_per_row, 3u);
    EXPECT_EQ(blank.glyph_stride, 37u);
    EXPECT_EQ(blank.cell_height, 16u);
    EXPECT_TRUE(blank.glyphs.empty());
    EXPECT_FALSE(blank.digest);
    EXPECT_EQ(blank.text_width("A"), 0u);
}

TEST(FntFile, DecodedSizeIsBudgeted) {
    // Every code unit on one 255 x 255 glyph: a 131 KB file that would decode
    // to 17 GB is refused once the running total passes the budget.
    FntDef def;
    def.bytes_per_row = 32;
    def.bitmap_rows = 255;
    def.glyphs = {FntGlyphDef{255, Bytes(32 * 255, 0xAA)}};
    for (std::uint32_t c = 0; c < 65536; ++c) def.map.emplace_back(static_cast<std::uint16_t>(c), 1);
    const auto font = FntFile::from_bytes(testsupport::write_fnt(def));
    ASSERT_FALSE(font);
    EXPECT_EQ(font.error().display(), "Parse error in FNT file: glyphs decode to more than 268435456 bytes");
}

}  // namespace
}  // namespace zarnik::assets::formats
