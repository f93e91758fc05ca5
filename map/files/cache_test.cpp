#include "map/files/cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "testsupport/temp_dir.h"
#include "util/codecs/sha256.h"

namespace zarnik::map::files {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Stores `content` as an entry with a modification time `age` seconds in the past.
fs::path put(const Cache& cache, std::string_view content, int age, CacheKind kind = CacheKind::Map) {
    const Bytes b = bytes_of(content);
    auto path = entry_path(cache.dir(), util::codecs::sha256_hex(b), kind);
    EXPECT_TRUE(path);
    EXPECT_TRUE(cache.publish(*path, b));
    fs::last_write_time(*path, fs::file_time_type::clock::now() - std::chrono::seconds(age));
    return *path;
}

// `flock(1)` run by a second process: 0 when it got the lock without waiting.
int flock_tool(const fs::path& file, const char* mode) {
    const std::string cmd = std::string("flock -n ") + mode + " '" + file.string() + "' true";
    return std::system(cmd.c_str());
}

// A second process holding a lock on `file` until it is killed.
struct Holder {
    pid_t pid = -1;
    Holder(const fs::path& file, const char* mode) {
        pid = fork();
        if (pid == 0) {
            execlp("flock", "flock", mode, file.c_str(), "sleep", "30", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Holder() {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
};

TEST(CacheTest, NamesAndPaths) {
    const std::string d(64, 'a');
    EXPECT_EQ(entry_name(d + ".map"), (std::pair<std::string, CacheKind>{d, CacheKind::Map}));
    EXPECT_EQ(entry_name(d + ".zri")->second, CacheKind::RoomRules);
    EXPECT_FALSE(entry_name(d + ".MAP"));
    EXPECT_FALSE(entry_name(d + ".mapx"));
    EXPECT_FALSE(entry_name(std::string(64, 'A') + ".map"));
    EXPECT_FALSE(entry_name(d));
    testsupport::TempDir dir("zarnik-cache-names");
    EXPECT_EQ(entry_path(dir.path(), "xyz", CacheKind::Map).error().display(), "invalid cache object digest");
    fs::create_directory(dir / (d + ".map"));
    EXPECT_EQ(entry_path(dir.path(), d, CacheKind::Map).error().display(),
              "network cache destination is not a regular file");
    EXPECT_EQ(pin_path(dir / (d + ".sed")), dir / ("." + d + ".sed.pin"));

    const auto target = dir.write("target.map", "x");
    fs::create_symlink(target, dir / "link.map");
    EXPECT_FALSE(open_regular(dir / "link.map", false, false));
    EXPECT_EQ(open_regular(dir.path(), false, false).error().display(), "map storage entry is not a regular file");
    EXPECT_TRUE(open_regular(target, false, false));
}

TEST(CacheTest, LockIsAWholeFileFlockSeenByOtherProcesses) {
    testsupport::TempDir dir("zarnik-cache-lock");
    {
        auto cache = Cache::open(dir / "cache", true, kCacheQuota, kCacheMaxEntries);
        ASSERT_TRUE(cache) << cache.error().display();
        EXPECT_NE(flock_tool(dir / "cache" / kCacheLockName, "-s"), 0);
    }
    EXPECT_EQ(flock_tool(dir / "cache" / kCacheLockName, "-x"), 0);
    Holder other(dir / "cache" / kCacheLockName, "-x");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto prepared = Cache::prepare(dir / "cache", false, kCacheQuota, kCacheMaxEntries);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(prepared->try_lock(), false);
}

TEST(CacheTest, EvictsOldestUnpinnedMatchingEntries) {
    testsupport::TempDir dir("zarnik-cache-evict");
    auto cache = Cache::open(dir / "c", true, 30, 3);
    ASSERT_TRUE(cache);
    const fs::path oldest = put(*cache, "aaaaaaaaaa", 300);
    const fs::path pinned = put(*cache, "bbbbbbbbbb", 200);
    const fs::path edited = put(*cache, "cccccccccc", 150);
    std::ofstream(edited) << "CCCCCCCCCC";  // no longer matches its name
    fs::last_write_time(edited, fs::file_time_type::clock::now() - std::chrono::seconds(150));
    auto pin = cache->pin(pinned);
    ASSERT_TRUE(pin);
    EXPECT_NE(flock_tool(pin_path(pinned), "-x"), 0);  // the pin is a shared flock
    EXPECT_EQ(flock_tool(pin_path(pinned), "-s"), 0);

    const fs::path incoming = cache->dir() / (std::string(64, 'f') + ".map");
    ASSERT_TRUE(cache->make_room(incoming, 10));
    EXPECT_FALSE(fs::exists(oldest));
    EXPECT_FALSE(fs::exists(pin_path(oldest)));
    EXPECT_TRUE(fs::exists(pinned));
    EXPECT_TRUE(fs::exists(edited));

    // Everything left is pinned or unrecognised: no room for more.
    auto full = cache->make_room(incoming, 25);
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error().display(), "network map cache is full; active or unrecognized files are retained");
    EXPECT_EQ(cache->make_room(incoming, 31).error().display(), "network map exceeds cache quota");

    pin->reset();
    ASSERT_TRUE(cache->make_room(incoming, 15));
    EXPECT_FALSE(fs::exists(pinned));
    EXPECT_TRUE(fs::exists(edited));
}

TEST(CacheTest, PinsHeldByAnotherProcessAreRespected) {
    testsupport::TempDir dir("zarnik-cache-pin");
    auto cache = Cache::open(dir / "c", true, 15, 10);
    ASSERT_TRUE(cache);
    const fs::path entry = put(*cache, "0123456789", 100);
    std::ofstream(pin_path(entry)).close();
    Holder other(pin_path(entry), "-s");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(cache->make_room(cache->dir() / (std::string(64, 'e') + ".map"), 10));
    EXPECT_TRUE(fs::exists(entry));
}

TEST(CacheTest, StalePinsAreRemovedAndReadsAreBounded) {
    testsupport::TempDir dir("zarnik-cache-stale");
    auto cache = Cache::open(dir / "c", true, kCacheQuota, kCacheMaxEntries);
    ASSERT_TRUE(cache);
    const fs::path stale = cache->dir() / ("." + std::string(64, 'd') + ".map.pin");
    std::ofstream(stale).close();
    ASSERT_TRUE(cache->make_room(cache->dir() / "x", 0));
    EXPECT_FALSE(fs::exists(stale));

    const Bytes b = bytes_of("seed options");
    const std::string digest = util::codecs::sha256_hex(b);
    ASSERT_TRUE(cache->publish(*entry_path(cache->dir(), digest, CacheKind::Seed), b));
    auto read = read_bytes(cache->dir(), digest, b.size(), CacheKind::Seed);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, b);
    EXPECT_FALSE(read_bytes(cache->dir(), digest, b.size() + 1, CacheKind::Seed));
    EXPECT_FALSE(read_bytes(cache->dir(), digest, 0, CacheKind::Seed));
    EXPECT_FALSE(read_bytes(cache->dir(), digest, b.size(), CacheKind::Map));
    auto bounded = read_bounded_entry(*entry_path(cache->dir(), digest, CacheKind::Seed), 3);
    ASSERT_TRUE(bounded);
    EXPECT_EQ(bounded->size(), 4u);
    EXPECT_TRUE(read_bounded_entry(cache->dir() / "missing", 3).error().opening);
}

}  // namespace
}  // namespace zarnik::map::files
