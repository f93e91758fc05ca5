#include "rules/readers/color_add.h"

#include <gtest/gtest.h>

#include <string>

#include "rules/ini/read_recorder.h"
#include "util/save/save_codec.h"
#include "util/save/save_codec_impl.h"

namespace zarnik::rules::readers {
namespace {

namespace ini = ::zarnik::rules::ini;
namespace sc = ::zarnik::util::save::save_codec;

ini::IniFile classic(std::string_view text) { return ini::IniFile::from_str(text, ini::IniDialect::Classic); }

std::array<std::uint8_t, 3> rgb(const ColorAddTable& t, std::size_t i) { return t.slots[i].rgb; }

TEST(ColorAdd, LayersFillSlotsInKeyOrder) {
    std::string twenty = "[ColorAdd]\n";
    for (int i = 0; i < 20; ++i) twenty += "C" + std::to_string(i) + "=" + std::to_string(i) + ",1,2\n";
    ColorAddTable table = ColorAddTable::defaults();
    table.apply_pass(classic(twenty));
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(table.slots[i].name, "C" + std::to_string(i));
        EXPECT_EQ(rgb(table, i), (std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(i), 1, 2}));
    }
    // A later layer with three keys replaces slots 0 to 2 only.
    table.apply_pass(classic("[ColorAdd]\nA=9,9,9\nB=8,8,8\nC=7,7,7\n"));
    EXPECT_EQ(table.slots[2].name, "C");
    EXPECT_EQ(rgb(table, 2), (std::array<std::uint8_t, 3>{7, 7, 7}));
    EXPECT_EQ(table.slots[3].name, "C3");
    // A layer without the section changes nothing.
    const ColorAddTable before = table;
    table.apply_pass(classic("[General]\nX=1\n"));
    EXPECT_EQ(table, before);
}

TEST(ColorAdd, MissingComponentsCarryOverAndKeepTheLowByte) {
    ColorAddTable table;
    table.apply_pass(classic("[ColorAdd]\nFirst=10,20,30\nSecond=40\nThird=300,-1\nFourth=x\n"));
    EXPECT_EQ(rgb(table, 0), (std::array<std::uint8_t, 3>{10, 20, 30}));
    EXPECT_EQ(rgb(table, 1), (std::array<std::uint8_t, 3>{40, 20, 30}));
    EXPECT_EQ(rgb(table, 2), (std::array<std::uint8_t, 3>{44, 255, 30}));
    EXPECT_EQ(rgb(table, 3), (std::array<std::uint8_t, 3>{44, 255, 30}));
    EXPECT_FALSE(table.slots[4].name.has_value());
}

TEST(ColorAdd, ReadsAreNotedByTheRecorder) {
    ini::ReadRecorder recorder;
    ColorAddTable table;
    table.apply_pass(classic("[ColorAdd]\nRed=255,0,0\n"), {ini::IniDialect::Classic, &recorder});
    EXPECT_FALSE(recorder.reads().empty());
}

TEST(ColorAdd, ColourWordsAndSavedForm) {
    ColorAddTable table;
    table.slots[0].rgb = {255, 255, 255};
    table.slots[1].rgb = {31, 63, 31};
    table.slots[2].rgb = {0x12, 0x34, 0x56};
    EXPECT_EQ(table.pellux_word(0, true), 0xFFFFU);
    EXPECT_EQ(table.pellux_word(1, false), 0xFFFFU);
    EXPECT_EQ(table.rgb565_word(2), 0x1F0DFD6U);
    EXPECT_EQ(table.rgb565_word(16), 0U);
    EXPECT_EQ(table.pellux_word(16, true), 0U);
    EXPECT_EQ(table.pellux_word(16, false), 0U);

    table.slots[0].name = "A";
    const auto bytes = sc::serialize(table);
    ASSERT_TRUE(bytes.has_value());
    // Sixteen entries and no count: one named (1 + 8 + 1 + 3 bytes, the text
    // with its 64-bit length), fifteen unnamed (1 + 3 bytes each).
    EXPECT_EQ(bytes->size(), (1U + 8U + 1U + 3U) + 15U * 4U);
    EXPECT_EQ(sc::deserialize<ColorAddTable>(*bytes), table);
}

}  // namespace
}  // namespace zarnik::rules::readers
