#pragma once
// Collects the map readers' log lines of the calling thread for a test.

#include <string>
#include <vector>

#include "map/files/map_log.h"

namespace zarnik::map::files {

class MapLogCapture {
public:
    struct Line {
        map_log::Level level;
        std::string message;
    };
    MapLogCapture() {
        previous_ = map_log::set_thread_sink([this](map_log::Level level, std::string_view, std::string_view m) {
            lines.push_back({level, std::string(m)});
        });
    }
    ~MapLogCapture() { map_log::set_thread_sink(std::move(previous_)); }
    MapLogCapture(const MapLogCapture&) = delete;
    MapLogCapture& operator=(const MapLogCapture&) = delete;

    std::vector<std::string> at(map_log::Level level) const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.level == level) out.push_back(l.message);
        return out;
    }
    bool has(map_log::Level level, const std::string& message) const {
        for (const auto& l : lines)
            if (l.level == level && l.message == message) return true;
        return false;
    }

    std::vector<Line> lines;

private:
    map_log::Sink previous_;
};

}  // namespace zarnik::map::files
