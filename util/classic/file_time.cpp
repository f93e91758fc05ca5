#include "util/classic/file_time.h"

#include <ctime>
#include <optional>

#include "util/text/utf8.h"

namespace zarnik::util::classic {

TimeLocale::~TimeLocale() {
    if (handle_ != locale_t{}) ::freelocale(handle_);
}

namespace native_file_time {
namespace {

constexpr std::uint64_t kUnixEpochFileTime = 116444736000000000ull;
constexpr std::uint64_t kFileTimeTicksPerSecond = 10000000ull;
constexpr std::uint64_t kSecondsFrom1601To1970 = 11644473600ull;

std::optional<std::tm> local_time(std::uint64_t seconds) {
    const auto moment = static_cast<std::time_t>(seconds);
    std::tm broken_down{};
    if (::localtime_r(&moment, &broken_down) == nullptr) return std::nullopt;
    return broken_down;
}

std::optional<std::string> format_part(const std::tm& when, const char* format, locale_t locale) {
    char buffer[128] = {};
    const std::size_t written = ::strftime_l(buffer, sizeof buffer, format, &when, locale);
    if (written == 0) return std::nullopt;
    return text::utf8::lossy(std::string_view(buffer, written));
}

}  // namespace

const TimeLocale* time_locale() {
    static const std::optional<TimeLocale> LOCALE = []() -> std::optional<TimeLocale> {
        for (const char* name : {"", "C"}) {
            if (locale_t handle = ::newlocale(LC_TIME_MASK, name, locale_t{}); handle != locale_t{})
                return std::optional<TimeLocale>(std::in_place, handle);
        }
        return std::nullopt;
    }();
    return LOCALE ? &*LOCALE : nullptr;
}

std::optional<std::pair<std::uint8_t, std::uint8_t>> local_hour_minute(std::uint64_t seconds) {
    if (seconds >= (std::uint64_t{1} << 63)) return std::nullopt;
    const auto when = local_time(seconds);
    if (!when) return std::nullopt;
    return std::pair{static_cast<std::uint8_t>(when->tm_hour), static_cast<std::uint8_t>(when->tm_min)};
}

std::optional<std::pair<std::string, std::string>> format_file_time_parts(std::uint64_t file_time) {
    if ((file_time >> 32) == 0xFFFFFFFFu || (file_time & 0xFFFFFFFFu) == 0xFFFFFFFFu ||
        file_time < kUnixEpochFileTime)
        return std::nullopt;
    const std::uint64_t seconds = file_time / kFileTimeTicksPerSecond - kSecondsFrom1601To1970;
    const auto when = local_time(seconds);
    if (!when) return std::nullopt;
    const TimeLocale* locale = time_locale();
    if (locale == nullptr) return std::nullopt;
    auto date = format_part(*when, "%x", locale->handle());
    if (!date) return std::nullopt;
    auto time = format_part(*when, "%X", locale->handle());
    if (!time) return std::nullopt;
    return std::pair{std::move(*date), std::move(*time)};
}

}  // namespace native_file_time
}  // namespace zarnik::util::classic
