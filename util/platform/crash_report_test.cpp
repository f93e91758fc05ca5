#include "util/platform/crash_report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "testsupport/temp_dir.h"

// While set, any C++ allocation ends the process with its own message: the
// fatal-signal handler must write its report without allocating, since the
// fault may have happened inside the allocator.
namespace {
std::atomic<bool> g_allocation_forbidden{false};
}  // namespace

void* operator new(std::size_t size) {
    if (g_allocation_forbidden.load(std::memory_order_relaxed)) {
        constexpr char kText[] = "allocation inside the fatal-signal handler\n";
        (void)::write(STDERR_FILENO, kText, sizeof kText - 1);
        ::_exit(3);
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// The matching releases, so that memory checkers see malloc paired with free.
// (g++ takes free inside a replacement operator delete for a mismatch.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace zarnik::util::platform::logging {
namespace {

namespace fs = std::filesystem;
using testsupport::InFolder;
using testsupport::read_file;
using testsupport::TempDir;

bool crlf_only(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    }
    return true;
}

TEST(CrashReportTest, ReportGoesToLiveLogAndExceptTxt) {
    TempDir dir;
    InFolder in(dir.path());
    fs::path live = dir.write("logs/iv2.log", "before\n");
    std::vector<std::string> seen;
    install_panic_hook(live, [&](const std::string& info) { seen.push_back(info); });

    std::string info = panic_info("util/x.cpp", 12, 5, "broken\r\ninvariant");
    EXPECT_EQ(info, "panicked at util/x.cpp:12:5:\nbroken\r\ninvariant");
    report_panic(info);
    ASSERT_EQ(seen, std::vector<std::string>{info});

    std::string log = read_file(live);
    EXPECT_TRUE(log.starts_with("before\n\n========== PANIC ==========\n" + info + "\n\n")) << log;
    EXPECT_TRUE(log.ends_with("\n===========================\n"));

    std::string report = read_file(dir / "except.txt");
    EXPECT_TRUE(report.starts_with("panicked at util/x.cpp:12:5:\r\nbroken\r\ninvariant\r\nInternal Version 1.001TUC\r\n\r\n"))
        << report;
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (report[i] == '\n') {
            ASSERT_TRUE(i > 0 && report[i - 1] == '\r') << "bare line feed at " << i;
        }
    }

    // While a report is being written, a second panic reaches only the error stream.
    EXCEPTION_DUMP_ACTIVE.store(true);
    report_panic(panic_info("other.cpp", 1, 1, "second"));
    EXCEPTION_DUMP_ACTIVE.store(false);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(read_file(dir / "except.txt"), report);

    // A missing live log gets no block and is not created.
    fs::remove(live);
    report_panic(info);
    EXPECT_FALSE(fs::exists(live));
    EXPECT_EQ(seen.size(), 2u);
}

void throw_fatal_through_noexcept() noexcept { fatal("queue within its bounds"); }

TEST(CrashReportDeathTest, UncaughtFatalErrorAndSignalsWriteTheReport) {
    // Forked children share the parent's working folder, where the report lands.
    GTEST_FLAG_SET(death_test_style, "fast");
    TempDir dir;
    InFolder in(dir.path());
    EXPECT_DEATH(
        {
            install_panic_hook(std::nullopt, {});
            throw_fatal_through_noexcept();
        },
        "panicked at .*crash_report_test.cpp:[0-9]+:[0-9]+:\nqueue within its bounds");
    std::string report = read_file(dir / "except.txt");
    EXPECT_NE(report.find("queue within its bounds\r\nInternal Version 1.001TUC\r\n"), std::string::npos) << report;

    fs::remove(dir / "except.txt");
    EXPECT_DEATH(
        {
            install_panic_hook(std::nullopt, {});
            std::raise(SIGSEGV);
        },
        "fatal signal 11");
    EXPECT_NE(read_file(dir / "except.txt").find("fatal signal 11"), std::string::npos);
}

TEST(CrashReportDeathTest, FatalSignalReportNeedsNoAllocation) {
    GTEST_FLAG_SET(death_test_style, "fast");
    TempDir dir;
    InFolder in(dir.path());
    const fs::path live = dir.write("logs/iv2.log", "before\n");
    EXPECT_DEATH(
        {
            install_panic_hook(live, [](const std::string&) { std::abort(); });
            g_allocation_forbidden.store(true);
            std::raise(SIGBUS);
        },
        "panicked at <signal>:0:0:\nfatal signal 7 \\(Bus error\\)");
    const std::string report = read_file(dir / "except.txt");
    EXPECT_TRUE(report.starts_with("panicked at <signal>:0:0:\r\nfatal signal 7 (Bus error)\r\nInternal Version 1.001TUC\r\n\r\n"))
        << report;
    EXPECT_TRUE(crlf_only(report)) << report;
    EXPECT_NE(report.find("zarnik_util_tests"), std::string::npos) << "no frame of this program: " << report;
    const std::string log = read_file(live);
    EXPECT_TRUE(log.starts_with("before\n\n========== PANIC ==========\npanicked at <signal>:0:0:\nfatal signal 7 (Bus error)\n\n"))
        << log;
    EXPECT_TRUE(log.ends_with("\n===========================\n")) << log;
    EXPECT_NE(log.find("zarnik_util_tests"), std::string::npos) << log;
}

}  // namespace
}  // namespace zarnik::util::platform::logging
