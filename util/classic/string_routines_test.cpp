#include "util/classic/string_routines.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <random>
#include <strings.h>

namespace zarnik::util::classic {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

using testsupport::sanitized;

// glibc's converter, an independent reading of ISO/IEC 8859-1 and UTF-8.
std::optional<std::string> iconv_convert(const char* to, const char* from, std::string_view in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string input(in);
    std::string out(in.size() * 4 + 4, '\0');
    char* src = input.data();
    std::size_t src_left = input.size();
    char* dst = out.data();
    std::size_t dst_left = out.size();
    const std::size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1)) return std::nullopt;
    out.resize(out.size() - dst_left);
    return out;
}

TEST(WithAsciiUppercase, PassesTheUpperCasedName) {
    struct Case {
        std::string name;
        std::string passed;
    };
    const Case cases[] = {
        {"ABC", "ABC"},
        {"abc", "ABC"},
        {"aBc", "ABC"},
        {"e\xC3\xA9", "E\xC3\xA9"},  // the accented letter keeps its case
        {"", ""},
        {"gdi_1 {x}~", "GDI_1 {X}~"},
        {std::string(64, 'q'), std::string(64, 'Q')},  // stack buffer, full length
        {std::string(65, 'q'), std::string(65, 'Q')},  // allocated copy
        {std::string(63, 'A') + "z", std::string(63, 'A') + "Z"},
        {std::string(200, 'x') + "\xC3\xA9" + "y", std::string(200, 'X') + "\xC3\xA9" + "Y"},
    };
    for (const auto& c : cases) {
        int calls = 0;
        std::string seen = with_ascii_uppercase(c.name, [&](std::string_view s) {
            ++calls;
            return std::string(s);
        });
        EXPECT_EQ(seen, c.passed) << c.name;
        EXPECT_EQ(calls, 1) << c.name;
    }
}

TEST(WithAsciiUppercase, NameWithoutLowerCaseIsNotCopied) {
    const std::string name = "ABC_\xC3\xA9";
    const char* seen = nullptr;
    with_ascii_uppercase(name, [&](std::string_view s) {
        seen = s.data();
        return 0;
    });
    EXPECT_EQ(seen, name.data());
}

TEST(WithAsciiUppercase, ReturnsWhatTheLookupReturnsIncludingReferences) {
    std::vector<std::string> keys = {"GDI", "NOD"};
    auto find = [&](std::string_view s) -> std::string* {
        for (auto& k : keys)
            if (k == s) return &k;
        return nullptr;
    };
    EXPECT_EQ(with_ascii_uppercase("nOd", find), &keys[1]);
    EXPECT_EQ(with_ascii_uppercase("yuri", find), nullptr);
    int counter = 0;
    int& ref = with_ascii_uppercase("x", [&](std::string_view) -> int& { return counter; });
    EXPECT_EQ(&ref, &counter);
}

TEST(ClassicText, WidenAgreesWithIconvLatin1AndNarrowUndoesIt) {
    std::mt19937 rng(7);
    const int rounds = sanitized() ? 200 : 3000;
    for (int round = 0; round < rounds; ++round) {
        std::string raw(rng() % 40, '\0');
        for (auto& c : raw) c = static_cast<char>(rng() % (round % 3 == 0 ? 0x80 : 0x100));
        const std::string widened = widen_bytes(raw);
        const auto expected = iconv_convert("UTF-8", "ISO-8859-1", raw);
        ASSERT_TRUE(expected.has_value());
        ASSERT_EQ(widened, *expected);
        ASSERT_EQ(narrow_widened(widened), bytes_of(raw));
    }
}

TEST(ClassicText, WidenAndNarrowEdgeCases) {
    EXPECT_EQ(widen_bytes(std::string_view("\x43\xE9")), "C\xC3\xA9");
    EXPECT_EQ(widen_bytes(std::string_view("\x80")), "\xC2\x80");
    EXPECT_EQ(widen_bytes(std::string_view("")), "");
    EXPECT_EQ(narrow_widened("\xC5\x81"), bytes_of("?"));          // U+0141
    EXPECT_EQ(narrow_widened("\xF0\x9F\x98\x80!"), bytes_of("?!"));  // beyond the BMP
    EXPECT_EQ(narrow_widened(std::string_view("a\0b", 3)), bytes_of(std::string_view("a\0b", 3)));
    EXPECT_EQ(narrow_widened("\xFF" "a"), bytes_of("?a"));  // a stray byte is not a character
}

TEST(ClassicText, AcpDecodeTable) {
    struct Case {
        std::string_view bytes;
        std::string_view text;
    };
    const Case cases[] = {
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},     // UTF-8
        {"Caf\xE9", "Caf\xC3\xA9"},         // ISO/IEC 8859-1
        {"Caf\xC3", "Caf\xC3\x83"},         // cut-off tail leaves only ASCII: widened reading
        {"\xC3\xA9\xC3", "\xC3\xA9"},       // cut-off tail dropped
        {"\xE9 ", "\xC3\xA9 "},             // invalid UTF-8
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},   // euro sign, three bytes
        {"\xE2\x82\xAC\xE2\x82", "\xE2\x82\xAC"},
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},  // a surrogate is not UTF-8
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},              // overlong
        {"\xFA\x98", "\xC3\xBA\xC2\x98"},              // no five-byte sequences
        {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},  // beyond U+10FFFF
        {"\xF0\x9F\x98", "\xC3\xB0\xC2\x9F\xC2\x98"},  // only a cut-off sequence: no non-ASCII kept
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(acp_decode(c.bytes), c.text) << testing::PrintToString(c.bytes);
}

// glibc's UTF-8 check tells an invalid sequence (EILSEQ) from one cut off by
// the end of the input (EINVAL), which is what the classic reading turns on.
TEST(ClassicText, AcpDecodeAgreesWithIconvUtf8Check) {
    std::mt19937 rng(11);
    const int rounds = sanitized() ? 300 : 5000;
    for (int round = 0; round < rounds; ++round) {
        std::string raw(rng() % 12, '\0');
        // glibc still reads the retired five- and six-byte lead bytes as the start
        // of a sequence, so the random bytes stay below 0xF5 (those are in the table).
        for (auto& c : raw) c = static_cast<char>(rng() % 4 == 0 ? rng() % 0x80 : 0x80 + rng() % 0x75);
        if (round % 2 == 0) {  // mostly well-formed: a random code point sequence, maybe cut
            raw.clear();
            for (int k = rng() % 4; k > 0; --k) {
                const char32_t cp = rng() % 3 == 0 ? rng() % 0x80 : 0x80 + rng() % 0x10FF00;
                if (cp >= 0xD800 && cp <= 0xDFFF) continue;
                std::u32string one(1, cp);
                raw += *iconv_convert("UTF-8", "UTF-32LE", std::string_view(reinterpret_cast<const char*>(one.data()), 4));
            }
            if (round % 4 == 0 && !raw.empty()) raw.pop_back();
        }
        iconv_t cd = iconv_open("UTF-8", "UTF-8");
        std::string in = raw, out(raw.size() * 4 + 4, '\0');
        char* src = in.data();
        std::size_t src_left = in.size();
        char* dst = out.data();
        std::size_t dst_left = out.size();
        const bool ok = iconv(cd, &src, &src_left, &dst, &dst_left) != static_cast<std::size_t>(-1);
        const int error = errno;
        iconv_close(cd);
        std::string kept;
        if (ok)
            kept = raw;
        else if (error == EINVAL)
            kept = raw.substr(0, raw.size() - src_left);
        const bool use_utf8 = (ok || error == EINVAL) &&
                              std::any_of(kept.begin(), kept.end(), [](char c) { return c & 0x80; });
        ASSERT_EQ(acp_decode(raw), use_utf8 ? kept : widen_bytes(raw)) << testing::PrintToString(raw);
    }
}

TEST(ClassicText, DecodeWidenedBorrowsWhenNothingChanges) {
    const std::string ascii = "ASCII only";
    auto a = decode_widened_utf8(ascii);
    EXPECT_TRUE(a.is_borrowed());
    EXPECT_EQ(a.view().data(), ascii.data());
    const std::string latin = widen_bytes(std::string_view("Caf\xE9"));
    EXPECT_TRUE(decode_widened_utf8(latin).is_borrowed());
    const std::string utf8 = widen_bytes(std::string_view("Caf\xC3\xA9"));
    auto owned = decode_widened_utf8(utf8);
    EXPECT_FALSE(owned.is_borrowed());
    EXPECT_EQ(std::move(owned).into_string(), "Caf\xC3\xA9");
}

TEST(ClassicText, EncodeAndRoundTripKeepTheText) {
    EXPECT_EQ(acp_encode("\xC3\xA9"), bytes_of("\xC3\xA9"));
    for (std::string_view text : {"", "abc", "Caf\xC3\xA9", "\xE2\x82\xAC x", "\xC3\x83"}) {
        EXPECT_EQ(acp_round_trip(text), text);
        const auto encoded = acp_encode(text);
        EXPECT_EQ(acp_decode(std::span<const std::uint8_t>(encoded)), text);
    }
}

TEST(ClassicText, NarrowUtf16CString) {
    EXPECT_EQ(narrow_utf16_c_string(u"AB\u0100C", 100), bytes_of("AB"));
    EXPECT_EQ(narrow_utf16_c_string(u"AB", 1), bytes_of("A"));
    EXPECT_EQ(narrow_utf16_c_string(u"", 5), bytes_of(""));
    EXPECT_EQ(narrow_utf16_c_string(u"\u0141x", 5), bytes_of("Ax"));
    EXPECT_EQ(narrow_utf16_c_string(u"\U0001F600", 5), bytes_of("="));  // D83D DE00: the low unit ends it
    EXPECT_EQ(narrow_utf16_c_string(u"\U0001F601", 5), bytes_of("=\x01"));
    EXPECT_EQ(narrow_utf16_c_string(u"ab", 0), bytes_of(""));
}

TEST(CrtWcstol, Table) {
    struct Case {
        std::u16string_view text;
        std::uint32_t base;
        std::int32_t value;
    };
    const Case cases[] = {
        {u"  -0x1A", 0, -26},
        {u"0777", 0, 511},
        {u"09", 0, 0},
        {u"\t+12z", 10, 12},
        {u"zz", 36, 1295},
        {u"2147483648", 10, 2147483647},
        {u"-2147483648", 10, INT32_MIN},
        {u"-2147483649", 10, INT32_MIN},
        {u"12", 1, 0},
        {u"12", 37, 0},
        {u"0x", 16, 0},
        {u"0x", 0, 0},
        {u"0x1f", 16, 31},
        {u"0X1F", 0, 31},
        {u"\u00B2", 10, 0},
        {u"\uFF11", 10, 0},  // only ASCII digits count
        {u"   ", 10, 0},
        {u"", 0, 0},
        {u"-", 10, 0},
        {u"+-5", 10, 0},  // one sign only
        {u"12\xD800" u"3", 10, 12},
        {u"99999999999999999999", 10, INT32_MAX},
        {u"7fffffff", 16, INT32_MAX},
        {u"-80000000", 16, INT32_MIN},
        {u"101", 2, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(crt_wcstol(c.text, c.base), c.value)
            << testing::PrintToString(std::u16string(c.text)) << " base " << c.base;
}

TEST(CrtWcstoul, Table) {
    struct Case {
        std::u16string_view text;
        std::uint32_t value;
    };
    const Case cases[] = {
        {u"-1", 0xFFFFFFFFu},          {u"4294967295", 0xFFFFFFFFu}, {u"4294967296", 0xFFFFFFFFu},
        {u"-4294967295", 1},           {u"-99999999999", 0xFFFFFFFFu}, {u"2147483648", 0x80000000u},
        {u" 42abc", 42},
    };
    for (const auto& c : cases) EXPECT_EQ(crt_wcstoul(c.text, 10), c.value) << testing::PrintToString(std::u16string(c.text));
}

// The classic parsers against glibc's 64-bit strtoll, clamped to the 32-bit
// rules: overflow of 32 bits is overflow of the classic parser.
TEST(CrtWcstol, AgreesWithStrtollClampedTo32Bits) {
    std::mt19937 rng(3);
    const char alphabet[] = " \t\n+-0123456789abcdefxyzABCDEFXZ_#";
    const int rounds = sanitized() ? 2000 : 40000;
    for (int round = 0; round < rounds; ++round) {
        std::string narrow(rng() % 14, ' ');
        for (auto& c : narrow) c = alphabet[rng() % (sizeof alphabet - 1)];
        if (round % 4 == 0 && narrow.size() > 2) {
            narrow[0] = '0';
            narrow[1] = 'x';
        }
        std::u16string wide(narrow.begin(), narrow.end());
        const std::uint32_t bases[] = {0, 2, 8, 10, 16, 36, 1, 37};
        const std::uint32_t base = bases[rng() % 8];
        errno = 0;
        const long long wide_value = std::strtoll(narrow.c_str(), nullptr, static_cast<int>(base));
        const bool range_error = errno == ERANGE;
        std::int32_t expected_signed;
        std::uint32_t expected_unsigned;
        if (base == 1 || base > 36) {
            expected_signed = 0;
            expected_unsigned = 0;
        } else {
            const bool overflow = range_error || wide_value > 0xFFFFFFFFll || wide_value < -0xFFFFFFFFll;
            expected_unsigned = overflow ? 0xFFFFFFFFu : static_cast<std::uint32_t>(wide_value);
            expected_signed = overflow ? (wide_value < 0 ? INT32_MIN : INT32_MAX)
                                       : static_cast<std::int32_t>(std::clamp<long long>(wide_value, INT32_MIN, INT32_MAX));
        }
        ASSERT_EQ(crt_wcstol(wide, base), expected_signed) << narrow << " base " << base;
        ASSERT_EQ(crt_wcstoul(wide, base), expected_unsigned) << narrow << " base " << base;
    }
}

TEST(CrtStrcmpi, Table) {
    struct Case {
        std::string_view a, b;
        std::strong_ordering order;
    };
    const Case cases[] = {
        {"A_B", "aab", std::strong_ordering::less},
        {"abc", "ABC", std::strong_ordering::equal},
        {"ab", "abc", std::strong_ordering::less},
        {"abc", "ab", std::strong_ordering::greater},
        {"\xC5\x81", "a", std::strong_ordering::equal},  // U+0141 reduces to 0x41
        {"", "", std::strong_ordering::equal},
        {"\xC3\xA9", "\xC3\x89", std::strong_ordering::greater},  // no case folding outside ASCII
        {"z", "\xC3\xA9", std::strong_ordering::less},
    };
    for (const auto& c : cases) EXPECT_EQ(crt_strcmpi(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

TEST(CrtStrcmpi, AgreesWithStrcasecmpOnAscii) {
    std::mt19937 rng(5);
    const int rounds = sanitized() ? 2000 : 30000;
    for (int round = 0; round < rounds; ++round) {
        std::string a(rng() % 5, ' '), b(rng() % 5, ' ');
        for (auto& c : a) c = static_cast<char>(0x20 + rng() % 0x5F);
        for (auto& c : b) c = static_cast<char>(0x20 + rng() % 0x5F);
        if (round % 3 == 0) b = a;
        if (round % 5 == 0 && !b.empty() && std::isalpha(static_cast<unsigned char>(b[0])))
            b[0] = static_cast<char>(b[0] ^ 0x20);
        const int expected = strcasecmp(a.c_str(), b.c_str());
        ASSERT_EQ(crt_strcmpi(a, b), expected <=> 0) << a << " vs " << b;
    }
}

TEST(WideText, IgnoreCaseEqualityPrefixAndTrim) {
    EXPECT_TRUE(wcs_eq_ignore_case(u"Hello", u"hELLO"));
    EXPECT_FALSE(wcs_eq_ignore_case(u"Hello", u"Hell"));
    EXPECT_TRUE(wcs_eq_ignore_case(u"", u""));
    EXPECT_FALSE(wcs_eq_ignore_case(u"\u00E9", u"\u00C9"));
    EXPECT_FALSE(wcs_eq_ignore_case(u"[", u"{"));  // 0x5B is not a letter
    EXPECT_TRUE(wcs_starts_with_ignore_case(u"Player 1", u"pLAYER"));
    EXPECT_TRUE(wcs_starts_with_ignore_case(u"x", u""));
    EXPECT_FALSE(wcs_starts_with_ignore_case(u"pl", u"player"));

    EXPECT_EQ(wcstrim(u"  a      "), u"a");
    EXPECT_EQ(wcstrim(u"    ab   "), u"ab");
    EXPECT_EQ(wcstrim(std::u16string_view(u" \0\t\0 ", 5)), u"");
    EXPECT_EQ(wcstrim(u"whole"), u"whole");
    EXPECT_EQ(wcstrim(u"\u00A0x\u00A0"), u"\u00A0x\u00A0");  // only units up to 0x20 are blanks
    const std::u16string_view source = u"  mid  ";
    EXPECT_EQ(wcstrim(source).data(), source.data() + 2);
}

}  // namespace
}  // namespace zarnik::util::classic

namespace zarnik::util::classic {
namespace {

TEST(EqIgnoreAsciiCase, FoldsOnlyAsciiLetters) {
    struct Case {
        std::string_view a, b;
        bool equal;
    };
    const Case cases[] = {
        {"", "", true},           {"Rules.ini", "RULES.INI", true}, {"abc", "abcd", false},
        {"@[", "`{", false},      {"\xE9", "\xC9", false},          {"z", "Z", true},
        {"a\xFF", "A\xFF", true}, {"_", "\x7F", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(eq_ignore_ascii_case(c.a, c.b), c.equal) << c.a << " / " << c.b;
        // Agrees with the C library's comparison on these ASCII-or-Latin-1 bytes.
        if (c.a.size() == c.b.size() && c.a.find('\0') == std::string_view::npos) {
            EXPECT_EQ(eq_ignore_ascii_case(c.a, c.b),
                      ::strncasecmp(std::string(c.a).c_str(), std::string(c.b).c_str(), c.a.size()) == 0);
        }
    }
}

}  // namespace
}  // namespace zarnik::util::classic
