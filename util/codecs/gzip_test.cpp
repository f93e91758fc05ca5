#include "util/codecs/gzip.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdlib>
#include <random>
#include <string>

#include "testsupport/temp_dir.h"

namespace zarnik::util::codecs::gzip {
namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::TempDir;

// Inflates a whole gzip member with zlib; fails the test on any error.
std::string gunzip(const std::string& archive) {
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, 16 + MAX_WBITS), Z_OK);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(archive.data()));
    z.avail_in = static_cast<uInt>(archive.size());
    std::string out;
    char buf[16384];
    int rc;
    do {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buf, sizeof buf - z.avail_out);
    } while (rc == Z_OK);
    EXPECT_EQ(rc, Z_STREAM_END);
    EXPECT_EQ(z.avail_in, 0u) << "bytes after the gzip member";
    inflateEnd(&z);
    return out;
}

bool gzip_tool_accepts(const fs::path& archive) {
    std::string cmd = "gzip -t '" + archive.string() + "' 2>/dev/null";
    return std::system(cmd.c_str()) == 0;
}

std::string sample(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    // Half text-like, half noise, so deflate has both kinds of work.
    for (std::size_t i = 0; i < n; ++i) {
        s[i] = i % 4096 < 2048 ? static_cast<char>('a' + rng() % 6) : static_cast<char>(rng());
    }
    return s;
}

TEST(GzipTest, ArchivePathAppendsSuffixToFileName) {
    EXPECT_EQ(archive_path("logs/match.log"), fs::path("logs/match.log.gz"));
    EXPECT_EQ(archive_path("/tmp/trace"), fs::path("/tmp/trace.gz"));
}

TEST(GzipTest, ArchivesDecompressToSourceWithFixedHeader) {
    TempDir dir;
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{65535}, std::size_t{65536},
                          std::size_t{300000}}) {
        SCOPED_TRACE(n);
        std::string content = sample(n, static_cast<unsigned>(n));
        fs::path src = dir.write("f" + std::to_string(n) + ".log", content);
        auto r = gzip_file(src);
        ASSERT_TRUE(r.has_value()) << r.error().display();
        ASSERT_TRUE(r->has_value());
        EXPECT_EQ(**r, archive_path(src));
        EXPECT_FALSE(fs::exists(src));
        std::string archive = read_file(**r);
        ASSERT_GE(archive.size(), 18u);
        EXPECT_EQ(archive.substr(0, 10), std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x04\xFF", 10));
        EXPECT_EQ(gunzip(archive), content);
        EXPECT_TRUE(gzip_tool_accepts(**r));
    }
}

TEST(GzipTest, FileSkipsGzExtensionOnlyInLowerCase) {
    TempDir dir;
    fs::path lower = dir.write("x.gz", "already");
    auto r = gzip_file(lower);
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->has_value());
    EXPECT_EQ(read_file(lower), "already");
    EXPECT_FALSE(fs::exists(dir / "x.gz.gz"));

    fs::path upper = dir.write("x.GZ", "shouting");
    auto u = gzip_file(upper);
    ASSERT_TRUE(u.has_value());
    ASSERT_TRUE(u->has_value());
    EXPECT_EQ(**u, dir / "x.GZ.gz");
    EXPECT_EQ(gunzip(read_file(**u)), "shouting");
}

TEST(GzipTest, FileLeavesBothFilesWhenArchiveExists) {
    TempDir dir;
    fs::path src = dir.write("a.log", "new log");
    dir.write("a.log.gz", "old archive");
    auto r = gzip_file(src);
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->has_value());
    EXPECT_EQ(read_file(src), "new log");
    EXPECT_EQ(read_file(dir / "a.log.gz"), "old archive");
}

TEST(GzipTest, MissingSourceLeavesNoArchive) {
    TempDir dir;
    auto r = gzip_file(dir / "missing.log");
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().is(platform::IoErrorKind::NotFound));
    EXPECT_FALSE(fs::exists(dir / "missing.log.gz"));
}

TEST(GzipTest, CopyRefusesExistingDestination) {
    TempDir dir;
    fs::path src = dir.write("s", "source");
    fs::path dst = dir.write("d", "keep me");
    auto r = gzip_copy(src, dst);
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().is(platform::IoErrorKind::AlreadyExists));
    EXPECT_EQ(read_file(dst), "keep me");
    EXPECT_EQ(read_file(src), "source");
}

TEST(GzipTest, CopyKeepsSourceAndHonoursUmask) {
    TempDir dir;
    fs::path src = dir.write("s", "copy me");
    mode_t old = ::umask(022);
    auto r = gzip_copy(src, dir / "d.gz");
    ::umask(old);
    ASSERT_TRUE(r.has_value()) << r.error().display();
    EXPECT_EQ(read_file(src), "copy me");
    EXPECT_EQ(gunzip(read_file(dir / "d.gz")), "copy me");
    struct stat st{};
    ASSERT_EQ(::stat((dir / "d.gz").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(GzipTest, UnreadableSourceRemovesPartialDestination) {
    TempDir dir;
    // A folder opens for reading but fails on the first read.
    fs::create_directory(dir / "folder");
    auto r = gzip_copy(dir / "folder", dir / "folder.gz");
    ASSERT_FALSE(r.has_value());
    EXPECT_FALSE(fs::exists(dir / "folder.gz"));
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

}  // namespace
}  // namespace zarnik::util::codecs::gzip
