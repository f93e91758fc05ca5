#include "rules/rules_log.h"

#include "util/platform/logging.h"

namespace zarnik::rules::rules_log {

namespace {
thread_local Sink THREAD_SINK;
}

void warn(std::string_view target, std::string_view message) {
    if (THREAD_SINK) {
        THREAD_SINK(target, message);
        return;
    }
    ZARNIK_LOG_WARN(target, "{}", message);
}

void info(std::string_view target, std::string_view message) {
    if (THREAD_SINK) {
        THREAD_SINK(target, message);
        return;
    }
    ZARNIK_LOG_INFO(target, "{}", message);
}

Sink set_thread_sink(Sink sink) {
    Sink previous = std::move(THREAD_SINK);
    THREAD_SINK = std::move(sink);
    return previous;
}

}  // namespace zarnik::rules::rules_log
