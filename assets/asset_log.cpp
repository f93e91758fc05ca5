#include "assets/asset_log.h"

#include <mutex>

namespace zarnik::assets::log {

namespace {
std::mutex g_sink_mutex;
Sink g_sink;
std::atomic<int> g_max_level{0};
}  // namespace

Sink set_sink(Sink sink) {
    std::lock_guard lock(g_sink_mutex);
    Sink previous = g_sink;
    g_sink = sink;
    g_max_level.store(sink.write ? static_cast<int>(sink.max_level) : 0, std::memory_order_relaxed);
    return previous;
}

Sink current_sink() {
    std::lock_guard lock(g_sink_mutex);
    return g_sink;
}

bool enabled(Level level) {
    return static_cast<int>(level) <= g_max_level.load(std::memory_order_relaxed);
}

void write(Level level, std::string_view target, std::string_view message) {
    Sink sink;
    {
        std::lock_guard lock(g_sink_mutex);
        sink = g_sink;
    }
    if (sink.write && static_cast<int>(level) <= static_cast<int>(sink.max_level)) sink.write(level, target, message);
}

}  // namespace zarnik::assets::log
