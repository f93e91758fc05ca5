#include "map/files/map_log.h"

#include "util/platform/logging.h"

namespace zarnik::map::files::map_log {

namespace {
thread_local Sink thread_sink;
}

void emit(Level level, std::string_view target, std::string_view message) {
    if (thread_sink) {
        thread_sink(level, target, message);
        return;
    }
    switch (level) {
        case Level::Warn: ZARNIK_LOG_WARN(target, "{}", message); break;
        case Level::Info: ZARNIK_LOG_INFO(target, "{}", message); break;
        case Level::Trace: ZARNIK_LOG_TRACE(target, "{}", message); break;
    }
}

Sink set_thread_sink(Sink sink) {
    Sink previous = std::move(thread_sink);
    thread_sink = std::move(sink);
    return previous;
}

}  // namespace zarnik::map::files::map_log
