#include "util/platform/version.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>

#include "testsupport/temp_dir.h"

namespace zarnik::util::platform {
namespace {

std::string read_through_file(std::string_view content) {
    testsupport::TempDir dir;
    auto path = dir.write("VERSION.TXT", content);
    platform::file_system::OwnedFile file(::open(path.c_str(), O_RDONLY));
    auto text = platform::version::read_version_txt(file);
    EXPECT_TRUE(text.has_value());
    return text.value_or("<error>");
}

TEST(VersionTest, VersionTextRules) {
    struct Case {
        std::string content;
        std::string text;
    } cases[] = {
        {"1.001\r\n", "1.001\r\n"},
        {"1.001\r\r", "1.001"},
        {std::string(40, 'x'), std::string(15, 'x')},
        {std::string("abc\0def", 7), "abc"},
        {"", ""},
        {"v\xE9", "v\xC3\xA9"},  // Latin-1 byte becomes its character
    };
    for (const auto& c : cases) EXPECT_EQ(read_through_file(c.content), c.text);
}

TEST(VersionTest, CacheWithoutFile) {
    auto cache = platform::version::version_cache(std::unexpected(IoError::from_errno(ENOENT)));
    EXPECT_EQ(cache.version_text, "");
    EXPECT_EQ(cache.internal_version, "1.001TUC");
    EXPECT_EQ(platform::version::retail_internal_version(), "1.001TUC");
}

TEST(VersionTest, VersionParts) {
    using Parts = std::array<std::uint32_t, 3>;
    EXPECT_EQ(platform::version::version_parts("1.2.3"), (Parts{1, 2, 3}));
    EXPECT_EQ(platform::version::version_parts("  1.2.3\t"), (Parts{1, 2, 3}));
    EXPECT_EQ(platform::version::version_parts("01.002.3"), (Parts{1, 2, 3}));
    EXPECT_EQ(platform::version::version_parts("999999999.0.0"), (Parts{999999999, 0, 0}));
    for (const char* bad : {"1.2", "1.2.3.4", "1.2.", "1..3", "+1.2.3", "1.a.3", "1234567890.0.0", ""}) {
        EXPECT_FALSE(platform::version::version_parts(bad).has_value()) << bad;
    }
}

TEST(VersionTest, VersionServes) {
    EXPECT_TRUE(platform::version::version_serves("0.4.8", "0.4.8"));
    EXPECT_TRUE(platform::version::version_serves("0.4.8", "0.3.99"));
    EXPECT_FALSE(platform::version::version_serves("0.4.8", "0.4.9"));
    EXPECT_FALSE(platform::version::version_serves("0.4.8", "1.0.0"));
    EXPECT_FALSE(platform::version::version_serves("0.4.8", "newest"));
    EXPECT_TRUE(platform::version::version_serves("dev", "9.9.9"));
    EXPECT_TRUE(platform::version::version_serves("dev", "junk"));
}

}  // namespace
}  // namespace zarnik::util::platform
