#pragma once
// Log records of the asset library.
//
// The asset library writes its records (level, target, message) through this
// small seam; the application points it at the process logger. Until a sink is
// installed records are dropped, like any logging facade without a logger.
// Messages are only formatted when the sink wants the level.

#include <atomic>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace zarnik::assets::log {

enum class Level : int { Off = 0, Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

// Target of the asset manager's records.
inline constexpr std::string_view kAssetManagerTarget = "zarnik_assets::assets::asset_manager";

struct Sink {
    // Highest level the sink wants (records above it are never formatted).
    Level max_level = Level::Off;
    void (*write)(Level level, std::string_view target, std::string_view message) = nullptr;
};

// Installs a sink and returns the previous one. Not meant to race with logging
// records; install it at start-up (tests install theirs around a case).
Sink set_sink(Sink sink);
Sink current_sink();

bool enabled(Level level);
void write(Level level, std::string_view target, std::string_view message);

template <typename... Args>
void record(Level level, std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    if (!enabled(level)) return;
    write(level, target, fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace zarnik::assets::log
