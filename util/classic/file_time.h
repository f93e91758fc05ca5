#pragma once
// Local times of moments and file times, written as the user's locale writes
// dates and times (saved-game, saved-seed and replay rows, chat time stamps).

#include <cstdint>
#include <locale.h>
#include <optional>
#include <string>
#include <utility>

namespace zarnik::util::classic {

// The operating system's locale for the time category, made once per process
// from the user's environment (falling back to "C") and kept for its lifetime.
class TimeLocale {
public:
    explicit TimeLocale(locale_t handle) noexcept : handle_(handle) {}
    TimeLocale(const TimeLocale&) = delete;
    TimeLocale& operator=(const TimeLocale&) = delete;
    ~TimeLocale();

    locale_t handle() const noexcept { return handle_; }

private:
    locale_t handle_;
};

namespace native_file_time {

// The process-wide time locale; null when neither the user's nor the "C"
// locale could be made. Concurrent first callers wait for the one making it.
const TimeLocale* time_locale();

// Local hour (0-23) and minute (0-59) of a moment given in seconds since
// 1970-01-01 00:00 UTC; none from 2^63 seconds on or when it cannot be converted.
std::optional<std::pair<std::uint8_t, std::uint8_t>> local_hour_minute(std::uint64_t seconds);

// The locale's date ("%x") and time ("%X") of a FILETIME (100 ns units since
// 1601-01-01 UTC) in local time; none for the sentinel values (either half all
// ones), times before 1970, and texts longer than 127 bytes.
std::optional<std::pair<std::string, std::string>> format_file_time_parts(std::uint64_t file_time);

}  // namespace native_file_time
}  // namespace zarnik::util::classic
