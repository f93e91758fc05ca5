#include "rules/readers/infantry_sequence.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace zarnik::rules::readers::infantry_sequence {
namespace {

namespace ini = ::zarnik::rules::ini;

// The classic reading of the same value with glibc's sscanf, as the
// original "%d,%d,%d,%s" scan: fields scanned replace the entry's.
InfantrySequenceEntry sscanf_oracle(InfantrySequenceEntry current, const std::string& value) {
    int a = 0, b = 0, c = 0;
    char word[32] = {};
    const int n = std::sscanf(value.c_str(), "%d,%d,%d,%31s", &a, &b, &c, word);  // NOLINT(cert-err34-c)
    if (n >= 1) current.start_frame = a;
    if (n >= 2) current.frames_per_facing = b;
    if (n >= 3) current.facings = c;
    if (n >= 4)
        if (auto hint = parse_facing_hint(word)) current.facing_hint = hint;
    return current;
}

TEST(InfantrySequence, StepsAgreeWithSscanf) {
    const InfantrySequenceEntry base{0, 1, 1, std::nullopt};
    struct Case {
        std::string value;
        InfantrySequenceEntry expected;
    };
    for (const auto& [value, expected] : {
             Case{"5,6", {5, 6, 1, std::nullopt}},
             Case{"5,6,7,NE", {5, 6, 7, FacingHint::NE}},
             Case{"5 ,6", {5, 1, 1, std::nullopt}},
             Case{"5, 6", {5, 6, 1, std::nullopt}},
             Case{"0,1,1", base},
             Case{"x,2", base},
             Case{"-3,+4,5,ne", {-3, 4, 5, std::nullopt}},
             Case{"1,2,3, SW extra", {1, 2, 3, FacingHint::SW}},
             Case{"1,,3", {1, 1, 1, std::nullopt}},
         }) {
        EXPECT_EQ(sequence_step(base, value), expected) << value;
        EXPECT_EQ(sequence_step(base, value), sscanf_oracle(base, value)) << value;
    }
}

TEST(InfantrySequence, ReadsTheKeyWithBuffer32) {
    const auto file = ini::IniFile::from_str("[Seq]\nStruggle=5,6,7,W\nBlank=\n", ini::IniDialect::Classic);
    const ini::SectionReader in(file.section_or_empty("Seq"));
    const InfantrySequenceEntry start{1, 2, 3, FacingHint::N};
    EXPECT_EQ(read_sequence(in, "Struggle", start), (InfantrySequenceEntry{5, 6, 7, FacingHint::W}));
    EXPECT_EQ(read_sequence(in, "Blank", start), start);
    EXPECT_EQ(read_sequence(in, "Missing", start), start);
}

}  // namespace
}  // namespace zarnik::rules::readers::infantry_sequence
