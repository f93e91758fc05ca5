#include "rules/ini/classic_readers.h"

#include "rules/ini/pellux_readers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>

namespace zarnik::rules::ini {
namespace {

// A section "S" whose key "K" holds the value as given (untrimmed).
IniSection with(std::string_view value) {
    IniSection s{"S"};
    s.set("K", value);
    return s;
}

// A projection section "S" whose key "K" took the values layer by layer.
IniSection projected(std::initializer_list<std::string_view> values) {
    IniFile projection;
    for (auto v : values) projection.merge_rules_projection(IniFile::from_sections({with(v)}));
    return projection.sections()[0];
}

const IniSection kAbsent{"S"};

TEST(ClassicReaders, Integers) {
    const std::pair<std::string_view, std::int32_t> ints[] = {
        {"  -7", -7}, {"", 0}, {"   ", 0}, {"$", 5}, {"99h", 153}, {"ABh", 171}, {"4294967295", -1},
        {"$1F", 31}, {"$-10", -16}, {"1Fh", 31}, {"0x10", 0}, {"12abc", 12}, {"$zz", 5},
    };
    for (auto [v, want] : ints) EXPECT_EQ(read_int(with(v), "K", 5), want) << '"' << v << '"';
    EXPECT_EQ(read_int(kAbsent, "K", 5), 5);
    EXPECT_EQ(read_int_value(with("h"), "K"), std::nullopt);
    EXPECT_EQ(read_int_value(with("  "), "K"), 0);
    EXPECT_EQ(read_int_value(projected({"3", "$zz"}), "K"), 3);

    const std::pair<std::string_view, std::int32_t> speeds[] = {
        {"-1", 9}, {"$FFFFFFFF", 9}, {"-5", 0}, {"1000", 255}, {"", 0}, {"4", 10}, {"50", 128}, {"99", 253},
        {"100", 255},
    };
    for (auto [v, want] : speeds) EXPECT_EQ(read_speed(with(v), "K", 9), want) << v;
    for (std::int32_t c = 0; c <= 100; ++c) {
        EXPECT_EQ(read_speed(with(std::to_string(c)), "K", 9), c == 100 ? 255 : c * 256 / 100) << c;
    }
    EXPECT_EQ(read_techno_speed(with("150"), "K", 9), 100);
    EXPECT_EQ(read_techno_speed(with("-3"), "K", 9), 0);
    EXPECT_EQ(read_techno_speed(with("-1"), "K", 9), 9);
}

TEST(ClassicReaders, BooleansAndFloats) {
    const std::pair<std::string_view, bool> bools[] = {
        {"yes", true}, {"True", true}, {"1", true}, {"no", false}, {"false", false}, {"N", false},
        {" yes", false}, {"on", false}, {"x", false}, {"", false},
    };
    for (auto [v, want] : bools) EXPECT_EQ(read_bool(with(v), "K", false), want) << '"' << v << '"';
    EXPECT_TRUE(read_bool(with(" yes"), "K", true));  // a leading blank keeps the default
    EXPECT_TRUE(read_bool(projected({"yes", "maybe"}), "K", false));
    EXPECT_FALSE(read_bool(projected({"yes", "no"}), "K", true));
    EXPECT_EQ(read_bool_value(with(""), "K"), std::nullopt);
    EXPECT_EQ(read_bool_value(with("q"), "K"), std::nullopt);

    EXPECT_EQ(read_double(projected({"1.5", "abc"}), "K", 7.0), 0.0);
    EXPECT_EQ(read_double(with("0.1"), "K", 7.0), static_cast<double>(0.1f));
    EXPECT_EQ(read_double(kAbsent, "K", 7.0), 7.0);
    EXPECT_EQ(read_double_bits(with("0.5"), "K", 0), std::bit_cast<std::uint64_t>(0.5));
    EXPECT_EQ(read_double_to_float(with("0.1"), "K", 2.0f), 0.1f);

    const std::pair<std::string_view, std::int32_t> ranges[] = {
        {"5", 1280}, {"1.5", 384}, {"0.1", 25}, {"-1", 77}, {"-1.0", 77}, {"-2", -512}, {"x", 0}, {"-1.5", -384},
    };
    for (auto [v, want] : ranges) EXPECT_EQ(read_range(with(v), "K", 77), want) << v;
    EXPECT_EQ(read_range(projected({"2", "-1"}), "K", 77), 512);

    // Talk bubble time: seconds in the file, frames out.
    IniSection bubble{"S"};
    for (std::uint32_t frames : {0u, 1u, 59u, 60u, 90u, 12345u, 200000u}) {
        EXPECT_EQ(read_talk_bubble_time(bubble, frames), static_cast<std::int32_t>(frames)) << frames;
    }
    bubble.set("TalkBubbleTime", "2.5");
    EXPECT_EQ(read_talk_bubble_time(bubble, 60), 150);

    EXPECT_EQ(read_campaign_score_time(with("1:02:03"), "K", 9), (3600 + 2 * 60 + 3) * 60);
}

TEST(ClassicReaders, TextsListsAndNames) {
    EXPECT_EQ(read_string(with("  abcdef"), "K", "dflt", 5), "ab");
    EXPECT_EQ(read_string(kAbsent, "K", "  long default ", 6), "lon");  // five characters kept, then trimmed
    EXPECT_EQ(read_string(with("abc"), "K", "d", 0), "");
    EXPECT_EQ(read_name(projected({"Foo", "   "}), "K", 32), "Foo");
    EXPECT_EQ(read_name(with("   "), "K", 32), std::nullopt);
    EXPECT_EQ(read_name(with("abc"), "K", 0), std::nullopt);

    using L = std::vector<std::string_view>;
    EXPECT_EQ(read_list(with(",a,,b c,"), "K", 128), (L{"a", "b c"}));
    EXPECT_EQ(read_trimmed_list(with(" a , b"), "K", 128), (L{"a", "b"}));
    EXPECT_EQ(read_trimmed_list(with("a\t, b"), "K", 128), (L{"a\t", "b"}));
    EXPECT_EQ(read_int_list(with("1,x,3"), "K"), (std::vector<std::int32_t>{1, 0, 3}));
    EXPECT_EQ(read_list(kAbsent, "K", 128), std::nullopt);

    IniSection packed = IniFile::from_str("[S]\n1=abc\n2= de \n", IniDialect::Classic).sections()[0];
    packed.set("3", std::string(130, 'z') + "tail");
    EXPECT_EQ(read_packed_text(packed), "abcde" + std::string(127, 'z'));

    const std::pair<std::string_view, std::int32_t> factories[] = {
        {"unittype", 40}, {"Temporal", 70}, {"RadSite", 69}, {"Foo", 0}, {"", 0}, {"DiskLaser", 73}, {"<none>", 0},
    };
    for (auto [v, want] : factories) EXPECT_EQ(read_factory(with(v), "K", 5), want) << v;
    EXPECT_EQ(read_edge(with("NORTH"), "K", 7), 0);
    EXPECT_EQ(read_edge(with("Air"), "K", 7), 4);
    EXPECT_EQ(read_edge(with("Up"), "K", 7), -1);
    EXPECT_EQ(read_edge(with(""), "K", 7), 7);
    IniSection cat{"S"};
    for (auto [v, want] : {std::pair<std::string_view, std::int32_t>{"afv", 4}, {"Armored Fighting Vehicle", 4},
                           {"Tank", -1}, {"airlift", 10}}) {
        cat.set("Category", v);
        EXPECT_EQ(read_techno_type_category(cat, 9), want) << v;
    }
    const std::string_view extra[] = {"MyAction"};
    EXPECT_EQ(read_action_name_with(with("nuke"), "K", extra), "Nuke");
    EXPECT_EQ(read_action_name_with(with("Foo"), "K", extra), "None");
    EXPECT_EQ(read_action_name_with(with("myaction"), "K", extra), "MyAction");
    EXPECT_EQ(read_action_name_with(kAbsent, "K", extra), std::nullopt);
    IniSection alpha{"S"};
    alpha.set("AlphaImage", "  " + std::string(30, 'a'));
    EXPECT_EQ(read_object_alpha_image(alpha, "old"), std::string(22, 'a'));
    auto speed_type = [](std::string_view name) -> std::uint8_t { return name == "Track" ? 1 : 255; };
    EXPECT_EQ(read_speed_type(with("Track"), "K", 0, speed_type), 1);
    EXPECT_EQ(read_speed_type(with(""), "K", 3, speed_type), 3);
}

TEST(ClassicReaders, HexUnits) {
    // The fill unit is the low half of the section name's padded CRC ("A" gives 0x8531 by zlib).
    IniSection a{"A"};
    a.set("K", "zz");
    auto units = read_comma_hex_utf16(a, "K", {}, 10);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0], 0x8531);
    a.set("K", "48,69");
    EXPECT_EQ(read_comma_hex_utf16(a, "K", {}, 10), (std::vector<std::uint16_t>{0x48, 0x69}));
}

TEST(CompositeReaders, NumbersPairsAndRects) {
    using P = IntPair;
    using T = IntTriple;
    using R = IntRect;
    const std::pair<std::string_view, P> minmax[] = {
        {"1,2", {1, 2}}, {" -1 , 2", {5, 6}}, {"3", {5, 6}}, {"1,2,3", {1, 2}}, {"", {5, 6}},
    };
    for (auto [v, want] : minmax) EXPECT_EQ(read_minmax(with(v), "K", {5, 6}), want) << v;
    EXPECT_EQ(read_coord3_fold(with("4,5"), "K", {1, 2, 3}), (T{1, 2, 3}));
    EXPECT_EQ(read_coord3_fold(with("4,5,6"), "K", {1, 2, 3}), (T{4, 5, 6}));
    EXPECT_EQ(read_coord3_fold(projected({"4,5,6", "x"}), "K", {1, 2, 3}), (T{4, 5, 6}));
    EXPECT_EQ(read_coord_tokens(with("1,2"), "K", {9, 9, 9}), (T{1, 2, 0}));
    EXPECT_EQ(read_coord_tokens(with(",,"), "K", {9, 9, 9}), (T{0, 0, 0}));  // missing pieces give 0
    EXPECT_EQ(read_float_tokens(with("1.5,x"), "K", {9, 9, 9}), (std::array<float, 3>{1.5f, 0.0f, 0.0f}));
    EXPECT_EQ(read_rect(kAbsent, "K", {1, 1, 50, 50}), (R{0, 0, 0, 0}));
    EXPECT_EQ(read_rect(with("0,0,64"), "K", {1, 1, 50, 50}), (R{0, 0, 64, 50}));
    EXPECT_EQ(read_rect(with("5"), "K", {1, 1, 50, 50}), (R{5, 1, 50, 50}));
    EXPECT_EQ(read_int_fields_present(with("10,20"), "K", 64, std::optional<T>{}, T{0, 0, 0}), (T{10, 20, 0}));
    EXPECT_EQ(read_int_fields_present(with("x"), "K", 64, std::optional<T>{}, T{0, 0, 0}), (T{0, 0, 0}));
    EXPECT_EQ(read_int_fields_present(with("1"), "K", 64, std::optional<P>{P{7, 8}}, P{0, 0}), (P{1, 8}));
    EXPECT_EQ(read_int_fields_present(kAbsent, "K", 64, std::optional<P>{}, P{0, 0}), std::nullopt);
}

TEST(CompositeReaders, ColoursSchemesHousesPips) {
    using C = ini::ini_value::Rgb;
    EXPECT_EQ(read_color_rgb(with("255,128,0"), "K", {1, 2, 3}), (C{255, 128, 0}));
    EXPECT_EQ(read_color_rgb(with("255,128"), "K", {1, 2, 3}), (C{1, 2, 3}));
    EXPECT_EQ(read_color_rgb(with("300,-1,0"), "K", {1, 2, 3}), (C{44, 255, 0}));
    IntTriple scratch{1, 2, 3};
    EXPECT_EQ(read_color_rgb(with("9"), "K", {7, 7, 7}, &scratch), (C{9, 2, 3}));
    EXPECT_EQ(scratch, (IntTriple{9, 2, 3}));
    EXPECT_EQ(read_color_list(with("(255,0,0),(0,0,255)"), "K"), (std::vector<C>{{255, 0, 0}, {0, 0, 255}}));
    EXPECT_EQ(read_color_list(with("(1,2,3),(4,5"), "K"), (std::vector<C>{{1, 2, 3}}));
    EXPECT_EQ(read_color_list(with("1,2,3"), "K"), (std::vector<C>{{0, 2, 0}}));

    const std::string_view schemes[] = {"A", "B", "C"};
    EXPECT_EQ(read_color_scheme(with("b"), "K", 0, schemes), 3);
    EXPECT_EQ(read_color_scheme(with("Z"), "K", 8, schemes), 8);
    EXPECT_EQ(read_color_scheme(kAbsent, "K", 5, schemes), 5);

    const std::string_view houses[] = {"Americans", "Ruvures"};
    EXPECT_EQ(read_houses_list(with("Ruvures,Foo"), "K", 0, houses), static_cast<std::int32_t>(0x80000002u));
    EXPECT_EQ(read_houses_list(with("soviets"), "K", 0, houses), static_cast<std::int32_t>(0x80000000u));
    EXPECT_EQ(read_houses_list(with(","), "K", 9, houses), 0);
    EXPECT_EQ(read_houses_list(kAbsent, "K", 9, houses), 9);

    EXPECT_EQ(read_pip_with(with("Red"), "K", 0, true), 4);
    EXPECT_EQ(read_pip_with(with("purple"), "K", 0, true), 1);
    EXPECT_EQ(read_pip_with(kAbsent, "K", 6, true), 6);
    EXPECT_EQ(read_pip_with(kAbsent, "K", 3, false), 4);
    EXPECT_EQ(read_pip_with(kAbsent, "K", 11, false), 1);
    EXPECT_EQ(read_pip_with(with("6"), "K", 2, false), 1);  // classic: not a frame name

    const ReadContext ozzar{IniDialect::Ozzar};
    const IniSection six = with("6"), negative = with("-2"), named = with("PersonBlue");
    EXPECT_EQ(read_pip_with({six, ozzar}, "K", 2, false), 6);
    EXPECT_EQ(read_pip_with({negative, ozzar}, "K", 2, false), 2);
    EXPECT_EQ(read_pip_with({named, ozzar}, "K", 2, false), 11);

    // The Ozzar dialect reads a house list of up to 2047 characters, the classic one 127.
    std::string long_list(130, ',');
    long_list += "Ruvures";
    const IniSection houses_far = with(long_list);
    EXPECT_EQ(read_houses_list(houses_far, "K", 9, houses), 0);
    EXPECT_EQ(read_houses_list({houses_far, ozzar}, "K", 9, houses), 2);
}

TEST(GenericReaders, ClosureSteps) {
    // A buffer of 0 returns the current value without reading.
    EXPECT_EQ(read_string_with(with("7"), "K", 0, 3, [](std::size_t, int, std::string_view) { return 99; }), 3);
    // Each projected value runs the step, in layer order; the cut is size - 1.
    std::vector<std::string> seen;
    read_string_with(projected({"ab", "   ", "cdef"}), "K", 3, 0, [&](std::size_t cut, int cur, std::string_view v) {
        EXPECT_EQ(cut, 2u);
        seen.emplace_back(v);
        return cur + 1;
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"ab", "cd"}));
    // The double reader hands over the classic float read of each value.
    double pitch = read_double_with(with("90"), "K", -1.0, [](double, double d) { return d; });
    EXPECT_EQ(pitch, 90.0);
    EXPECT_EQ(read_double_with(with("abc"), "K", 5.0, [](double, double d) { return d; }), 0.0);
    auto selfheal = read_pellux_nullable_with<std::uint8_t>(with("Units"), "K", std::nullopt, [](std::string_view v)
                                                                           -> std::optional<std::uint8_t> {
        if (v == "Units") return 2;
        return std::nullopt;
    });
    EXPECT_EQ(selfheal, 2);
}

}  // namespace
}  // namespace zarnik::rules::ini
