#pragma once
// Log records of the asset library.
//
// Records (level, target, message) go to the process logger; a sink installed
// with `set_sink` takes them instead (tests watch the records through one).
// Messages are only formatted when someone would write them.

#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace zarnik::assets::store::log {

enum class Level : int { Off = 0, Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

// Target of the asset manager's records.
inline constexpr std::string_view kAssetManagerTarget = "zarnik_assets::assets::asset_manager";

struct Sink {
    // Highest level the sink wants (records above it are never formatted).
    Level max_level = Level::Off;
    void (*write)(Level level, std::string_view target, std::string_view message) = nullptr;
};

// Installs a sink (an empty one restores the process logger) and returns the
// previous one. Install it around a piece of work, not while others log.
Sink set_sink(Sink sink);
Sink current_sink();

bool enabled(Level level, std::string_view target);
void write(Level level, std::string_view target, std::string_view message);

template <typename... Args>
void record(Level level, std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    if (!enabled(level, target)) return;
    write(level, target, fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace zarnik::assets::store::log
