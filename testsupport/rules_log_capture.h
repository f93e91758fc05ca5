#pragma once
// Captures the rules readers' log lines of this thread for the life of the
// value: the messages alone, and the same lines prefixed by their target.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/rules_log.h"

namespace zarnik::testsupport {

class RulesLogCapture {
public:
    RulesLogCapture() {
        previous_ = rules::rules_log::set_thread_sink([this](std::string_view target, std::string_view message) {
            lines.emplace_back(message);
            targeted.push_back(std::string(target) + ": " + std::string(message));
        });
    }
    ~RulesLogCapture() { rules::rules_log::set_thread_sink(std::move(previous_)); }
    RulesLogCapture(const RulesLogCapture&) = delete;
    RulesLogCapture& operator=(const RulesLogCapture&) = delete;

    std::vector<std::string> lines;
    std::vector<std::string> targeted;

private:
    rules::rules_log::Sink previous_;
};

}  // namespace zarnik::testsupport
