#pragma once
// The process's one logger: records of five levels with a target, a filter of
// per-target levels taken from the environment ("ZARNIK_LOG"), one fixed line
// format, and a destination that is either the error stream or the live log
// "logs/<stem>.log", archived to gzip at every start and whenever it passes
// its size limit. The crash report is in util/platform/crash_report.h.
//
// Emitting: ZARNIK_LOG_INFO("zarnik_util::util::config", "Loaded config from {}", path);
// the message is formatted only when a logger would write it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "util/fatal.h"
#include "util/platform/io_error.h"

namespace zarnik::util::platform {

enum class LogLevel : int { Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };
enum class LevelFilter : int { Off = 0, Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

inline bool passes(LogLevel level, LevelFilter filter) noexcept {
    return static_cast<int>(level) <= static_cast<int>(filter);
}

namespace logging {

using SystemTime = std::chrono::system_clock::time_point;
using Clock = std::function<SystemTime()>;
using WarningSink = std::function<void(std::string_view)>;

// The environment variable holding the filter directives.
inline constexpr const char* kFilterVariable = "ZARNIK_LOG";
// Targets of the GPU hardware layer (quietened to errors by default) and of
// the network client libraries (never above info).
inline constexpr std::string_view kGpuHalTarget = "zarnik::render::gl_hal";
inline constexpr std::string_view kHttpClientTarget = "http_client";
inline constexpr std::string_view kHttpProtocolTarget = "http_protocol";
inline constexpr std::string_view kWebsocketTarget = "websocket_client";
// The live log's size limit: past it the file is archived and started anew.
inline constexpr std::uint64_t kLiveLogLimit = 10 * 1024 * 1024;
// How many archives remain after pruning.
inline constexpr std::size_t kKeptArchives = 20;

struct Directive {
    std::optional<std::string> name;  // none: the default directive
    LevelFilter level;
    bool operator==(const Directive&) const = default;
};

class Filter {
public:
    // Reads "level,target=level,.../message text". Bad levels are reported to
    // `warn` (the error stream when empty) and skipped.
    static Filter parse(std::string_view spec, const WarningSink& warn = {});

    LevelFilter level_for(std::string_view target) const;
    LevelFilter max_level() const;

    const std::vector<Directive>& directives() const { return directives_; }
    const std::optional<std::string>& message_text() const { return message_text_; }

private:
    std::vector<Directive> directives_;
    std::optional<std::string> message_text_;
};

// The live log and everything that changes with it, behind one lock.
class LiveLog {
public:
    // Opens (appending, creating) `path`; the byte count starts at its size.
    static std::expected<std::unique_ptr<LiveLog>, IoError> open(std::filesystem::path path, std::string stem,
                                                                 std::uint64_t limit = kLiveLogLimit,
                                                                 Clock clock = {});
    ~LiveLog();

    // Writes one whole line, slicing the file when it passes the limit.
    void write_line(std::string_view line);
    void flush();
    const std::filesystem::path& path() const { return path_; }

private:
    LiveLog() = default;
    void slice();

    std::mutex mutex_;
    int fd_ = -1;
    std::filesystem::path path_;
    std::string stem_;
    Clock clock_;
    std::uint64_t bytes_written_ = 0;
    std::uint64_t limit_ = kLiveLogLimit;
};

struct StderrDestination {};
using Destination = std::variant<StderrDestination, std::unique_ptr<LiveLog>>;

class Logger {
public:
    Logger(Destination destination, Filter filter);

    bool enabled(LogLevel level, std::string_view target) const;
    void log(LogLevel level, std::string_view target, std::string_view message);
    void flush();
    const Filter& filter() const { return filter_; }

private:
    Destination destination_;
    Filter filter_;
};

// The text "[time LEVEL target] message\n".
std::string format_line(SystemTime time, LogLevel level, std::string_view target, std::string_view message);
std::string_view level_word(LogLevel level) noexcept;

std::expected<std::filesystem::path, IoError> init_file_logger(std::string_view stem);
std::expected<void, IoError> init_stderr_logger(std::string_view default_spec);
// Installs the process's logger, reading the filter from ZARNIK_LOG or else
// `default_spec`; refused once a logger is installed.
std::expected<void, IoError> install(std::string_view default_spec, Destination destination);
std::optional<std::filesystem::path> log_file();

std::string utc_timestamp(SystemTime time);
std::string canonical_target(std::string_view target);

std::expected<std::optional<std::filesystem::path>, IoError> archive_live_log(const std::filesystem::path& live,
                                                                              std::string_view stem, SystemTime time);
void prune_old_logs(const std::filesystem::path& folder, std::string_view stem);

// --- facade ---------------------------------------------------------------

// The highest level any directive lets through; records above it are dropped
// before formatting.
inline std::atomic<int> MAX_LEVEL{0};
Logger* installed_logger() noexcept;

inline bool level_may_pass(LogLevel level) noexcept {
    return static_cast<int>(level) <= MAX_LEVEL.load(std::memory_order_relaxed);
}

template <typename... Args>
void emit(LogLevel level, std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    Logger* logger = installed_logger();
    if (logger == nullptr || !logger->enabled(level, target)) return;
    logger->log(level, target, fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace logging
}  // namespace zarnik::util::platform

#define ZARNIK_LOG_AT(level, target, ...)                                              \
    do {                                                                               \
        if (::zarnik::util::platform::logging::level_may_pass(level))                            \
            ::zarnik::util::platform::logging::emit(level, target, __VA_ARGS__);                 \
    } while (0)
#define ZARNIK_LOG_ERROR(target, ...) ZARNIK_LOG_AT(::zarnik::util::platform::LogLevel::Error, target, __VA_ARGS__)
#define ZARNIK_LOG_WARN(target, ...) ZARNIK_LOG_AT(::zarnik::util::platform::LogLevel::Warn, target, __VA_ARGS__)
#define ZARNIK_LOG_INFO(target, ...) ZARNIK_LOG_AT(::zarnik::util::platform::LogLevel::Info, target, __VA_ARGS__)
#define ZARNIK_LOG_DEBUG(target, ...) ZARNIK_LOG_AT(::zarnik::util::platform::LogLevel::Debug, target, __VA_ARGS__)
#define ZARNIK_LOG_TRACE(target, ...) ZARNIK_LOG_AT(::zarnik::util::platform::LogLevel::Trace, target, __VA_ARGS__)
