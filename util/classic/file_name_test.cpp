#include "util/classic/file_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testsupport/temp_dir.h"

namespace zarnik::util::classic {
namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::TempDir;

std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }
NativeFileName name_of(std::string_view s) { return NativeFileName::from_text(s); }

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(NativeFileName, ConstructionDisplayComparisonAndTruncation) {
    EXPECT_EQ(name_of(std::string_view("ab\0cd", 5)).bytes(), bytes_of("ab"));
    EXPECT_TRUE(name_of("").empty());
    EXPECT_EQ(NativeFileName::from_bytes(bytes_of("\x43\xE9")).display(), "C\xC3\xA9");
    EXPECT_EQ(NativeFileName::from_bytes(bytes_of(std::string_view("x\0y", 3))).bytes(), bytes_of("x"));

    EXPECT_TRUE(name_of("LASTMAP.SED").is_ascii_name("lastmap.sed"));
    EXPECT_FALSE(name_of("LASTMAP.SED").is_ascii_name("lastmap.se"));
    EXPECT_FALSE(name_of("\xC3\xA9").is_ascii_name("\xC3\x89"));

    EXPECT_EQ(name_of("0123456789").truncated(32).size(), 10u);
    const auto long_name = name_of(std::string(40, 'n') + "x");
    EXPECT_EQ(long_name.truncated(32), name_of(std::string(32, 'n')));
}

TEST(NativeFileName, ReadLimitedHonoursTheLimit) {
    TempDir dir;
    dir.write("exact.bin", "12345");
    dir.write("empty.bin", "");
    struct Case {
        const char* name;
        std::uint64_t limit;
        bool ok;
    };
    const Case cases[] = {
        {"exact.bin", 5, true},  {"exact.bin", 4, false},     {"exact.bin", UINT64_MAX, true},
        {"empty.bin", 0, true},  {"exact.bin", 0, false},     {"empty.bin", UINT64_MAX, true},
    };
    for (const auto& c : cases) {
        auto got = native_file_name::read_limited(dir.path(), name_of(c.name), c.limit);
        ASSERT_EQ(got.has_value(), c.ok) << c.name << " limit " << c.limit;
        if (c.ok) {
            EXPECT_EQ(*got, bytes_of(read_file(dir / c.name)));
        } else {
            EXPECT_EQ(got.error().kind(), platform::IoErrorKind::InvalidData);
            EXPECT_EQ(got.error().display(), "file exceeds size limit");
        }
    }
    auto missing = native_file_name::read_limited(dir.path(), name_of("missing"), 100);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), platform::IoErrorKind::NotFound);
}

// A procfs file reports a length of 0 and then yields more: the read itself
// must catch a file longer than the limit.
TEST(NativeFileName, ReadLimitedCatchesAFileLongerThanItsMetadataSaid) {
    if (!fs::exists("/proc/self/status")) GTEST_SKIP() << "no procfs";
    auto grown = native_file_name::read_limited("/proc/self", name_of("status"), 8);
    ASSERT_FALSE(grown);
    EXPECT_EQ(grown.error().display(), "file exceeds size limit");
    auto whole = native_file_name::read_limited("/proc/self", name_of("status"), 1 << 20);
    ASSERT_TRUE(whole);
    EXPECT_GT(whole->size(), 8u);
}

TEST(NativeFileName, WriteReplacesOnlyWhenAsked) {
    TempDir dir;
    const auto name = NativeFileName::from_bytes(bytes_of("Seed\xE9.sed"));  // classic Latin-1 byte
    ASSERT_TRUE(native_file_name::write(dir.path(), name, bytes_of("first"), false));
    EXPECT_EQ(read_file(dir / "Seed\xC3\xA9.sed"), "first");

    auto refused = native_file_name::write(dir.path(), name, bytes_of("second"), false);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), platform::IoErrorKind::AlreadyExists);
    EXPECT_EQ(read_file(dir / "Seed\xC3\xA9.sed"), "first");

    ASSERT_TRUE(native_file_name::write(dir.path(), name, bytes_of("third"), true));
    EXPECT_EQ(read_file(dir / "Seed\xC3\xA9.sed"), "third");
    ASSERT_TRUE(native_file_name::write(dir.path(), name_of("new.sed"), bytes_of(""), true));
    EXPECT_EQ(read_file(dir / "new.sed"), "");
    // No staging file stays behind, after success or refusal.
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"Seed\xC3\xA9.sed", "new.sed"}));

    auto no_folder = native_file_name::write(dir / "missing", name_of("x"), bytes_of("x"), true);
    ASSERT_FALSE(no_folder);
    EXPECT_EQ(no_folder.error().kind(), platform::IoErrorKind::NotFound);
}

TEST(NativeFileName, DeleteAndAvailable) {
    TempDir dir;
    dir.write("file", "x");
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    EXPECT_TRUE(native_file_name::available(dir.path(), name_of("file")));
    EXPECT_TRUE(native_file_name::available(dir.path(), name_of("folder")));
    EXPECT_FALSE(native_file_name::available(dir.path(), name_of("missing")));
    EXPECT_FALSE(native_file_name::available(dir.path(), name_of("dangling")));

    ASSERT_TRUE(native_file_name::delete_file(dir.path(), name_of("file")));
    EXPECT_FALSE(native_file_name::available(dir.path(), name_of("file")));
    auto again = native_file_name::delete_file(dir.path(), name_of("file"));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().kind(), platform::IoErrorKind::NotFound);
}

// A name is one plain component: it can never address anything outside the
// folder, whatever a user or a data file puts in it.
TEST(NativeFileName, NamesThatAreNotOneComponentAreRefused) {
    TempDir outer;
    fs::create_directory(outer / "inner");
    outer.write("victim", "keep");
    const fs::path folder = outer / "inner";
    const std::string refused[] = {"", ".", "..", "../victim", "..\\victim", "a/b", "/etc/passwd",
                                   outer.path().string() + "/victim", "sub/", "\\", "x\\y"};
    for (const auto& text : refused) {
        const auto name = name_of(text);
        auto read = native_file_name::read_limited(folder, name, 100);
        ASSERT_FALSE(read) << text;
        EXPECT_EQ(read.error().kind(), platform::IoErrorKind::InvalidInput) << text;
        auto written = native_file_name::write(folder, name, bytes_of("evil"), true);
        ASSERT_FALSE(written) << text;
        EXPECT_EQ(written.error().kind(), platform::IoErrorKind::InvalidInput) << text;
        EXPECT_FALSE(native_file_name::write(folder, name, bytes_of("evil"), false)) << text;
        EXPECT_FALSE(native_file_name::delete_file(folder, name)) << text;
        EXPECT_FALSE(native_file_name::available(folder, name)) << text;
    }
    EXPECT_EQ(read_file(outer / "victim"), "keep");
    EXPECT_TRUE(entries(folder).empty());
    EXPECT_EQ(entries(outer.path()), (std::vector<std::string>{"inner", "victim"}));
    // Names with dots that are not "." or ".." are ordinary names.
    EXPECT_TRUE(native_file_name::write(folder, name_of("..seed"), bytes_of("ok"), false));
    EXPECT_TRUE(native_file_name::write(folder, name_of("..."), bytes_of("ok"), false));
}

}  // namespace
}  // namespace zarnik::util::classic
