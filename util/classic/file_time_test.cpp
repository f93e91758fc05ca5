#include "util/classic/file_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace zarnik::util::classic {
namespace {

// Sets the process's time zone for one test and restores it after. POSIX zone
// strings need no zone database.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZone() {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> old_;
};

constexpr std::uint64_t kEpoch = 116444736000000000ull;

// The expected texts: the locale's formats of a broken-down time built by hand.
std::pair<std::string, std::string> locale_texts(int year, int month, int day, int hour, int minute, int second) {
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    ::timegm(&when);  // fills in the weekday and day of the year
    const TimeLocale* locale = native_file_time::time_locale();
    EXPECT_NE(locale, nullptr);
    char date[128] = {}, time[128] = {};
    ::strftime_l(date, sizeof date, "%x", &when, locale->handle());
    ::strftime_l(time, sizeof time, "%X", &when, locale->handle());
    return {date, time};
}

bool environment_locale_is_c() {
    for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* v = std::getenv(var);
        if (v != nullptr && *v != '\0') return std::string(v) == "C" || std::string(v) == "POSIX";
    }
    return true;
}

TEST(NativeFileTime, LocalHourMinuteInTheProcessTimeZone) {
    TimeZone zone("XST-5:30");
    using HM = std::pair<std::uint8_t, std::uint8_t>;
    EXPECT_EQ(native_file_time::local_hour_minute(0), (HM{5, 30}));
    EXPECT_EQ(native_file_time::local_hour_minute(86399), (HM{5, 29}));
    EXPECT_EQ(native_file_time::local_hour_minute(1700000000), (HM{3, 43}));  // 22:13:20 UTC
    EXPECT_EQ(native_file_time::local_hour_minute(std::uint64_t{1} << 63), std::nullopt);
    EXPECT_EQ(native_file_time::local_hour_minute(UINT64_MAX), std::nullopt);
}

TEST(NativeFileTime, FormatsFileTimesInLocalTime) {
    TimeZone zone("XST-5:30");
    auto epoch = native_file_time::format_file_time_parts(kEpoch);
    ASSERT_TRUE(epoch);
    EXPECT_EQ(*epoch, locale_texts(1970, 1, 1, 5, 30, 0));
    if (environment_locale_is_c()) {
        EXPECT_EQ(*epoch, (std::pair<std::string, std::string>{"01/01/70", "05:30:00"}));
    }

    // 2023-11-14 22:13:20 UTC, and the same whole second 0.9999999 s later.
    const std::uint64_t t = kEpoch + 1700000000ull * 10000000ull;
    auto later = native_file_time::format_file_time_parts(t);
    ASSERT_TRUE(later);
    EXPECT_EQ(*later, locale_texts(2023, 11, 15, 3, 43, 20));
    EXPECT_EQ(native_file_time::format_file_time_parts(t + 9999999), later);
}

TEST(NativeFileTime, SentinelAndEarlyFileTimesGiveNothing) {
    const std::uint64_t none[] = {
        kEpoch - 1,
        0,
        0x00000001FFFFFFFFull,        // low half all ones
        0x7FFFFFFEFFFFFFFFull,        // low half all ones, however large
        0xFFFFFFFF00000000ull,        // high half all ones
        UINT64_MAX,
    };
    for (std::uint64_t t : none) EXPECT_EQ(native_file_time::format_file_time_parts(t), std::nullopt) << std::hex << t;
    EXPECT_TRUE(native_file_time::format_file_time_parts(0xFFFFFFFE00000000ull));  // year 60000 and some
}

TEST(NativeFileTime, TimeLocaleIsMadeOnce) {
    const TimeLocale* first = native_file_time::time_locale();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(native_file_time::time_locale(), first);
}

}  // namespace
}  // namespace zarnik::util::classic
