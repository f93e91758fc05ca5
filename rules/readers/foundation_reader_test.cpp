#include "rules/readers/foundation_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace zarnik::rules::readers {
namespace {

using ini::IniFile;
using ini::IniSection;

using model::CellOffset;
using model::Foundation;

IniFile art(std::string_view text) { return IniFile::from_str(text, ini::IniDialect::Classic); }

Foundation custom_from(std::string_view body) {
    Foundation f;
    const IniFile ini = art(std::string("[IMG]\n") + std::string(body));
    read_custom_pass(f, ini.section_or_empty("IMG"));
    return f;
}

TEST(FoundationReader, StockPassImageThenOwnSection) {
    struct Case {
        const char* text;
        std::uint8_t row;
    } cases[] = {
        {"[IMG]\nFoundation=3x3\n[TYPE]\nFoundation=1x1\n", 6},
        {"[IMG]\nFoundation=3x3\n[TYPE]\nFoundation=2x2\n", 3},
        {"[IMG]\nFoundation=3x3\n[TYPE]\nX=1\n", 6},
        {"[IMG]\nFoundation=3x3\n[TYPE]\nFoundation=Bogus\n", 6},
        {"[IMG]\nFoundation=3x3Refinery\n", 9},
        {"[IMG]\nFoundation=3x3Refinery123456\n", 0},
        {"[OTHER]\n", 5},  // neither section gives a value: the current row stays
    };
    for (const auto& c : cases) {
        Foundation f = Foundation::stock(5);
        read_stock_pass(f, "IMG", "TYPE", art(c.text), {});
        ASSERT_TRUE(f.stock_row());
        EXPECT_EQ(*f.stock_row(), c.row) << c.text;
    }
    Foundation custom = Foundation::invalid_custom();
    read_stock_pass(custom, "IMG", "TYPE", art("[IMG]\nFoundation=3x3\n"), {});
    EXPECT_EQ(custom, Foundation::invalid_custom());
}

TEST(FoundationReader, CustomCellsAreSortedDedupedAndCutAtTheEndMarker) {
    const Foundation f = custom_from(
        "Foundation=cUsToM\nFoundation.X=3\nFoundation.Y=2\n"
        "Foundation.0=2,0\nFoundation.1=0,1\nFoundation.2=2,0\nFoundation.3=0,0\nFoundation.4=32767,32767\n"
        "Foundation.5=70000,5\n");
    const auto* c = f.custom_shape();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->cells, (std::vector<CellOffset>{{0, 0}, {0, 1}, {2, 0}, {4464, 5}}));
    EXPECT_EQ(c->outline, std::vector<CellOffset>(11, model::kFoundationEndMarker));
    EXPECT_TRUE(f.valid());
}

TEST(FoundationReader, CustomCellListStopsAtAGapAndAtTheArea) {
    const Foundation gap = custom_from(
        "Foundation=Custom\nFoundation.X=3\nFoundation.Y=2\nFoundation.0=0,0\nFoundation.1=1,0\n"
        "Foundation.3=2,1\n");
    EXPECT_EQ(gap.custom_shape()->cells, (std::vector<CellOffset>{{0, 0}, {1, 0}}));
    const Foundation area = custom_from(
        "Foundation=Custom\nFoundation.X=1\nFoundation.Y=1\nFoundation.0=0,0\nFoundation.1=1,0\n");
    EXPECT_EQ(area.custom_shape()->cells, (std::vector<CellOffset>{{0, 0}}));
    const Foundation empty_value = custom_from(
        "Foundation=Custom\nFoundation.X=2\nFoundation.Y=1\nFoundation.0=  \nFoundation.1=1,0\n");
    EXPECT_TRUE(empty_value.custom_shape()->cells.empty());
}

TEST(FoundationReader, OutlineLengthAndLimits) {
    const Foundation twelve = custom_from(
        "Foundation=Custom\nFoundation.X=1\nFoundation.Y=1\nFoundationOutline.Length=12\n"
        "FoundationOutline.1=-1,-2\n");
    const auto& outline = twelve.custom_shape()->outline;
    ASSERT_EQ(outline.size(), 13u);
    EXPECT_EQ(outline[0], model::kFoundationEndMarker);
    EXPECT_EQ(outline[1], (CellOffset{-1, -2}));

    struct Case {
        const char* keys;
        bool invalid;
    } cases[] = {
        {"Foundation.X=-1\nFoundation.Y=1\n", true},
        {"Foundation.X=65536\nFoundation.Y=1\n", true},
        {"Foundation.X=65535\nFoundation.Y=65535\n", true},
        {"Foundation.X=1\nFoundation.Y=1\nFoundationOutline.Length=1048577\n", true},
        {"Foundation.X=1\nFoundation.Y=1\nFoundationOutline.Length=-5\n", false},
        {"Foundation.X=0\nFoundation.Y=4\n", false},
    };
    for (const auto& c : cases) {
        const Foundation f = custom_from(std::string("Foundation=Custom\n") + c.keys);
        EXPECT_EQ(f == Foundation::invalid_custom(), c.invalid) << c.keys;
        if (!c.invalid) {
            EXPECT_TRUE(f.valid());
            EXPECT_EQ(f.custom_shape()->outline.size(), 11u);
        }
    }
}

TEST(FoundationReader, LongestAcceptedOutline) {
    const Foundation f = custom_from("Foundation=Custom\nFoundation.X=1\nFoundation.Y=1\nFoundationOutline.Length=1048576\n");
    ASSERT_TRUE(f.custom_shape());
    EXPECT_EQ(f.custom_shape()->outline.size(), 1048577u);
    EXPECT_TRUE(f.valid());
}

TEST(FoundationReader, CustomIsFinalAndOtherValuesAreLeftToTheStockPass) {
    Foundation f = custom_from("Foundation=Custom\nFoundation.X=2\nFoundation.Y=1\nFoundation.0=1,0\n");
    ASSERT_TRUE(f.custom_shape());
    const Foundation kept = f;
    read_stock_pass(f, "IMG", "TYPE", art("[IMG]\nFoundation=3x3\n"), {});
    const IniFile again = art("[IMG]\nFoundation=Custom\nFoundation.X=1\nFoundation.Y=1\n");
    read_custom_pass(f, again.section_or_empty("IMG"));
    EXPECT_EQ(f, kept);

    EXPECT_EQ(custom_from("Foundation=3x3\nFoundation.X=2\n"), Foundation::stock(0));
    EXPECT_EQ(custom_from("Foundation=Customs\n"), Foundation::stock(0));
}

TEST(FoundationReader, CustomReadsAreAttributedToOzzar) {
    const IniFile ini = art("[IMG]\nFoundation=Custom\nFoundation.X=1\nFoundation.Y=1\nFoundation.0=0,0\n");
    Foundation f;
    ini::ReadRecorder recorder;
    read_custom_pass(f, ini::SectionReader(ini.section_or_empty("IMG"), {ini::IniDialect::Ozzar, &recorder}));
    EXPECT_TRUE(ini::KeyReads::found(recorder.reads().ozzar_keys(), "IMG", "Foundation.X"));
    EXPECT_TRUE(ini::KeyReads::found(recorder.reads().ozzar_keys(), "IMG", "Foundation.0"));
    EXPECT_EQ(recorder.depth(ini::ReadGate::Ozzar), 0u);
}

}  // namespace
}  // namespace zarnik::rules::readers
