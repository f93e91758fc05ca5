#include "util/text/unicode_case.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "testsupport/sim/python_oracle.h"

namespace zarnik::util::text {
namespace {

struct CaseRow {
    std::string text;
    std::string upper;
    std::string lower;
};

TEST(UnicodeCase, FullMappingTable) {
    const std::vector<CaseRow> rows = {
        {"", "", ""},
        {"Gap-Gen 2", "GAP-GEN 2", "gap-gen 2"},
        {"stra\xc3\x9f" "e", "STRASSE", "stra\xc3\x9f" "e"},                    // ß becomes two letters
        {"\xc3\xa9t\xc3\xa9", "\xc3\x89T\xc3\x89", "\xc3\xa9t\xc3\xa9"},       // é
        {"\xce\xa3\xce\x91\xce\xa3", "\xce\xa3\xce\x91\xce\xa3", "\xcf\x83\xce\xb1\xcf\x82"},  // final sigma
        {"\xef\xac\x81le", "FILE", "\xef\xac\x81le"},                            // the "fi" ligature
        {"\xd0\xbc\xd0\xb8\xd1\x80", "\xd0\x9c\xd0\x98\xd0\xa0", "\xd0\xbc\xd0\xb8\xd1\x80"},  // Cyrillic
        {"\xc4\xb0", "\xc4\xb0", "i\xcc\x87"},                                  // dotted capital I, root locale
    };
    for (const auto& row : rows) {
        EXPECT_EQ(unicode_upper(row.text), row.upper) << row.text;
        EXPECT_EQ(unicode_lower(row.text), row.lower) << row.text;
    }
}

TEST(UnicodeCase, InvalidBytesAreKeptAndTheRestIsMapped) {
    EXPECT_EQ(unicode_upper("a\xff\xc3\xa9z"), "A\xff\xc3\x89Z");
    EXPECT_EQ(unicode_lower("\xc3" "A\xe2\x82"), "\xc3" "a\xe2\x82");  // truncated sequences
    EXPECT_EQ(unicode_upper(std::string("a\0b", 3)), std::string("A\0B", 3));
}

// Python's str.upper()/str.lower() are the same locale-free full mapping; the
// sample avoids characters whose mapping changed between Unicode versions.
TEST(UnicodeCase, AgreesWithPythonOverLatinGreekCyrillic) {
    std::string program =
        "import sys\n"
        "cps=[c for r in ((0x20,0x7f),(0xa0,0x250),(0x370,0x3ff),(0x400,0x4ff)) for c in range(*r)]\n"
        "for c in cps:\n"
        "  s=chr(c)\n"
        "  print(c, s.upper().encode().hex(), s.lower().encode().hex())\n";
    auto printed = testsupport::sim::run_python(program);
    if (!printed) GTEST_SKIP() << "python3 missing";
    auto unhex = [](const std::string& hex) {
        std::string out;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
            out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        }
        return out;
    };
    std::istringstream lines(*printed);
    int code = 0;
    std::string upper_hex;
    std::string lower_hex;
    int compared = 0;
    while (lines >> code >> upper_hex >> lower_hex) {
        std::string text;
        char32_t c = static_cast<char32_t>(code);
        if (c < 0x80) {
            text.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            text.push_back(static_cast<char>(0xC0 | (c >> 6)));
            text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            text.push_back(static_cast<char>(0xE0 | (c >> 12)));
            text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        EXPECT_EQ(unicode_upper(text), unhex(upper_hex)) << "U+" << std::hex << code;
        EXPECT_EQ(unicode_lower(text), unhex(lower_hex)) << "U+" << std::hex << code;
        ++compared;
    }
    EXPECT_GT(compared, 900);
}

}  // namespace
}  // namespace zarnik::util::text
