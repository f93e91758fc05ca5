#include "rules/ini/ini_value.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace zarnik::rules::ini::ini_value {
namespace {

std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }

TEST(IniValueIntegers, ClassicScans) {
    struct Case {
        const char* text;
        std::int32_t atoi;
        std::optional<std::int32_t> hex;
    };
    const Case cases[] = {
        {"", 0, std::nullopt},
        {"   ", 0, std::nullopt},
        {"\v-7", -7, -7},
        {"  -12abc", -12, -0x12abc},
        {"+", 0, std::nullopt},
        {"-", 0, std::nullopt},
        {"x5", 0, std::nullopt},
        {"2147483648", -2147483647 - 1, 0x47483648},
        {"4294967297", 1, static_cast<std::int32_t>(0x94967297u)},  // hex keeps the last eight digits
        {"12 34", 12, 0x12},
        {"ff", 0, 255},
        {"-0x10", 0, -16},
        {"  +0X1a", 0, 26},
        {"1Fh", 1, 31},
        {"0x", 0, std::nullopt},
        {"0xg", 0, std::nullopt},
        {"0g", 0, 0},
        {"FFFFFFFF", 0, -1},
        {"0", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(crt_atoi(c.text), c.atoi) << '"' << c.text << '"';
        EXPECT_EQ(scan_hex_u32(c.text), c.hex) << '"' << c.text << '"';
    }
    std::string_view cursor = "  -42rest";
    EXPECT_EQ(scan_decimal_i32(cursor), -42);
    EXPECT_EQ(cursor, "rest");
    cursor = "   ";
    EXPECT_EQ(scan_decimal_i32(cursor), std::nullopt);
    EXPECT_TRUE(cursor.empty());
    cursor = " +x";
    EXPECT_EQ(scan_decimal_i32(cursor), std::nullopt);
    EXPECT_EQ(cursor, "x");
}

TEST(IniValueIntegers, FieldScans) {
    struct Case {
        const char* text;
        std::size_t count;
        std::array<std::int32_t, 3> fields;
    };
    const Case classic[] = {
        {"1, 2,3,4", 3, {1, 2, 3}},
        {"1 ,2", 1, {1, 9, 9}},
        {"5", 1, {5, 9, 9}},
        {"", 0, {9, 9, 9}},
        {"1,,2", 1, {1, 9, 9}},
        {"-1,+2,x", 2, {-1, 2, 9}},
    };
    for (const auto& c : classic) {
        std::array<std::int32_t, 3> f = {9, 9, 9};
        EXPECT_EQ(scan_int_fields(c.text, f), c.count) << c.text;
        EXPECT_EQ(f, c.fields) << c.text;
    }
    const Case partial[] = {
        {"1, ,3", 1, {1, 9, 9}},
        {"$4 , 10h,x", 2, {4, 16, 9}},
        {"  7  ,8", 2, {7, 8, 9}},
        {",5", 0, {9, 9, 9}},
        {"1,2,3,4", 3, {1, 2, 3}},
    };
    for (const auto& c : partial) {
        std::array<std::int32_t, 3> f = {9, 9, 9};
        EXPECT_EQ(scan_partial_int_fields(c.text, f), c.count) << c.text;
        EXPECT_EQ(f, c.fields) << c.text;
    }
    // A piece of 128 bytes or more (after its leading blanks) stops the scan before it.
    std::array<std::int32_t, 3> f = {9, 9, 9};
    std::string long_piece = "1,  " + std::string(128, '2') + ",3";
    EXPECT_EQ(scan_ozzar_fields(long_piece, f), 1u);
    f = {9, 9, 9};
    EXPECT_EQ(scan_ozzar_fields("1,2," + std::string(127, '3'), f), 3u);
}

TEST(IniValueIntegers, OzzarInts) {
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"", std::nullopt},    {"$", std::nullopt}, {"$10", 10},          {"$-5", -5},
        {"$ff", std::nullopt}, {"ffh", 255},        {"h", std::nullopt},  {" 12 ", 12},
        {"   ", std::nullopt}, {"-", std::nullopt}, {"1Fh", 31},          {"$ 7", 7},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(parse_ozzar_int(text), want) << '"' << text << '"';
}

TEST(IniValueText, TrimAndCut) {
    const std::pair<const char*, const char*> trims[] = {
        {"  a  ", "a "}, {"  a   ", "a "}, {" a ", "a"}, {"   a ", "a"}, {"\ta\t", "a"},
        {"   ", ""},     {"a b", "a b"},   {"", ""},     {"  ab ", "ab"}, {"  a ", "a "},
    };
    for (const auto& [in, out] : trims) EXPECT_EQ(strtrim_ascii(in), out) << '"' << in << '"';
    // Characters, not bytes: 'é' is two bytes of UTF-8.
    EXPECT_EQ(truncate_native_bytes("h\xC3\xA9llo", 2), "h\xC3\xA9");
    EXPECT_EQ(truncate_native_bytes("abc", 0), "");
    EXPECT_EQ(truncate_native_bytes("abc", 5), "abc");
    // The kept trailing blanks count in characters of a non-ASCII value.
    EXPECT_EQ(strtrim_ascii("   \xC3\xA9    "), "\xC3\xA9  ");
}

TEST(IniValueText, StrtokAgreesWithGlibc) {
    std::mt19937 rng(3);
    const char alphabet[] = "ab ,;";
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        for (int n = static_cast<int>(rng() % 12); n > 0; --n) text.push_back(alphabet[rng() % 5]);
        const char* delims = (i % 2) ? "," : ",;";
        std::vector<std::string> want;
        std::string buffer = text;
        for (char* tok = std::strtok(buffer.data(), delims); tok; tok = std::strtok(nullptr, delims)) {
            want.emplace_back(tok);
        }
        EXPECT_EQ(strtok(text, delims).collect_owned(), want) << '"' << text << '"';
    }
    EXPECT_EQ(strtok("1,x,3", ",").collect_atoi(), (std::vector<std::int32_t>{1, 0, 3}));
    EXPECT_EQ(strtok("1,2,3", ",").collect_atoi(2), (std::vector<std::int32_t>{1, 2}));
}

TEST(IniValueFloat, TokenGrammar) {
    const std::pair<const char*, std::optional<std::string_view>> cases[] = {
        {"12.5%", "12.5"}, {"-.5e3x", "-.5e3"}, {"7e", "7"},     {"7e+", "7"},  {".", std::nullopt},
        {"+", std::nullopt}, {"e5", std::nullopt}, {"5.", "5."}, {" 5", std::nullopt}, {"1E-2", "1E-2"},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(leading_float_token(text), want) << text;
}

// Random decimal texts of every shape the token grammar allows.
std::string random_decimal(std::mt19937_64& rng, int min_exp, int max_exp) {
    std::string s;
    if (rng() % 3 == 0) s.push_back('-');
    int int_digits = static_cast<int>(rng() % 8);
    int frac_digits = static_cast<int>(rng() % 22);
    if (int_digits + frac_digits == 0) int_digits = 1;
    for (int i = 0; i < int_digits; ++i) s.push_back(static_cast<char>('0' + rng() % 10));
    if (frac_digits > 0 || rng() % 4 == 0) {
        s.push_back('.');
        for (int i = 0; i < frac_digits; ++i) s.push_back(static_cast<char>('0' + rng() % 10));
    }
    if (rng() % 3 != 0) {
        s.push_back('e');
        s += std::to_string(min_exp + static_cast<int>(rng() % static_cast<unsigned>(max_exp - min_exp + 1)));
    }
    return s;
}

TEST(IniValueFloat, ClosestConversionsAgreeWithGlibc) {
    std::mt19937_64 rng(2024);
    const int rounds = testsupport::sanitized() ? 4000 : 40000;
    for (int i = 0; i < rounds; ++i) {
        std::string d64 = random_decimal(rng, -340, 320);
        auto ours = try_parse_leading_f64(d64, false);
        ASSERT_TRUE(ours.has_value()) << d64;
        EXPECT_EQ(bits(*ours), bits(std::strtod(d64.c_str(), nullptr))) << d64;

        std::string d32 = random_decimal(rng, -50, 42);
        double want = static_cast<double>(std::strtof(d32.c_str(), nullptr));
        EXPECT_EQ(bits(parse_read_double(d32)), bits(want)) << d32;
    }
    // Ties, the range edges and long mantissas.
    for (const char* d : {"0.1", "1e39", "-0", "3.4028235677973366e38", "3.4028234663852886e38", "1e-46",
                          "7.006492321624085e-46", "1.401298464324817e-45", "16777217", "16777219",
                          "0.000000000000000000000000000000000000000000001", "340282356779733661637539395458142568448"}) {
        EXPECT_EQ(bits(parse_read_double(d)), bits(static_cast<double>(std::strtof(d, nullptr)))) << d;
    }
    for (const char* d : {"1e309", "-1e400", "4.9e-324", "2.4703282292062327e-324", "2.4703282292062328e-324",
                          "9007199254740993", "1.7976931348623157e308", "1.7976931348623158e308"}) {
        EXPECT_EQ(bits(*try_parse_leading_f64(d, false)), bits(std::strtod(d, nullptr))) << d;
    }
}

double strtod_toward_zero(const std::string& text) {
    int old = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
    volatile double r = std::strtod(text.c_str(), nullptr);
    std::fesetround(old);
    return r;
}

TEST(IniValueFloat, ChopConversionAgreesWithGlibcTowardZero) {
    std::mt19937_64 rng(77);
    const int rounds = testsupport::sanitized() ? 3000 : 30000;
    for (int i = 0; i < rounds; ++i) {
        std::string d = random_decimal(rng, -335, 315);
        double closest = *try_parse_leading_f64(d, false);
        if (std::isinf(closest)) continue;  // the chop keeps an infinity
        EXPECT_EQ(bits(*try_parse_leading_f64(d, true)), bits(strtod_toward_zero(d))) << d;
    }
    for (const char* d : {"0.1", "1.1", "0.01", "0.5", "0.3", "100", "1e23", "-0.1", "0.25", "5e-324",
                          "2.4703282292062328e-324", "1.7976931348623158e308", "123456789012345678901234567890"}) {
        EXPECT_EQ(bits(*try_parse_leading_f64(d, true)), bits(strtod_toward_zero(d))) << d;
    }
    EXPECT_TRUE(std::isinf(*try_parse_leading_f64("1e999", true)));
    EXPECT_EQ(try_parse_leading_f64("   7.5xyz", false), 7.5);
    EXPECT_EQ(try_parse_leading_f64("x7", true), std::nullopt);
    // One unit below the closest value for '0.1' (which lies above one tenth).
    EXPECT_EQ(bits(*try_parse_leading_f64("0.1", true)), bits(0.1) - 1);
}

TEST(IniValueFloat, ClassicReadAndExtensionForms) {
    EXPECT_EQ(parse_read_double(" 50% "), 0.5);
    EXPECT_EQ(parse_read_double("abc"), 0.0);
    EXPECT_TRUE(std::signbit(parse_read_double("-0")));
    EXPECT_TRUE(std::isinf(parse_read_double("1e39")));
    EXPECT_EQ(parse_read_double("0.1"), static_cast<double>(0.1f));

    EXPECT_EQ(parse_pellux_double("1e-400"), std::nullopt);
    EXPECT_EQ(parse_pellux_double("0.0"), 0.0);
    EXPECT_EQ(parse_pellux_double("0e5"), 0.0);
    EXPECT_TRUE(std::isinf(*parse_pellux_double("1e300")));
    EXPECT_EQ(parse_pellux_double("50%"), static_cast<double>(50.0f * 0.01f));
    EXPECT_EQ(parse_pellux_double(" 1"), std::nullopt);
    EXPECT_EQ(parse_pellux_double("1e-310"), std::nullopt);  // subnormal
    EXPECT_EQ(parse_pellux_double("1.5"), 1.5);

    EXPECT_EQ(parse_ozzar_double_bits("1.5"), 1.5);
    EXPECT_EQ(parse_ozzar_double_bits("x"), std::nullopt);
}

TEST(IniValueMisc, ScoreTimeHexUnitsColorsBooleans) {
    const std::pair<const char*, std::int32_t> times[] = {
        {"1:02:03", (3600 + 2 * 60 + 3) * 60}, {"  5", 5 * 3600 * 60}, {"+12:00:00", 3600 * 60},
        {"123", 12 * 3600 * 60},               {"", 0},                 {"1:2", (3600 + 2 * 60) * 60},
        {"1 :2", 3600 * 60},                   {"1: 2", (3600 + 2 * 60) * 60},
    };
    for (const auto& [text, frames] : times) EXPECT_EQ(parse_campaign_score_time(text), frames) << text;

    using U = std::vector<std::uint16_t>;
    const std::uint16_t defaults[] = {0x41, 0x42, 0, 0x43};
    EXPECT_EQ(read_comma_hex_utf16("48,69", {}, 10, 7), (U{0x48, 0x69}));
    EXPECT_EQ(read_comma_hex_utf16("48,zz,69", {}, 10, 7), (U{0x48, 0x48, 0x69}));
    EXPECT_EQ(read_comma_hex_utf16("zz,41", {}, 10, 7), (U{7, 0x41}));
    EXPECT_EQ(read_comma_hex_utf16("48,0,69", {}, 10, 7), (U{0x48}));
    EXPECT_EQ(read_comma_hex_utf16("41,,42", {}, 10, 7), (U{0x41, 0x42}));
    EXPECT_EQ(read_comma_hex_utf16("41,42", {}, 1, 7), (U{0x41}));
    EXPECT_EQ(read_comma_hex_utf16("   ", defaults, 10, 7), (U{0x41, 0x42}));
    EXPECT_EQ(read_comma_hex_utf16(std::nullopt, defaults, 1, 7), (U{0x41}));
    EXPECT_EQ(read_comma_hex_utf16("41", defaults, 0, 7), U{});
    const std::uint16_t units[] = {0x48, 0x69};
    EXPECT_EQ(encode_comma_hex_utf16(units), "48,69,");
    EXPECT_EQ(read_comma_hex_utf16(encode_comma_hex_utf16(units), {}, 10, 0), (U{0x48, 0x69}));
    const std::uint16_t zero_first[] = {0, 1};
    EXPECT_EQ(encode_comma_hex_utf16(zero_first), "");

    EXPECT_EQ(parse_pellux_color("255, 0 ,128"), std::nullopt);
    EXPECT_EQ(parse_pellux_color("255,0,128 trailing"), (Rgb{255, 0, 128}));
    EXPECT_EQ(parse_pellux_color("4294967296,0,0"), (Rgb{0, 0, 0}));
    EXPECT_EQ(parse_pellux_color("1,2"), std::nullopt);
    EXPECT_EQ(parse_pellux_color("1,2,"), std::nullopt);
    EXPECT_EQ(parse_pellux_color("1,-2,3"), std::nullopt);
    EXPECT_EQ(parse_pellux_color("1,256,3"), std::nullopt);

    for (char c : std::string("1TtYy")) EXPECT_EQ(read_bool_decision(static_cast<unsigned char>(c)), true);
    for (char c : std::string("0FfNn")) EXPECT_EQ(read_bool_decision(static_cast<unsigned char>(c)), false);
    for (char c : std::string(" xo2")) EXPECT_EQ(read_bool_decision(static_cast<unsigned char>(c)), std::nullopt);
}

}  // namespace
}  // namespace zarnik::rules::ini::ini_value
