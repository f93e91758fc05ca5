// Table tests of the extension-dialect value readers. Each case gives the
// value of key "K" (or its values layer by layer, or none for an absent key),
// the caller's current value and the value the reader must give.

#include "rules/ini/ozzar_readers.h"
#include "rules/ini/pellux_readers.h"
#include "rules/ini/thrane_readers.h"

#include <gtest/gtest.h>

#include <bit>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace zarnik::rules::ini {
namespace {

// The layers of key "K": none (absent), one value, or several projected.
struct Layers {
    Layers() = default;  // absent
    Layers(const char* one) : values{one} {}  // NOLINT(google-explicit-constructor)
    Layers(std::initializer_list<const char*> many) : values(many.begin(), many.end()), projected(true) {}
    std::vector<std::string> values;
    bool projected = false;

    IniSection section() const {
        if (!projected) {
            IniSection s{"S"};
            if (!values.empty()) s.set("K", values.front());
            return s;
        }
        IniFile projection;
        for (const auto& v : values) {
            IniSection layer{"S"};
            layer.set("K", v);
            projection.merge_rules_projection(IniFile::from_sections({layer}));
        }
        return projection.sections()[0];
    }
    std::string describe() const {
        if (values.empty()) return "(absent)";
        std::string out;
        for (const auto& v : values) out += (out.empty() ? "\"" : ", \"") + v + "\"";
        return out;
    }
};

template <typename T>
struct Case {
    Layers layers;
    T current;
    T want;
};

template <typename T, typename Reader>
void check_table(std::initializer_list<Case<T>> cases, Reader read) {
    for (const auto& c : cases) {
        const IniSection section = c.layers.section();
        EXPECT_EQ(read(section, c.current), c.want) << c.layers.describe();
    }
}

using OptBool = std::optional<bool>;
using OptRgb = std::optional<Rgb>;
using OptTriple = std::optional<IntTriple>;
using OptPair = std::optional<IntPair>;
using OptBits = std::optional<std::uint64_t>;
using OptDouble = std::optional<double>;

std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }

// A section "S" whose key "K" holds the value as given (untrimmed).
IniSection with(std::string_view value) {
    IniSection s{"S"};
    s.set("K", value);
    return s;
}

IniSection projected(std::initializer_list<const char*> values) { return Layers(values).section(); }

TEST(ExtensionReaders, ValueRules) {
    EXPECT_EQ(read_ozzar_int(projected({"5", " ", "x"}), "K", 1), 5);
    EXPECT_EQ(read_ozzar_coord3(with("1,2"), "K", {7, 8, 9}), (IntTriple{7, 8, 9}));
    EXPECT_EQ(read_thrane_coord3(with("1,2"), "K", {7, 8, 9}), (IntTriple{1, 2, 0}));
    EXPECT_EQ(read_pellux_coord3(with("1,2"), "K", {7, 8, 9}), (IntTriple{1, 2, 9}));
    EXPECT_EQ(read_thrane_coord3(with("x"), "K", {7, 8, 9}), (IntTriple{7, 8, 9}));

    using PP = std::pair<IntPair, std::uint8_t>;
    EXPECT_EQ(read_ozzar_partial_int_pair(with("7"), "K", {1, 2}, 0), (PP{{7, 2}, 1}));
    EXPECT_EQ(read_ozzar_partial_int_pair(with("7,8"), "K", {1, 2}, 0), (PP{{7, 8}, 2}));
    EXPECT_EQ(read_ozzar_partial_int_pair(with("x"), "K", {1, 2}, 0), (PP{{1, 2}, 0}));

    for (auto reset : {"<DEFAULT>", "  none  ", "<None>"}) {
        EXPECT_EQ(read_pellux_nullable_int(with(reset), "K", 3), std::nullopt) << reset;
    }
    EXPECT_EQ(read_pellux_nullable_int(with("nonesuch"), "K", 3), 3);
    EXPECT_EQ(read_pellux_nullable_int(with("12"), "K", 3), 12);
    EXPECT_EQ(read_ozzar_nullable_int(with("none"), "K", 3), 3);
    EXPECT_EQ(read_pellux_nullable_int(with("   "), "K", std::nullopt), std::nullopt);

    using OP = std::optional<IntPair>;
    EXPECT_EQ(read_pellux_nullable_int_pair(with("5"), "K", std::nullopt), std::nullopt);
    EXPECT_EQ(read_pellux_nullable_int_pair(with("5"), "K", OP{{1, 2}}), (OP{{5, 2}}));
    EXPECT_EQ(read_pellux_nullable_int_pair(with("x"), "K", OP{{1, 2}}), (OP{{1, 2}}));
    EXPECT_EQ(read_pellux_nullable_int_pair(with("5,6"), "K", std::nullopt), (OP{{5, 6}}));

    using OC = std::optional<ini::ini_value::Rgb>;
    EXPECT_EQ(read_ozzar_nullable_color(with("255,0,256"), "K", std::nullopt), std::nullopt);
    EXPECT_EQ(read_ozzar_nullable_color(with("-1,0,0"), "K", std::nullopt), std::nullopt);
    EXPECT_EQ(read_ozzar_nullable_color(with("65536,1,2"), "K", std::nullopt), (OC{{0, 1, 2}}));

    const std::pair<std::string_view, std::int32_t> emp[] = {{"InAir", -1}, {"12", 12}, {"yes", 1}, {"no", 0}, {"?", 0}};
    for (auto [v, want] : emp) EXPECT_EQ(read_ozzar_emp_threshold(with(v), "K", 7), want) << v;
    EXPECT_EQ(read_ozzar_emp_threshold(with("  "), "K", 7), 7);

    EXPECT_EQ(read_ozzar_leptons(with("1.5"), "K", 0), 384);
    EXPECT_EQ(read_ozzar_leptons(with("-0.3"), "K", 0), -76);
    EXPECT_EQ(read_ozzar_int_list(with("1,,x, 3"), "K"), (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(read_ozzar_int_list(with("x"), "K"), std::vector<std::int32_t>{});
    EXPECT_EQ(read_ozzar_int_list(with(" "), "K"), std::nullopt);
    EXPECT_EQ(read_ozzar_pcx_filename(with("MyPic.PCX"), "K"), "mypic.pcx");
    EXPECT_EQ(read_ozzar_csf_label(with(std::string(40, 'L')), "K", "dflt"), std::string(31, 'L'));
    EXPECT_EQ(read_ozzar_csf_label(with("  "), "K", "dflt"), "dflt");

    const std::string_view colors[] = {"Gold", "Red", "Teal"};
    EXPECT_EQ(read_ozzar_color_scheme_index(with("teal"), "K", 9, colors), 4);
    EXPECT_EQ(read_ozzar_color_scheme_index(with("none"), "K", 9, colors), -1);
    EXPECT_EQ(read_ozzar_color_scheme_index(with("Pink"), "K", 9, colors), 9);
    EXPECT_EQ(read_ozzar_mouse_cursor(with("RED"), "K", 9, colors), 1);

    EXPECT_EQ(read_ozzar_float_bits(with("0.5"), "K", 0), std::bit_cast<std::uint32_t>(0.5f));
    EXPECT_EQ(read_ozzar_double_bits(with("50%"), "K", 0), std::bit_cast<std::uint64_t>(0.5));
    EXPECT_EQ(read_pellux_double(with("1.5"), "K", 2.0), 1.5);
    EXPECT_EQ(read_pellux_color(with("1,2"), "K", {4, 5, 6}), (ini::ini_value::Rgb{4, 5, 6}));
    EXPECT_EQ(read_pellux_int(with("3,4,x"), "K", 9), 3);
}

TEST(OzzarReaders, Bool) {
    check_table<bool>(
        {
            {"yes", false, true},
            {"No", true, false},
            {"1", false, true},
            {"0", true, false},
            {"true", false, true},
            {"F", true, false},
            {" yes", false, true},  // trimmed first, unlike the classic reader
            {"maybe", true, true},
            {"maybe", false, false},
            {"   ", true, true},
            {{}, true, true},
            {{"yes", "maybe"}, false, true},
            {{"yes", "no"}, true, false},
        },
        [](const IniSection& s, bool current) { return read_ozzar_bool(s, "K", current); });
}

TEST(OzzarReaders, NullableInt) {
    check_table<Nullable32>(
        {
            {"12", 3, 12},
            {"-7", 3, -7},
            {"$1F", 3, 1},  // decimal after '$'
            {"$ff", 3, 3},
            {"1Fh", 3, 31},
            {"12abc", 3, 12},
            {"abc", 3, 3},
            {"abc", std::nullopt, std::nullopt},
            {"$", 3, 3},
            {"none", 3, 3},  // the Ozzar readers know no reset words
            {"  ", 3, 3},
            {{}, std::nullopt, std::nullopt},
            {{"5", "x"}, 3, 5},
            {{"5", "6"}, std::nullopt, 6},
        },
        [](const IniSection& s, Nullable32 current) { return read_ozzar_nullable_int(s, "K", current); });
}

TEST(OzzarReaders, NullableBool) {
    check_table<OptBool>(
        {
            {"yes", std::nullopt, true},
            {"n", true, false},
            {"none", true, false},  // the first letter decides
            {"x", std::nullopt, std::nullopt},
            {"x", true, true},
            {" ", false, false},
            {{}, std::nullopt, std::nullopt},
            {{"1", "?"}, std::nullopt, true},
        },
        [](const IniSection& s, OptBool current) { return read_ozzar_nullable_bool(s, "K", current); });
}

TEST(OzzarReaders, NullableColor) {
    check_table<OptRgb>(
        {
            {"10, 20 ,30", std::nullopt, Rgb{10, 20, 30}},
            {"1,2,3,4", std::nullopt, Rgb{1, 2, 3}},
            {"255,0,256", Rgb{9, 9, 9}, Rgb{9, 9, 9}},
            {"-1,0,0", std::nullopt, std::nullopt},  // -1 is 0xFFFF in its low half
            {"65536,1,2", std::nullopt, Rgb{0, 1, 2}},  // only the low half is checked
            {"1,2", Rgb{9, 9, 9}, Rgb{9, 9, 9}},
            {"none", Rgb{9, 9, 9}, Rgb{9, 9, 9}},
            {{}, Rgb{9, 9, 9}, Rgb{9, 9, 9}},
        },
        [](const IniSection& s, OptRgb current) { return read_ozzar_nullable_color(s, "K", current); });
}

TEST(OzzarReaders, NullableCoord3) {
    check_table<OptTriple>(
        {
            {"1,2,3", std::nullopt, IntTriple{1, 2, 3}},
            {"-1, 0,5", std::nullopt, IntTriple{-1, 0, 5}},
            {"1,2", IntTriple{7, 8, 9}, IntTriple{7, 8, 9}},
            {"a,b,c", std::nullopt, std::nullopt},
            {{}, IntTriple{7, 8, 9}, IntTriple{7, 8, 9}},
            {{"1,2,3", "4,5"}, std::nullopt, IntTriple{1, 2, 3}},
        },
        [](const IniSection& s, OptTriple current) { return read_ozzar_nullable_coord3(s, "K", current); });
}

TEST(OzzarReaders, NullableLeptons) {
    // A cell is 256 leptons; the value is cut toward zero.
    check_table<Nullable32>(
        {
            {"1.5", std::nullopt, 384},
            {"-0.3", std::nullopt, -76},
            {"50%", std::nullopt, 128},
            {"0", 5, 0},
            {"x", 5, 5},
            {{}, std::nullopt, std::nullopt},
        },
        [](const IniSection& s, Nullable32 current) { return read_ozzar_nullable_leptons(s, "K", current); });
}

TEST(OzzarReaders, NullableDoubleBits) {
    // The decimal value is cut toward zero: 0.1 lies just below its closest double.
    check_table<OptBits>(
        {
            {"0.5", std::nullopt, bits(0.5)},
            {"50%", std::nullopt, bits(0.5)},
            {"0.1", std::nullopt, bits(0.1) - 1},
            {"-2", std::nullopt, bits(-2.0)},
            {"x", bits(1.0), bits(1.0)},
            {{}, std::nullopt, std::nullopt},
        },
        [](const IniSection& s, OptBits current) { return read_ozzar_nullable_double_bits(s, "K", current); });
}

TEST(PelluxReaders, IntPair) {
    check_table<IntPair>(
        {
            {"5", {1, 2}, {5, 2}},
            {"5,6", {1, 2}, {5, 6}},
            {" 5 , 6 ", {1, 2}, {5, 6}},
            {"5,x", {1, 2}, {5, 2}},
            {",6", {1, 2}, {1, 2}},
            {"x", {1, 2}, {1, 2}},
            {"$10,11h", {1, 2}, {10, 17}},
            {{}, {1, 2}, {1, 2}},
            {{"1,2", "3"}, {0, 0}, {3, 2}},
        },
        [](const IniSection& s, IntPair current) { return read_pellux_int_pair(s, "K", current); });
}

TEST(PelluxReaders, NullableInt) {
    check_table<Nullable32>(
        {
            {"<DEFAULT>", 3, std::nullopt},
            {"  none  ", 3, std::nullopt},
            {"<None>", 3, std::nullopt},
            {"nonesuch", 3, 3},
            {"12", 3, 12},
            {"   ", 3, 3},
            {"x", std::nullopt, std::nullopt},
            {{}, 3, 3},
            {{"7", "<default>"}, 3, std::nullopt},
            {{"<default>", "7"}, 3, 7},
        },
        [](const IniSection& s, Nullable32 current) { return read_pellux_nullable_int(s, "K", current); });
}

TEST(PelluxReaders, NullableBool) {
    check_table<OptBool>(
        {
            {"<default>", true, std::nullopt},
            {"none", true, std::nullopt},  // a reset word before the first-letter rule
            {"no", true, false},
            {"yes", std::nullopt, true},
            {"x", false, false},
            {{}, std::nullopt, std::nullopt},
        },
        [](const IniSection& s, OptBool current) { return read_pellux_nullable_bool(s, "K", current); });
}

TEST(PelluxReaders, NullableColor) {
    check_table<OptRgb>(
        {
            {"1,2,3", std::nullopt, Rgb{1, 2, 3}},
            {"1, 2, 3", std::nullopt, Rgb{1, 2, 3}},
            {"255,255,255", std::nullopt, Rgb{255, 255, 255}},
            {"256,0,0", Rgb{9, 9, 9}, Rgb{9, 9, 9}},
            {"-1,0,0", Rgb{9, 9, 9}, Rgb{9, 9, 9}},
            {"1,2", Rgb{9, 9, 9}, Rgb{9, 9, 9}},
            {"1,2,", Rgb{9, 9, 9}, Rgb{9, 9, 9}},
            {"1 ,2,3", Rgb{9, 9, 9}, Rgb{9, 9, 9}},
            {"<Default>", Rgb{9, 9, 9}, std::nullopt},
            {{}, Rgb{9, 9, 9}, Rgb{9, 9, 9}},
        },
        [](const IniSection& s, OptRgb current) { return read_pellux_nullable_color(s, "K", current); });
}

TEST(PelluxReaders, NullableCoord3) {
    check_table<OptTriple>(
        {
            {"1,2,3", std::nullopt, IntTriple{1, 2, 3}},
            {"1,2", IntTriple{7, 8, 9}, IntTriple{7, 8, 9}},
            {"none", IntTriple{7, 8, 9}, std::nullopt},
            {{}, IntTriple{7, 8, 9}, IntTriple{7, 8, 9}},
        },
        [](const IniSection& s, OptTriple current) { return read_pellux_nullable_coord3(s, "K", current); });
}

TEST(PelluxReaders, NullableDouble) {
    // Read as the nearest single, then widened; '%' is one single multiply by 0.01.
    check_table<OptDouble>(
        {
            {"1.5", std::nullopt, 1.5},
            {"0.1", std::nullopt, static_cast<double>(0.1f)},
            {"50%", std::nullopt, 0.5},
            {"1e400", 2.0, 2.0},   // not finite
            {"1e-400", 2.0, 2.0},  // underflows to zero from a non-zero value
            {"0", 2.0, 0.0},
            {"abc", 2.0, 2.0},
            {"<default>", 2.0, std::nullopt},
            {{}, 2.0, 2.0},
        },
        [](const IniSection& s, OptDouble current) { return read_pellux_nullable_double(s, "K", current); });
}

TEST(PelluxReaders, NullableIntPair) {
    check_table<OptPair>(
        {
            {"5", std::nullopt, std::nullopt},  // a fresh pair needs both fields
            {"5", IntPair{1, 2}, IntPair{5, 2}},
            {"x", IntPair{1, 2}, IntPair{1, 2}},
            {"5,6", std::nullopt, IntPair{5, 6}},
            {"none", IntPair{1, 2}, std::nullopt},
            {{}, IntPair{1, 2}, IntPair{1, 2}},
        },
        [](const IniSection& s, OptPair current) { return read_pellux_nullable_int_pair(s, "K", current); });
}

}  // namespace
}  // namespace zarnik::rules::ini
