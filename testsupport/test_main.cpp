// The entry of every test program. With ZARNIK_REQUIRE_ORACLES=1 (set by
// scripts/test and CI) a test that skipped for a missing oracle (ffmpeg,
// Pillow, audioop, img2webp, tomllib...) fails the program instead of passing
// silently. The one skip that stays a skip is the x87 unit's under valgrind,
// where the hardware is no faithful oracle by nature rather than by a missing
// install.
//
// CTest reports a test whose output shows gtest's skip marker as skipped
// whatever its exit status, so under the variable the result printer words an
// unexcused skip as a failure and never prints that marker for it.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

bool oracles_required() {
    const char* value = std::getenv("ZARNIK_REQUIRE_ORACLES");
    return value != nullptr && std::string_view(value) == "1";
}

// Skips that may stand even when oracles are required.
bool skip_allowed(std::string_view message) {
    return message.find("x87 unit is not a faithful oracle") != std::string_view::npos ||
           message.find("no x87 oracle here") != std::string_view::npos;
}

std::string skip_message(const testing::TestResult& result) {
    for (int p = 0; p < result.total_part_count(); ++p) {
        if (result.GetTestPartResult(p).skipped()) return result.GetTestPartResult(p).message();
    }
    return {};
}

bool unexcused(const testing::TestInfo& info) {
    return info.should_run() && info.result()->Skipped() && !skip_allowed(skip_message(*info.result()));
}

// Wraps gtest's own printer: everything passes through but the lines that
// would call an unexcused skip a skip.
class StrictPrinter : public testing::TestEventListener {
public:
    explicit StrictPrinter(testing::TestEventListener* inner) : inner_(inner) {}

    void OnTestProgramStart(const testing::UnitTest& u) override { inner_->OnTestProgramStart(u); }
    void OnTestIterationStart(const testing::UnitTest& u, int i) override { inner_->OnTestIterationStart(u, i); }
    void OnEnvironmentsSetUpStart(const testing::UnitTest& u) override { inner_->OnEnvironmentsSetUpStart(u); }
    void OnEnvironmentsSetUpEnd(const testing::UnitTest& u) override { inner_->OnEnvironmentsSetUpEnd(u); }
    void OnTestSuiteStart(const testing::TestSuite& s) override { inner_->OnTestSuiteStart(s); }
    void OnTestStart(const testing::TestInfo& t) override { inner_->OnTestStart(t); }
    void OnTestPartResult(const testing::TestPartResult& r) override { inner_->OnTestPartResult(r); }
    void OnTestEnd(const testing::TestInfo& t) override {
        if (!unexcused(t)) return inner_->OnTestEnd(t);
        ++unexcused_;
        std::printf("[  FAILED  ] %s.%s: skipped while oracles are required: %s\n", t.test_suite_name(), t.name(),
                    skip_message(*t.result()).c_str());
        std::fflush(stdout);
    }
    void OnTestSuiteEnd(const testing::TestSuite& s) override { inner_->OnTestSuiteEnd(s); }
    void OnEnvironmentsTearDownStart(const testing::UnitTest& u) override { inner_->OnEnvironmentsTearDownStart(u); }
    void OnEnvironmentsTearDownEnd(const testing::UnitTest& u) override { inner_->OnEnvironmentsTearDownEnd(u); }
    void OnTestIterationEnd(const testing::UnitTest& u, int i) override {
        if (unexcused_ == 0) return inner_->OnTestIterationEnd(u, i);
        std::printf("[==========] %d tests ran.\n[  PASSED  ] %d tests.\n", u.test_to_run_count(),
                    u.successful_test_count());
        for (int s = 0; s < u.total_test_suite_count(); ++s) {
            const testing::TestSuite& suite = *u.GetTestSuite(s);
            for (int t = 0; t < suite.total_test_count(); ++t) {
                const testing::TestInfo& info = *suite.GetTestInfo(t);
                if (info.result()->Failed()) std::printf("[  FAILED  ] %s.%s\n", suite.name(), info.name());
                else if (unexcused(info))
                    std::printf("[  FAILED  ] %s.%s (an oracle is missing)\n", suite.name(), info.name());
            }
        }
        std::fflush(stdout);
        unexcused_ = 0;
    }
    void OnTestProgramEnd(const testing::UnitTest& u) override { inner_->OnTestProgramEnd(u); }

private:
    std::unique_ptr<testing::TestEventListener> inner_;
    int unexcused_ = 0;
};

// Whether the last run skipped a test that may not be skipped.
bool any_unexcused() {
    const testing::UnitTest& u = *testing::UnitTest::GetInstance();
    for (int s = 0; s < u.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *u.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            if (unexcused(*suite.GetTestInfo(t))) return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    const bool strict = oracles_required();
    if (strict) {
        testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
        if (testing::TestEventListener* printer = listeners.default_result_printer()) {
            listeners.Release(printer);
            listeners.Append(new StrictPrinter(printer));
        }
    }
    const int status = RUN_ALL_TESTS();
    if (strict && any_unexcused()) return 1;
    return status;
}
