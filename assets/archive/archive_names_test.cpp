#include "assets/archive/archive_names.h"

#include <gtest/gtest.h>

#include <string>

namespace zarnik::assets::archive {
namespace {

const std::string kPrefixError = "archive map_prefix must be a nonempty prefix of ASCII letters, digits, _ or -";

TEST(ArchiveNamesTest, StockSetsPass) {
    EXPECT_TRUE(ArchiveNames::defaults().validate().has_value());
    EXPECT_TRUE(ArchiveNames::iv2().validate().has_value());
    EXPECT_EQ(ArchiveNames::defaults().map_prefix, "mapsmd");
    EXPECT_EQ(ArchiveNames::iv2().movie_prefix, "movies");
}

TEST(ArchiveNamesTest, PrefixRules) {
    struct Case {
        std::string prefix;
        bool ok;
    } cases[] = {
        {"", false},          {"maps md", false}, {"maps.md", false}, {"maps\xC3\xA9", false},
        {std::string(249, 'a'), true}, {std::string(250, 'a'), false}, {"Maps-1_x", true},
    };
    for (const auto& c : cases) {
        ArchiveNames names = ArchiveNames::defaults();
        names.map_prefix = c.prefix;
        auto r = names.validate();
        EXPECT_EQ(r.has_value(), c.ok) << c.prefix;
        if (!c.ok && !r) {
            EXPECT_EQ(r.error(), kPrefixError);
        }
    }
    // Checked in field order: the expansion prefix is reported first.
    ArchiveNames both = ArchiveNames::defaults();
    both.expansion_prefix = "";
    both.theme = "x";
    EXPECT_EQ(both.validate().error(),
              "archive expansion_prefix must be a nonempty prefix of ASCII letters, digits, _ or -");
}

TEST(ArchiveNamesTest, MixNameRules) {
    struct Case {
        std::string name;
        bool ok;
    } cases[] = {
        {"multi.MIX", true}, {"multi.mixx", false}, {".mix", false},   {"mul.ti.mix", false},
        {"con.mix", false},  {"Nul.mix", false},    {"com7.mix", false}, {"LPT0.mix", false},
        {"CON1.mix", true},  {"COM10.mix", true},   {"console.mix", true},
        {std::string(251, 'a') + ".mix", true},     {std::string(252, 'a') + ".mix", false},
    };
    for (const auto& c : cases) {
        ArchiveNames names = ArchiveNames::defaults();
        names.theme = c.name;
        auto r = names.validate();
        EXPECT_EQ(r.has_value(), c.ok) << c.name;
        if (!r) {
            EXPECT_EQ(r.error(), "archive theme must be a plain .mix filename of ASCII letters, digits, _ or -");
        }
        names = ArchiveNames::defaults();
        names.multiplayer = c.name;
        r = names.validate();
        EXPECT_EQ(r.has_value(), c.ok) << c.name;
        if (!r) {
            EXPECT_EQ(r.error(), "archive multiplayer must be a plain .mix filename of ASCII letters, digits, _ or -");
        }
    }
}

TEST(ArchiveNamesTest, SmallNameTests) {
    EXPECT_FALSE(archive_names::plain_stem(""));
    EXPECT_FALSE(archive_names::plain_stem("a b"));
    EXPECT_FALSE(archive_names::plain_stem("a.b"));
    EXPECT_TRUE(archive_names::plain_stem("A-z_09"));
    EXPECT_FALSE(archive_names::reserved_device(""));
    EXPECT_TRUE(archive_names::reserved_device("aUx"));
    EXPECT_TRUE(archive_names::reserved_device("prn"));
    EXPECT_FALSE(archive_names::reserved_device("COMA"));
}

}  // namespace
}  // namespace zarnik::assets::archive
