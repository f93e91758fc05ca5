#include "util/platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fmt/format.h>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/temp_dir.h"

namespace zarnik::util::platform {
namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::TempDir;

std::span<const std::uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::vector<std::string> leftovers(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().native().starts_with(".map-")) out.push_back(e.path().filename());
    }
    return out;
}

TEST(FileSystemTest, StagedWriteCommitsSyncedBytes) {
    TempDir dir;
    for (std::string_view content : {std::string_view(""), std::string_view("hello\0world", 11)}) {
        fs::path target = dir / "out.bin";
        fs::path seen;
        auto r = platform::file_system::write_staged<IoError>(dir.path(), bytes_of(content), [&](const fs::path& staged) {
            seen = staged;
            // The staging file is complete and closed when the commit runs.
            EXPECT_EQ(read_file(staged), content);
            return platform::file_system::persist_replace(staged, target);
        });
        ASSERT_TRUE(r.has_value()) << r.error().display();
        EXPECT_EQ(read_file(target), content);
        EXPECT_TRUE(seen.filename().native().starts_with(fmt::format(".map-{}-", ::getpid())));
        EXPECT_TRUE(seen.filename().native().ends_with(".tmp"));
        EXPECT_TRUE(leftovers(dir.path()).empty());
    }
}

TEST(FileSystemTest, TakenStagingNameIsSkippedAndKept) {
    TempDir dir;
    std::uint64_t next = platform::file_system::NEXT_STAGE.load();
    fs::path squatter = dir / fmt::format(".map-{}-{}.tmp", ::getpid(), next);
    dir.write(squatter.filename().native(), "old");
    fs::path seen;
    auto r = platform::file_system::write_staged<IoError>(dir.path(), bytes_of("new"), [&](const fs::path& staged) {
        seen = staged;
        return platform::file_system::persist_replace(staged, dir / "t");
    });
    ASSERT_TRUE(r.has_value());
    EXPECT_NE(seen, squatter);
    EXPECT_EQ(read_file(squatter), "old");
}

struct CommitError {
    std::string text;
    explicit CommitError(IoError e) : text(e.display()) {}
    explicit CommitError(std::string t) : text(std::move(t)) {}
};

TEST(FileSystemTest, FailedCommitRemovesStagingFileAndKeepsItsError) {
    TempDir dir;
    auto r = platform::file_system::write_staged<CommitError>(dir.path(), bytes_of("x"), [](const fs::path&) {
        return std::expected<void, CommitError>(std::unexpected(CommitError(std::string("refused"))));
    });
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().text, "refused");
    EXPECT_TRUE(leftovers(dir.path()).empty());

    // A commit that moved the file away and then failed still reports its error.
    auto moved = platform::file_system::write_staged<CommitError>(dir.path(), bytes_of("y"), [&](const fs::path& staged) {
        fs::rename(staged, dir / "moved");
        return std::expected<void, CommitError>(std::unexpected(CommitError(std::string("late"))));
    });
    ASSERT_FALSE(moved.has_value());
    EXPECT_EQ(moved.error().text, "late");
    EXPECT_EQ(read_file(dir / "moved"), "y");
}

TEST(FileSystemTest, WriteNewNeverReplaces) {
    TempDir dir;
    fs::path target = dir / "save.sav";
    ASSERT_TRUE(platform::file_system::write_new(target, bytes_of("first")).has_value());
    auto again = platform::file_system::write_new(target, bytes_of("second"));
    ASSERT_FALSE(again.has_value());
    EXPECT_TRUE(again.error().is(IoErrorKind::AlreadyExists));
    EXPECT_EQ(read_file(target), "first");
    EXPECT_TRUE(leftovers(dir.path()).empty());

    auto missing = platform::file_system::write_new(dir / "nope" / "x", bytes_of("z"));
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(missing.error().is(IoErrorKind::NotFound));
    EXPECT_FALSE(fs::exists(dir / "nope"));
}

TEST(FileSystemTest, ConcurrentWriteNewHasExactlyOneWinner) {
    TempDir dir;
    fs::path target = dir / "one";
    std::atomic<int> winners{0}, exists{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            std::string content = std::to_string(i);
            auto r = platform::file_system::write_new(target, bytes_of(content));
            if (r) ++winners;
            else if (r.error().is(IoErrorKind::AlreadyExists)) ++exists;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(winners.load(), 1);
    EXPECT_EQ(exists.load(), 7);
    EXPECT_TRUE(leftovers(dir.path()).empty());
}

TEST(FileSystemTest, PersistNoclobberPaths) {
    TempDir dir;
    auto empty = platform::file_system::persist_noclobber("", dir / "t");
    ASSERT_FALSE(empty.has_value());
    EXPECT_TRUE(empty.error().is(IoErrorKind::InvalidInput));

    dir.write("src", "s");
    dir.write("dst", "d");
    auto clash = platform::file_system::persist_noclobber(dir / "src", dir / "dst");
    ASSERT_FALSE(clash.has_value());
    EXPECT_TRUE(clash.error().is(IoErrorKind::AlreadyExists));
    EXPECT_EQ(read_file(dir / "src"), "s");
    EXPECT_EQ(read_file(dir / "dst"), "d");

    // A relative source is taken from the current folder at the time of the call.
    fs::path before = fs::current_path();
    fs::current_path(dir.path());
    auto rel = platform::file_system::persist_noclobber("src", dir / "moved");
    fs::current_path(before);
    ASSERT_TRUE(rel.has_value());
    EXPECT_EQ(read_file(dir / "moved"), "s");
    EXPECT_FALSE(fs::exists(dir / "src"));
}

TEST(FileSystemTest, RegularFileRefusesEverythingElse) {
    TempDir dir;
    auto plain = dir.write("plain", "abc");
    fs::create_symlink(plain, dir / "link");
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);

    auto ok = platform::file_system::regular_file(plain);
    ASSERT_TRUE(ok.has_value());
    std::uint8_t buf[8];
    auto n = ok->read(buf);
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), *n), "abc");

    for (const char* name : {"link", "folder", "pipe"}) {
        auto r = platform::file_system::regular_file(dir / name);
        ASSERT_FALSE(r.has_value()) << name;
        EXPECT_TRUE(r.error().is(IoErrorKind::InvalidData));
        EXPECT_EQ(r.error().display(), (dir / name).native() + " is not a regular file");
    }
    auto missing = platform::file_system::regular_file(dir / "missing");
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(missing.error().is(IoErrorKind::NotFound));
}

TEST(FileSystemTest, ExistsFollowsLinks) {
    TempDir dir;
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    EXPECT_FALSE(platform::file_system::exists(dir / "dangling"));
    EXPECT_TRUE(platform::file_system::exists(dir.path()));
    EXPECT_FALSE(platform::file_system::exists(dir / "missing"));
}

}  // namespace
}  // namespace zarnik::util::platform
