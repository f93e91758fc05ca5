#include "util/platform/logging.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "testsupport/temp_dir.h"

namespace zarnik::util::platform::logging {
namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::TempDir;
using namespace std::chrono_literals;

using testsupport::InFolder;

std::string gunzip(const fs::path& path) {
    gzFile f = gzopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr) << path;
    if (f == nullptr) return "<unreadable>";
    std::string out;
    char buf[4096];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    EXPECT_EQ(n, 0) << "gzip stream error in " << path;
    gzclose(f);
    return out;
}

std::vector<std::string> folder_names(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

SystemTime at(std::int64_t secs) { return SystemTime(std::chrono::seconds(secs)); }

TEST(LoggingFilterTest, DirectivesDecideLevels) {
    struct Case {
        const char* spec;
        const char* target;
        LevelFilter level;
    } cases[] = {
        {"warn,zarnik_core=debug,zarnik_core::map=trace", "zarnik_core::map::file", LevelFilter::Trace},
        {"warn,zarnik_core=debug,zarnik_core::map=trace", "zarnik_core::sim", LevelFilter::Debug},
        {"warn,zarnik_core=debug,zarnik_core::map=trace", "zarnik::app", LevelFilter::Warn},
        {"zarnik_core", "zarnik_core::x", LevelFilter::Trace},
        {"zarnik_core=", "zarnik_core::x", LevelFilter::Trace},
        {"zarnik_core", "zarnik::x", LevelFilter::Off},
        {"=debug", "anything", LevelFilter::Debug},
        {"info,zarnik_core=debug,zarnik_core=warn", "zarnik_core::a", LevelFilter::Warn},
        {"zarnik_core::ma=debug", "zarnik_core::map", LevelFilter::Debug},
        {"DEBUG", "x", LevelFilter::Debug},
        {"3", "x", LevelFilter::Off},
        {"3", "3::y", LevelFilter::Trace},
        {"", "x", LevelFilter::Error},
        {" , ,", "x", LevelFilter::Error},
        {"trace", "http_client::pool", LevelFilter::Info},
        {"http_client=trace", "http_client", LevelFilter::Info},
        {"websocket_client=warn", "websocket_client::frame", LevelFilter::Warn},
        {"off,zarnik=info", "zarnik::ui", LevelFilter::Info},
    };
    for (const auto& c : cases) {
        Filter f = Filter::parse(c.spec, [](std::string_view) {});
        EXPECT_EQ(f.level_for(c.target), c.level) << c.spec << " / " << c.target;
    }
}

TEST(LoggingFilterTest, DirectiveListShape) {
    Filter f = Filter::parse("info,zarnik_core=debug,zarnik_core=warn", [](std::string_view) {});
    EXPECT_EQ(f.directives(), (std::vector<Directive>{{std::nullopt, LevelFilter::Info}, {"zarnik_core", LevelFilter::Warn}}));
    EXPECT_EQ(f.max_level(), LevelFilter::Info);
    EXPECT_FALSE(f.message_text().has_value());

    Filter empty = Filter::parse("", [](std::string_view) {});
    EXPECT_EQ(empty.directives(), (std::vector<Directive>{{std::nullopt, LevelFilter::Error}}));
}

TEST(LoggingFilterTest, BadLevelsWarnAndAreSkipped) {
    std::string warnings;
    Filter f = Filter::parse("zarnik_core=loud,a=b=c,x= debug ,info", [&](std::string_view w) { warnings += w; });
    EXPECT_EQ(warnings,
              "warning: invalid logging spec 'loud', ignoring it\n"
              "warning: invalid logging spec 'b=c', ignoring it\n");
    EXPECT_EQ(f.level_for("zarnik_core::x"), LevelFilter::Info);
    EXPECT_EQ(f.level_for("x"), LevelFilter::Debug);
}

TEST(LoggingFilterTest, MessageText) {
    Filter f = Filter::parse("info/sync", [](std::string_view) {});
    EXPECT_EQ(f.message_text(), "sync");
    Filter g = Filter::parse("info/", [](std::string_view) {});
    EXPECT_EQ(g.message_text(), "");
    Filter h = Filter::parse("info/a/b", [](std::string_view) {});
    EXPECT_EQ(h.message_text(), "a/b");
}

TEST(LoggingFormatTest, TimestampsMatchTheCLibrary) {
    EXPECT_EQ(utc_timestamp(at(0)), "1970-01-01T00:00:00Z");
    EXPECT_EQ(utc_timestamp(at(-86400 * 400)), "1970-01-01T00:00:00Z");
    EXPECT_EQ(utc_timestamp(SystemTime(-1ns)), "1970-01-01T00:00:00Z");
    EXPECT_EQ(utc_timestamp(at(951868799)), "2000-02-29T23:59:59Z");
    EXPECT_EQ(utc_timestamp(at(4107542400)), "2100-03-01T00:00:00Z");
    // Independent oracle: gmtime_r over a spread of times, leap days included.
    for (std::int64_t t = 0; t < 9000000000LL; t += 86399 * 37 + 12345) {
        time_t tt = static_cast<time_t>(t);
        struct tm tm {};
        gmtime_r(&tt, &tm);
        char buf[64];
        strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
        ASSERT_EQ(utc_timestamp(at(t)), buf) << t;
    }
}

TEST(LoggingFormatTest, LineFormatAndTargets) {
    EXPECT_EQ(format_line(at(1709622489), LogLevel::Warn, "zarnik_core::map::file", "bad cell"),
              "[2024-03-05T07:08:09Z WARN  zarnik_core::map::file] bad cell\n");
    EXPECT_EQ(format_line(at(0), LogLevel::Error, "t", "two\nlines"), "[1970-01-01T00:00:00Z ERROR t] two\nlines\n");
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"zarnik_util::util::config", "zarnik_core::util::config"},
        {"zarnik_assets::mix", "zarnik_core::mix"},
        {"zarnik_rules::x", "zarnik_core::x"},
        {"zarnik_map::file", "zarnik_core::file"},
        {"zarnik_i18n::a", "zarnik::a"},
        {"zarnik_ui::a", "zarnik::a"},
        {"zarnik_audio::a", "zarnik::a"},
        {"zarnik_render::a", "zarnik::a"},
        {"zarnik_asset_tools::a", "zarnik::a"},
        {"zarnik_util", "zarnik_util"},
        {"zarnik_core::sim", "zarnik_core::sim"},
    };
    for (const auto& c : cases) EXPECT_EQ(canonical_target(c.in), c.out);

    Logger logger(StderrDestination{}, Filter::parse("zarnik_core::map=debug", [](std::string_view) {}));
    EXPECT_TRUE(logger.enabled(LogLevel::Debug, "zarnik_map::map::file"));
    EXPECT_FALSE(logger.enabled(LogLevel::Trace, "zarnik_map::map::file"));
    EXPECT_FALSE(logger.enabled(LogLevel::Debug, "zarnik_map::file"));
    EXPECT_FALSE(logger.enabled(LogLevel::Error, "zarnik_util::config"));
}

TEST(LoggingArchiveTest, ArchivesAreNumberedAndGzipped) {
    TempDir dir;
    fs::path live = dir / "iv2.log";
    // Nothing to archive: missing or empty live logs stay as they are.
    EXPECT_EQ(archive_live_log(live, "iv2", at(0)).value(), std::nullopt);
    dir.write("iv2.log", "");
    EXPECT_EQ(archive_live_log(live, "iv2", at(0)).value(), std::nullopt);
    EXPECT_TRUE(fs::exists(live));

    SystemTime t = at(1709622489);
    dir.write("iv2.log", "first\n");
    auto a = archive_live_log(live, "iv2", t);
    ASSERT_TRUE(a.has_value() && a->has_value());
    EXPECT_EQ(**a, dir / "iv2-20240305T070809Z.log.gz");
    EXPECT_EQ(gunzip(**a), "first\n");
    EXPECT_FALSE(fs::exists(live));

    // The unnumbered archive name is taken only while uncompressed: take it.
    dir.write("iv2-20240305T070809Z.log", "x");
    for (int n = 1; n <= 2; ++n) {
        dir.write("iv2.log", "again " + std::to_string(n));
        auto b = archive_live_log(live, "iv2", t);
        ASSERT_TRUE(b.has_value() && b->has_value());
        EXPECT_EQ(**b, dir / ("iv2-20240305T070809Z-" + std::to_string(n) + ".log.gz"));
        EXPECT_EQ(gunzip(**b), "again " + std::to_string(n));
        dir.write("iv2-20240305T070809Z-" + std::to_string(n) + ".log", "x");
    }
    for (int n = 3; n <= 999; ++n) dir.write("iv2-20240305T070809Z-" + std::to_string(n) + ".log", "");
    dir.write("iv2.log", "kept");
    auto full = archive_live_log(live, "iv2", t);
    ASSERT_FALSE(full.has_value());
    EXPECT_TRUE(full.error().is(IoErrorKind::AlreadyExists));
    EXPECT_EQ(full.error().display(), "no free log archive name");
    EXPECT_EQ(read_file(live), "kept");
}

TEST(LoggingArchiveTest, PruneKeepsTheNewestTwenty) {
    TempDir dir;
    for (int i = 0; i < 21; ++i) dir.write(fmt::format("iv2-2024010{}T0000{:02}Z.log.gz", i % 2, i), "");
    dir.write("iv2-20000101T000000Z.txt", "");  // another extension: never pruned
    dir.write("iv2.log", "");
    dir.write("other-19990101T000000Z.log", "");
    prune_old_logs(dir.path(), "iv2");
    auto names = folder_names(dir.path());
    EXPECT_EQ(names.size(), 20u + 3u);
    EXPECT_EQ(std::count(names.begin(), names.end(), "iv2-20240100T000000Z.log.gz"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "iv2-20000101T000000Z.txt"), 1);

    // Twenty or fewer: nothing goes.
    prune_old_logs(dir.path(), "iv2");
    EXPECT_EQ(folder_names(dir.path()).size(), 23u);

    // Same second: the numbered archive sorts before the unnumbered one.
    TempDir same;
    for (int i = 0; i < 20; ++i) same.write(fmt::format("iv2-20250101T0000{:02}Z.log.gz", i + 10), "");
    same.write("iv2-20240101T000000Z.log.gz", "");
    same.write("iv2-20240101T000000Z-1.log.gz", "");
    prune_old_logs(same.path(), "iv2");
    auto left = folder_names(same.path());
    EXPECT_EQ(left.size(), 20u);
    EXPECT_EQ(std::count(left.begin(), left.end(), "iv2-20240101T000000Z.log.gz"), 0);
}

TEST(LoggingLiveLogTest, SlicesPastTheLimit) {
    TempDir dir;
    fs::path live = dir / "iv2.log";
    std::int64_t now = 1709622489;
    constexpr std::uint64_t kLimit = 1000;
    auto opened = LiveLog::open(live, "iv2", kLimit, [&] { return at(now); });
    ASSERT_TRUE(opened.has_value());
    LiveLog& log = **opened;

    std::string exact(kLimit, 'a');
    log.write_line(exact);  // exactly the limit: no slice
    EXPECT_EQ(read_file(live), exact);

    log.write_line("");  // still at the limit
    log.write_line("b");  // one past: written, then archived
    EXPECT_EQ(read_file(live), "");
    EXPECT_EQ(gunzip(dir / "iv2-20240305T070809Z.log.gz"), exact + "b");

    // From 60 below the limit to 40 above: written into the archived file.
    log.write_line(std::string(kLimit - 60, 'c'));
    ++now;
    log.write_line(std::string(100, 'd'));
    EXPECT_EQ(read_file(live), "");
    EXPECT_EQ(gunzip(dir / "iv2-20240305T070810Z.log.gz"), std::string(kLimit - 60, 'c') + std::string(100, 'd'));
    log.write_line("fresh\n");
    EXPECT_EQ(read_file(live), "fresh\n");
}

TEST(LoggingLiveLogTest, FailedReopenRetriesOnTheNextRecord) {
    TempDir dir;
    fs::path folder = dir / "logs";
    fs::create_directory(folder);
    auto opened = LiveLog::open(folder / "iv2.log", "iv2", 10, [] { return at(100); });
    ASSERT_TRUE(opened.has_value());
    LiveLog& log = **opened;
    log.write_line("0123456789");
    fs::remove_all(folder);  // the live log and its folder vanish
    log.write_line("x");     // written to the unlinked file, then slicing fails to reopen
    log.write_line("lost");  // no file: not written, but another attempt is made
    fs::create_directory(folder);
    log.write_line("also lost");  // no file open: this attempt reopens, the line is not written
    log.write_line("kept\n");
    EXPECT_EQ(read_file(folder / "iv2.log"), "kept\n");
}

TEST(LoggingLiveLogTest, LoggerFiltersByMessageText) {
    TempDir dir;
    auto opened = LiveLog::open(dir / "t.log", "t");
    ASSERT_TRUE(opened.has_value());
    Logger logger(std::move(*opened), Filter::parse("info/sync", [](std::string_view) {}));
    logger.log(LogLevel::Info, "zarnik_util::x", "in sync now");
    logger.log(LogLevel::Info, "zarnik_util::x", "other");
    logger.log(LogLevel::Debug, "zarnik_util::x", "sync but too detailed");
    logger.flush();
    std::string text = read_file(dir / "t.log");
    EXPECT_NE(text.find("INFO  zarnik_core::x] in sync now\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("other"), std::string::npos);
    EXPECT_EQ(text.find("detailed"), std::string::npos);
}

// Installs the process's one logger; later installs are refused.
TEST(LoggingInstallTest, FileLoggerArchivesPreviousRunAndWritesLines) {
    TempDir dir;
    InFolder in(dir.path());
    ::unsetenv(kFilterVariable);
    dir.write("logs/iv2.log", "previous run\n");
    auto live = init_file_logger("iv2");
    ASSERT_TRUE(live.has_value()) << live.error().display();
    EXPECT_EQ(*live, dir.path() / "logs" / "iv2.log");
    EXPECT_EQ(log_file(), *live);

    std::vector<std::string> archives;
    for (const auto& e : fs::directory_iterator(dir / "logs")) {
        if (e.path().extension() == ".gz") archives.push_back(e.path());
    }
    ASSERT_EQ(archives.size(), 1u);
    EXPECT_EQ(gunzip(archives[0]), "previous run\n");

    ZARNIK_LOG_INFO("zarnik_util::util::config", "Loaded config from {}", "x.toml");
    ZARNIK_LOG_DEBUG("zarnik_util::util::config", "not at info");
    ZARNIK_LOG_ERROR(kGpuHalTarget, "gpu error");
    ZARNIK_LOG_WARN(kGpuHalTarget, "gpu warning");
    std::string text = read_file(*live);
    EXPECT_NE(text.find(" INFO  zarnik_core::util::config] Loaded config from x.toml\n"), std::string::npos) << text;
    EXPECT_NE(text.find("gpu error"), std::string::npos);
    EXPECT_EQ(text.find("not at info"), std::string::npos);
    EXPECT_EQ(text.find("gpu warning"), std::string::npos);
    EXPECT_EQ(MAX_LEVEL.load(), static_cast<int>(LevelFilter::Info));

    auto again = init_stderr_logger("trace");
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(log_file(), *live);
}

}  // namespace
}  // namespace zarnik::util::platform::logging
