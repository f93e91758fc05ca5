#include "rules/ini/ini_parser.h"

#include "rules/ini/ozzar_switch.h"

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
    for (auto [v, want] : ints) EXPECT_EQ(with(v).read_int("K", 5), want) << '"' << v << '"';
    EXPECT_EQ(kAbsent.read_int("K", 5), 5);
    EXPECT_EQ(with("h").read_int_value("K"), std::nullopt);
    EXPECT_EQ(with("  ").read_int_value("K"), 0);
    EXPECT_EQ(projected({"3", "$zz"}).read_int_value("K"), 3);

    const std::pair<std::string_view, std::int32_t> speeds[] = {
        {"-1", 9}, {"$FFFFFFFF", 9}, {"-5", 0}, {"1000", 255}, {"", 0}, {"4", 10}, {"50", 128}, {"99", 253},
        {"100", 255},
    };
    for (auto [v, want] : speeds) EXPECT_EQ(with(v).read_speed("K", 9), want) << v;
    for (std::int32_t c = 0; c <= 100; ++c) {
        EXPECT_EQ(with(std::to_string(c)).read_speed("K", 9), c == 100 ? 255 : c * 256 / 100) << c;
    }
    EXPECT_EQ(with("150").read_techno_speed("K", 9), 100);
    EXPECT_EQ(with("-3").read_techno_speed("K", 9), 0);
    EXPECT_EQ(with("-1").read_techno_speed("K", 9), 9);
}

TEST(ClassicReaders, BooleansAndFloats) {
    const std::pair<std::string_view, bool> bools[] = {
        {"yes", true}, {"True", true}, {"1", true}, {"no", false}, {"false", false}, {"N", false},
        {" yes", false}, {"on", false}, {"x", false}, {"", false},
    };
    for (auto [v, want] : bools) EXPECT_EQ(with(v).read_bool("K", false), want) << '"' << v << '"';
    EXPECT_TRUE(with(" yes").read_bool("K", true));  // a leading blank keeps the default
    EXPECT_TRUE(projected({"yes", "maybe"}).read_bool("K", false));
    EXPECT_FALSE(projected({"yes", "no"}).read_bool("K", true));
    EXPECT_EQ(with("").read_bool_value("K"), std::nullopt);
    EXPECT_EQ(with("q").read_bool_value("K"), std::nullopt);

    EXPECT_EQ(projected({"1.5", "abc"}).read_double("K", 7.0), 0.0);
    EXPECT_EQ(with("0.1").read_double("K", 7.0), static_cast<double>(0.1f));
    EXPECT_EQ(kAbsent.read_double("K", 7.0), 7.0);
    EXPECT_EQ(with("0.5").read_double_bits("K", 0), std::bit_cast<std::uint64_t>(0.5));
    EXPECT_EQ(with("0.1").read_double_to_float("K", 2.0f), 0.1f);

    const std::pair<std::string_view, std::int32_t> ranges[] = {
        {"5", 1280}, {"1.5", 384}, {"0.1", 25}, {"-1", 77}, {"-1.0", 77}, {"-2", -512}, {"x", 0}, {"-1.5", -384},
    };
    for (auto [v, want] : ranges) EXPECT_EQ(with(v).read_range("K", 77), want) << v;
    EXPECT_EQ(projected({"2", "-1"}).read_range("K", 77), 512);

    // Talk bubble time: seconds in the file, frames out.
    IniSection bubble{"S"};
    for (std::uint32_t frames : {0u, 1u, 59u, 60u, 90u, 12345u, 200000u}) {
        EXPECT_EQ(bubble.read_talk_bubble_time(frames), static_cast<std::int32_t>(frames)) << frames;
    }
    bubble.set("TalkBubbleTime", "2.5");
    EXPECT_EQ(bubble.read_talk_bubble_time(60), 150);

    EXPECT_EQ(with("1:02:03").read_campaign_score_time("K", 9), (3600 + 2 * 60 + 3) * 60);
}

TEST(ClassicReaders, TextsListsAndNames) {
    EXPECT_EQ(with("  abcdef").read_string("K", "dflt", 5), "ab");
    EXPECT_EQ(kAbsent.read_string("K", "  long default ", 6), "lon");  // five characters kept, then trimmed
    EXPECT_EQ(with("abc").read_string("K", "d", 0), "");
    EXPECT_EQ(projected({"Foo", "   "}).read_name("K", 32), "Foo");
    EXPECT_EQ(with("   ").read_name("K", 32), std::nullopt);
    EXPECT_EQ(with("abc").read_name("K", 0), std::nullopt);

    using L = std::vector<std::string_view>;
    EXPECT_EQ(with(",a,,b c,").read_list("K", 128), (L{"a", "b c"}));
    EXPECT_EQ(with(" a , b").read_trimmed_list("K", 128), (L{"a", "b"}));
    EXPECT_EQ(with("a\t, b").read_trimmed_list("K", 128), (L{"a\t", "b"}));
    EXPECT_EQ(with("1,x,3").read_int_list("K"), (std::vector<std::int32_t>{1, 0, 3}));
    EXPECT_EQ(kAbsent.read_list("K", 128), std::nullopt);

    IniSection packed = IniFile::from_str("[S]\n1=abc\n2= de \n").sections()[0];
    packed.set("3", std::string(130, 'z') + "tail");
    EXPECT_EQ(packed.read_packed_text(), "abcde" + std::string(127, 'z'));

    const std::pair<std::string_view, std::int32_t> factories[] = {
        {"unittype", 40}, {"Temporal", 70}, {"RadSite", 69}, {"Foo", 0}, {"", 0}, {"DiskLaser", 73}, {"<none>", 0},
    };
    for (auto [v, want] : factories) EXPECT_EQ(with(v).read_factory("K", 5), want) << v;
    EXPECT_EQ(with("NORTH").read_edge("K", 7), 0);
    EXPECT_EQ(with("Air").read_edge("K", 7), 4);
    EXPECT_EQ(with("Up").read_edge("K", 7), -1);
    EXPECT_EQ(with("").read_edge("K", 7), 7);
    IniSection cat{"S"};
    for (auto [v, want] : {std::pair<std::string_view, std::int32_t>{"afv", 4}, {"Armored Fighting Vehicle", 4},
                           {"Tank", -1}, {"airlift", 10}}) {
        cat.set("Category", v);
        EXPECT_EQ(cat.read_techno_type_category(9), want) << v;
    }
    const std::string_view extra[] = {"MyAction"};
    EXPECT_EQ(with("nuke").read_action_name_with("K", extra), "Nuke");
    EXPECT_EQ(with("Foo").read_action_name_with("K", extra), "None");
    EXPECT_EQ(with("myaction").read_action_name_with("K", extra), "MyAction");
    EXPECT_EQ(kAbsent.read_action_name_with("K", extra), std::nullopt);
    IniSection alpha{"S"};
    alpha.set("AlphaImage", "  " + std::string(30, 'a'));
    EXPECT_EQ(alpha.read_object_alpha_image("old"), std::string(22, 'a'));
    auto speed_type = [](std::string_view name) -> std::uint8_t { return name == "Track" ? 1 : 255; };
    EXPECT_EQ(with("Track").read_speed_type("K", 0, speed_type), 1);
    EXPECT_EQ(with("").read_speed_type("K", 3, speed_type), 3);
}

TEST(ClassicReaders, HexUnits) {
    // The fill unit is the low half of the section name's padded CRC ("A" gives 0x8531 by zlib).
    IniSection a{"A"};
    a.set("K", "zz");
    auto units = a.read_comma_hex_utf16("K", {}, 10);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0], 0x8531);
    a.set("K", "48,69");
    EXPECT_EQ(a.read_comma_hex_utf16("K", {}, 10), (std::vector<std::uint16_t>{0x48, 0x69}));
}

TEST(CompositeReaders, NumbersPairsAndRects) {
    using P = IniSection::Pair;
    using T = IniSection::Triple;
    using R = IniSection::Rect;
    const std::pair<std::string_view, P> minmax[] = {
        {"1,2", {1, 2}}, {" -1 , 2", {5, 6}}, {"3", {5, 6}}, {"1,2,3", {1, 2}}, {"", {5, 6}},
    };
    for (auto [v, want] : minmax) EXPECT_EQ(with(v).read_minmax("K", {5, 6}), want) << v;
    EXPECT_EQ(with("4,5").read_coord3_fold("K", {1, 2, 3}), (T{1, 2, 3}));
    EXPECT_EQ(with("4,5,6").read_coord3_fold("K", {1, 2, 3}), (T{4, 5, 6}));
    EXPECT_EQ(projected({"4,5,6", "x"}).read_coord3_fold("K", {1, 2, 3}), (T{4, 5, 6}));
    EXPECT_EQ(with("1,2").read_coord_tokens("K", {9, 9, 9}), (T{1, 2, 0}));
    EXPECT_EQ(with(",,").read_coord_tokens("K", {9, 9, 9}), (T{0, 0, 0}));  // missing pieces give 0
    EXPECT_EQ(with("1.5,x").read_float_tokens("K", {9, 9, 9}), (std::array<float, 3>{1.5f, 0.0f, 0.0f}));
    EXPECT_EQ(kAbsent.read_rect("K", {1, 1, 50, 50}), (R{0, 0, 0, 0}));
    EXPECT_EQ(with("0,0,64").read_rect("K", {1, 1, 50, 50}), (R{0, 0, 64, 50}));
    EXPECT_EQ(with("5").read_rect("K", {1, 1, 50, 50}), (R{5, 1, 50, 50}));
    EXPECT_EQ(with("10,20").read_int_fields_present("K", 64, std::optional<T>{}, T{0, 0, 0}), (T{10, 20, 0}));
    EXPECT_EQ(with("x").read_int_fields_present("K", 64, std::optional<T>{}, T{0, 0, 0}), (T{0, 0, 0}));
    EXPECT_EQ(with("1").read_int_fields_present("K", 64, std::optional<P>{P{7, 8}}, P{0, 0}), (P{1, 8}));
    EXPECT_EQ(kAbsent.read_int_fields_present("K", 64, std::optional<P>{}, P{0, 0}), std::nullopt);
}

TEST(CompositeReaders, ColoursSchemesHousesPips) {
    using C = ini::ini_value::Rgb;
    EXPECT_EQ(with("255,128,0").read_color_rgb("K", {1, 2, 3}), (C{255, 128, 0}));
    EXPECT_EQ(with("255,128").read_color_rgb("K", {1, 2, 3}), (C{1, 2, 3}));
    EXPECT_EQ(with("300,-1,0").read_color_rgb("K", {1, 2, 3}), (C{44, 255, 0}));
    IniSection::Triple scratch{1, 2, 3};
    EXPECT_EQ(with("9").read_color_rgb("K", {7, 7, 7}, &scratch), (C{9, 2, 3}));
    EXPECT_EQ(scratch, (IniSection::Triple{9, 2, 3}));
    EXPECT_EQ(with("(255,0,0),(0,0,255)").read_color_list("K"), (std::vector<C>{{255, 0, 0}, {0, 0, 255}}));
    EXPECT_EQ(with("(1,2,3),(4,5").read_color_list("K"), (std::vector<C>{{1, 2, 3}}));
    EXPECT_EQ(with("1,2,3").read_color_list("K"), (std::vector<C>{{0, 2, 0}}));

    const std::string_view schemes[] = {"A", "B", "C"};
    EXPECT_EQ(with("b").read_color_scheme("K", 0, schemes), 3);
    EXPECT_EQ(with("Z").read_color_scheme("K", 8, schemes), 8);
    EXPECT_EQ(kAbsent.read_color_scheme("K", 5, schemes), 5);

    const std::string_view houses[] = {"Americans", "Ruvures"};
    EXPECT_EQ(with("Ruvures,Foo").read_houses_list("K", 0, houses), static_cast<std::int32_t>(0x80000002u));
    EXPECT_EQ(with("soviets").read_houses_list("K", 0, houses), static_cast<std::int32_t>(0x80000000u));
    EXPECT_EQ(with(",").read_houses_list("K", 9, houses), 0);
    EXPECT_EQ(kAbsent.read_houses_list("K", 9, houses), 9);

    ini::ozzar_switch::OzzarWay classic{ini::ozzar_switch::OzzarMode::Off};
    EXPECT_EQ(with("Red").read_pip_with("K", 0, true), 4);
    EXPECT_EQ(with("purple").read_pip_with("K", 0, true), 1);
    EXPECT_EQ(kAbsent.read_pip_with("K", 6, true), 6);
    EXPECT_EQ(kAbsent.read_pip_with("K", 3, false), 4);
    EXPECT_EQ(kAbsent.read_pip_with("K", 11, false), 1);
    {
        ini::ozzar_switch::OzzarWay ozzar{ini::ozzar_switch::OzzarMode::On};
        EXPECT_EQ(with("6").read_pip_with("K", 2, false), 6);
        EXPECT_EQ(with("-2").read_pip_with("K", 2, false), 2);
        EXPECT_EQ(with("PersonBlue").read_pip_with("K", 2, false), 11);
    }
}

TEST(ExtensionReaders, ValueRules) {
    EXPECT_EQ(projected({"5", " ", "x"}).read_ozzar_int("K", 1), 5);
    EXPECT_EQ(with("1,2").read_ozzar_coord3("K", {7, 8, 9}), (IniSection::Triple{7, 8, 9}));
    EXPECT_EQ(with("1,2").read_thrane_coord3("K", {7, 8, 9}), (IniSection::Triple{1, 2, 0}));
    EXPECT_EQ(with("1,2").read_pellux_coord3("K", {7, 8, 9}), (IniSection::Triple{1, 2, 9}));
    EXPECT_EQ(with("x").read_thrane_coord3("K", {7, 8, 9}), (IniSection::Triple{7, 8, 9}));

    using PP = std::pair<IniSection::Pair, std::uint8_t>;
    EXPECT_EQ(with("7").read_ozzar_partial_int_pair("K", {1, 2}, 0), (PP{{7, 2}, 1}));
    EXPECT_EQ(with("7,8").read_ozzar_partial_int_pair("K", {1, 2}, 0), (PP{{7, 8}, 2}));
    EXPECT_EQ(with("x").read_ozzar_partial_int_pair("K", {1, 2}, 0), (PP{{1, 2}, 0}));

    for (auto reset : {"<DEFAULT>", "  none  ", "<None>"}) {
        EXPECT_EQ(with(reset).read_pellux_nullable_int("K", 3), std::nullopt) << reset;
    }
    EXPECT_EQ(with("nonesuch").read_pellux_nullable_int("K", 3), 3);
    EXPECT_EQ(with("12").read_pellux_nullable_int("K", 3), 12);
    EXPECT_EQ(with("none").read_ozzar_nullable_int("K", 3), 3);
    EXPECT_EQ(with("   ").read_pellux_nullable_int("K", std::nullopt), std::nullopt);

    using OP = std::optional<IniSection::Pair>;
    EXPECT_EQ(with("5").read_pellux_nullable_int_pair("K", std::nullopt), std::nullopt);
    EXPECT_EQ(with("5").read_pellux_nullable_int_pair("K", OP{{1, 2}}), (OP{{5, 2}}));
    EXPECT_EQ(with("x").read_pellux_nullable_int_pair("K", OP{{1, 2}}), (OP{{1, 2}}));
    EXPECT_EQ(with("5,6").read_pellux_nullable_int_pair("K", std::nullopt), (OP{{5, 6}}));

    using OC = std::optional<ini::ini_value::Rgb>;
    EXPECT_EQ(with("255,0,256").read_ozzar_nullable_color("K", std::nullopt), std::nullopt);
    EXPECT_EQ(with("-1,0,0").read_ozzar_nullable_color("K", std::nullopt), std::nullopt);
    EXPECT_EQ(with("65536,1,2").read_ozzar_nullable_color("K", std::nullopt), (OC{{0, 1, 2}}));

    const std::pair<std::string_view, std::int32_t> emp[] = {{"InAir", -1}, {"12", 12}, {"yes", 1}, {"no", 0}, {"?", 0}};
    for (auto [v, want] : emp) EXPECT_EQ(with(v).read_ozzar_emp_threshold("K", 7), want) << v;
    EXPECT_EQ(with("  ").read_ozzar_emp_threshold("K", 7), 7);

    EXPECT_EQ(with("1.5").read_ozzar_leptons("K", 0), 384);
    EXPECT_EQ(with("-0.3").read_ozzar_leptons("K", 0), -76);
    EXPECT_EQ(with("1,,x, 3").read_ozzar_int_list("K"), (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(with("x").read_ozzar_int_list("K"), std::vector<std::int32_t>{});
    EXPECT_EQ(with(" ").read_ozzar_int_list("K"), std::nullopt);
    EXPECT_EQ(with("MyPic.PCX").read_ozzar_pcx_filename("K"), "mypic.pcx");
    EXPECT_EQ(with(std::string(40, 'L')).read_ozzar_csf_label("K", "dflt"), std::string(31, 'L'));
    EXPECT_EQ(with("  ").read_ozzar_csf_label("K", "dflt"), "dflt");

    const std::string_view colors[] = {"Gold", "Red", "Teal"};
    EXPECT_EQ(with("teal").read_ozzar_color_scheme_index("K", 9, colors), 4);
    EXPECT_EQ(with("none").read_ozzar_color_scheme_index("K", 9, colors), -1);
    EXPECT_EQ(with("Pink").read_ozzar_color_scheme_index("K", 9, colors), 9);
    EXPECT_EQ(with("RED").read_ozzar_mouse_cursor("K", 9, colors), 1);

    EXPECT_EQ(with("0.5").read_ozzar_float_bits("K", 0), std::bit_cast<std::uint32_t>(0.5f));
    EXPECT_EQ(with("50%").read_ozzar_double_bits("K", 0), std::bit_cast<std::uint64_t>(0.5));
    EXPECT_EQ(with("1.5").read_pellux_double("K", 2.0), 1.5);
    EXPECT_EQ(with("1,2").read_pellux_color("K", {4, 5, 6}), (ini::ini_value::Rgb{4, 5, 6}));
    EXPECT_EQ(with("3,4,x").read_pellux_int("K", 9), 3);
}

TEST(ExtensionReaders, ReadsCountUnderTheirExtension) {
    IniSection s = with("1");
    auto reads = ini::ozzar_switch::record([&] {
        (void)s.read_ozzar_int("K", 0);
        EXPECT_EQ(ini::ozzar_switch::ozzar_depth(), 0u);
    });
    EXPECT_TRUE(ini::ozzar_switch::KeyReads::found(reads.ozzar_keys(), "S", "K"));
    EXPECT_TRUE(reads.outside_keys().empty());
    auto plain = ini::ozzar_switch::record([&] { ini::ozzar_switch::not_ozzar_read([&] { return s.read_ozzar_int("K", 0); }); });
    EXPECT_TRUE(plain.ozzar_keys().empty());
    EXPECT_TRUE(ini::ozzar_switch::KeyReads::found(plain.outside_keys(), "S", "K"));
    auto pellux = ini::ozzar_switch::record([&] { ini::pellux_switch::pellux_read([&] { return s.read_pellux_int("K", 0); }); });
    EXPECT_TRUE(ini::ozzar_switch::KeyReads::found(pellux.pellux_keys(), "S", "K"));
    auto absent = ini::ozzar_switch::record([&] { (void)kAbsent.read_ozzar_int("K", 0); });
    EXPECT_TRUE(absent.empty());
}

TEST(GenericReaders, ClosureSteps) {
    // A buffer of 0 returns the current value without reading.
    EXPECT_EQ(with("7").read_string_with("K", 0, 3, [](std::size_t, int, std::string_view) { return 99; }), 3);
    // Each projected value runs the step, in layer order; the cut is size - 1.
    std::vector<std::string> seen;
    projected({"ab", "   ", "cdef"}).read_string_with("K", 3, 0, [&](std::size_t cut, int cur, std::string_view v) {
        EXPECT_EQ(cut, 2u);
        seen.emplace_back(v);
        return cur + 1;
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"ab", "cd"}));
    // The double reader hands over the classic float read of each value.
    double pitch = with("90").read_double_with("K", -1.0, [](double, double d) { return d; });
    EXPECT_EQ(pitch, 90.0);
    EXPECT_EQ(with("abc").read_double_with("K", 5.0, [](double, double d) { return d; }), 0.0);
    auto selfheal = with("Units").read_pellux_nullable_with<std::uint8_t>("K", std::nullopt, [](std::string_view v)
                                                                           -> std::optional<std::uint8_t> {
        if (v == "Units") return 2;
        return std::nullopt;
    });
    EXPECT_EQ(selfheal, 2);
}

}  // namespace
}  // namespace zarnik::rules::ini
