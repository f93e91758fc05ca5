#pragma once
// Log lines of the map readers. They go to the program's log under the
// module's target; a test can watch them through a sink of its own thread.

#include <functional>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace zarnik::map::files::map_log {

enum class Level { Warn, Info, Trace };

inline constexpr std::string_view kMapTarget = "zarnik_map::map::map_file";
inline constexpr std::string_view kSourceTarget = "zarnik_map::map::source";

using Sink = std::function<void(Level level, std::string_view target, std::string_view message)>;

void emit(Level level, std::string_view target, std::string_view message);

template <typename... Args>
void warn(fmt::format_string<Args...> format, Args&&... args) {
    emit(Level::Warn, kMapTarget, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void info(fmt::format_string<Args...> format, Args&&... args) {
    emit(Level::Info, kMapTarget, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void trace(fmt::format_string<Args...> format, Args&&... args) {
    emit(Level::Trace, kMapTarget, fmt::format(format, std::forward<Args>(args)...));
}

// Replaces the calling thread's sink (an empty sink restores the program's
// log); returns the previous one.
Sink set_thread_sink(Sink sink);

}  // namespace zarnik::map::files::map_log
