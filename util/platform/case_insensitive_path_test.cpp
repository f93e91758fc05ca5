#include "util/platform/case_insensitive_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testsupport/temp_dir.h"

namespace zarnik::util::platform {
namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

std::vector<std::string> names_of(const std::vector<fs::path>& listing) {
    std::vector<std::string> out;
    for (const auto& p : listing) out.push_back(p.filename().native());
    return out;
}

TEST(CaseInsensitivePathTest, FindMatchesAsciiCaseOnly) {
    TempDir dir;
    dir.write("IV2MD.MIX", "");
    dir.write("caf\xC3\xA9.ini", "");
    dir.write("bad\xFF.ini", "");
    struct Case {
        const char* wanted;
        const char* found;  // nullptr: no match
    } cases[] = {
        {"iv2md.mix", "IV2MD.MIX"},
        {"Iv2Md.MiX", "IV2MD.MIX"},
        {"iv2md.mi", nullptr},
        {"iv2md.mixx", nullptr},
        {"CAF\xC3\xA9.INI", "caf\xC3\xA9.ini"},
        {"caf\xC3\x89.ini", nullptr},  // É does not fold to é
        {"bad?.ini", nullptr},
        {"bad\xEF\xBF\xBD.ini", "bad\xFF.ini"},  // the lookup form of an invalid byte
    };
    for (const auto& c : cases) {
        auto got = platform::case_insensitive_path::find(dir.path(), c.wanted);
        if (c.found == nullptr) {
            EXPECT_FALSE(got.has_value()) << c.wanted;
        } else {
            ASSERT_TRUE(got.has_value()) << c.wanted;
            EXPECT_EQ(*got, dir.path() / c.found);
        }
    }
    EXPECT_FALSE(platform::case_insensitive_path::find(dir / "missing", "x").has_value());
}

TEST(CaseInsensitivePathTest, SeveralMatchesTakeTheSmallestBytes) {
    TempDir dir;
    dir.write("iv2.mix", "");
    dir.write("Iv2.mix", "");
    dir.write("IV2.MIX", "");
    EXPECT_EQ(platform::case_insensitive_path::find(dir.path(), "iv2.mix"), dir.path() / "IV2.MIX");
}

TEST(CaseInsensitivePathTest, MasterArchivesNeedBoth) {
    TempDir one, both;
    one.write("iv2md.mix", "");
    both.write("IV2.MIX", "");
    both.write("Iv2md.Mix", "");
    EXPECT_FALSE(platform::case_insensitive_path::holds_master_archives(one.path()));
    EXPECT_TRUE(platform::case_insensitive_path::holds_master_archives(both.path()));
}

TEST(CaseInsensitivePathTest, ListingIsSortedByUpperCaseThenName) {
    TempDir dir;
    for (const char* n : {"b.mix", "A.mix", "a.mix", "_x.mix", "Z.mix"}) dir.write(n, "");
    fs::create_directory(dir / "sub");
    auto listing = platform::case_insensitive_path::native_listing(dir.path());
    ASSERT_TRUE(listing.has_value());
    EXPECT_EQ(names_of(*listing), (std::vector<std::string>{"A.mix", "a.mix", "b.mix", "sub", "Z.mix", "_x.mix"}));
    EXPECT_EQ(listing->front(), dir.path() / "A.mix");
}

TEST(CaseInsensitivePathTest, SingleListingErrors) {
    TempDir dir;
    fs::create_directory(dir / "empty");
    auto empty = platform::case_insensitive_path::native_listing(dir / "empty");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    auto missing = platform::case_insensitive_path::native_listing(dir / "missing");
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(missing.error().is(IoErrorKind::NotFound));
}

TEST(CaseInsensitivePathTest, MergedListingOverridesByNameIgnoringCase) {
    TempDir dir;
    dir.write("base/Rules.ini", "");
    dir.write("base/a.mix", "");
    dir.write("mod/RULES.INI", "");
    std::vector<fs::path> folders = {dir / "base", dir / "missing", dir / "mod"};
    auto merged = platform::case_insensitive_path::native_listing_over(folders);
    ASSERT_TRUE(merged.has_value());
    EXPECT_EQ(*merged, (std::vector<fs::path>{dir / "base" / "a.mix", dir / "mod" / "RULES.INI"}));

    // The borrowed form behaves the same.
    std::vector<const fs::path*> borrowed = {&folders[0], &folders[1], &folders[2]};
    EXPECT_EQ(platform::case_insensitive_path::native_listing_over(borrowed).value(), *merged);

    // Two entries of one folder that differ in case both stay.
    dir.write("mod/rules.ini", "");
    auto both = platform::case_insensitive_path::native_listing_over(std::span<const fs::path>(folders));
    ASSERT_TRUE(both.has_value());
    EXPECT_EQ(names_of(*both), (std::vector<std::string>{"a.mix", "RULES.INI", "rules.ini"}));
}

TEST(CaseInsensitivePathTest, MergedListingErrors) {
    TempDir dir;
    std::vector<fs::path> none;
    auto empty = platform::case_insensitive_path::native_listing_over(none);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());

    std::vector<fs::path> missing = {dir / "m1", dir / "m2"};
    auto all_missing = platform::case_insensitive_path::native_listing_over(missing);
    ASSERT_FALSE(all_missing.has_value());
    EXPECT_TRUE(all_missing.error().is(IoErrorKind::NotFound));

    // A folder that cannot be listed for another reason fails the merge.
    auto file = dir.write("plain", "x");
    std::vector<fs::path> with_file = {dir.path(), file};
    auto failed = platform::case_insensitive_path::native_listing_over(with_file);
    ASSERT_FALSE(failed.has_value());
    EXPECT_FALSE(failed.error().is(IoErrorKind::NotFound));
}

}  // namespace
}  // namespace zarnik::util::platform
