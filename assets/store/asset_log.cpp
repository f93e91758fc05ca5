#include "assets/store/asset_log.h"

#include <atomic>
#include <mutex>

#include "util/platform/logging.h"

namespace zarnik::assets::store::log {

namespace {
std::mutex g_sink_mutex;
Sink g_sink;
// Set while a sink is installed, so the common path takes no lock.
std::atomic<bool> g_has_sink{false};

util::platform::LogLevel to_util(Level level) { return static_cast<util::platform::LogLevel>(static_cast<int>(level)); }
}  // namespace

Sink set_sink(Sink sink) {
    std::lock_guard lock(g_sink_mutex);
    Sink previous = g_sink;
    g_sink = sink;
    g_has_sink.store(sink.write != nullptr, std::memory_order_release);
    return previous;
}

Sink current_sink() {
    std::lock_guard lock(g_sink_mutex);
    return g_sink;
}

bool enabled(Level level, std::string_view target) {
    if (level == Level::Off) return false;
    if (g_has_sink.load(std::memory_order_acquire)) {
        std::lock_guard lock(g_sink_mutex);
        return g_sink.write != nullptr && static_cast<int>(level) <= static_cast<int>(g_sink.max_level);
    }
    if (!util::platform::logging::level_may_pass(to_util(level))) return false;
    util::platform::logging::Logger* logger = util::platform::logging::installed_logger();
    return logger != nullptr && logger->enabled(to_util(level), target);
}

void write(Level level, std::string_view target, std::string_view message) {
    if (level == Level::Off) return;
    if (g_has_sink.load(std::memory_order_acquire)) {
        Sink sink;
        {
            std::lock_guard lock(g_sink_mutex);
            sink = g_sink;
        }
        if (sink.write && static_cast<int>(level) <= static_cast<int>(sink.max_level)) sink.write(level, target, message);
        return;
    }
    if (util::platform::logging::Logger* logger = util::platform::logging::installed_logger()) logger->log(to_util(level), target, message);
}

}  // namespace zarnik::assets::store::log
