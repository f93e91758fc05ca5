#pragma once
// Captures the asset library's log records for the life of the value.

#include <mutex>
#include <string>
#include <vector>

#include "assets/store/asset_log.h"

namespace zarnik::testsupport {

class AssetLogCapture {
public:
    struct Line {
        assets::store::log::Level level;
        std::string target;
        std::string message;
    };

    AssetLogCapture() {
        std::lock_guard lock(mutex());
        lines().clear();
        previous_ = assets::store::log::set_sink({assets::store::log::Level::Trace, &AssetLogCapture::write});
    }
    ~AssetLogCapture() { assets::store::log::set_sink(previous_); }
    AssetLogCapture(const AssetLogCapture&) = delete;
    AssetLogCapture& operator=(const AssetLogCapture&) = delete;

    std::vector<Line> all() const {
        std::lock_guard lock(mutex());
        return lines();
    }
    // Messages of one level, in order.
    std::vector<std::string> messages(assets::store::log::Level level) const {
        std::vector<std::string> out;
        for (const auto& line : all())
            if (line.level == level) out.push_back(line.message);
        return out;
    }
    bool contains(assets::store::log::Level level, const std::string& message) const {
        for (const auto& m : messages(level))
            if (m == message) return true;
        return false;
    }
    void clear() {
        std::lock_guard lock(mutex());
        lines().clear();
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<Line>& lines() {
        static std::vector<Line> l;
        return l;
    }
    static void write(assets::store::log::Level level, std::string_view target, std::string_view message) {
        std::lock_guard lock(mutex());
        lines().push_back(Line{level, std::string(target), std::string(message)});
    }

    assets::store::log::Sink previous_;
};

}  // namespace zarnik::testsupport
