#include "map/files/map_json.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <fmt/format.h>

namespace zarnik::map::files::map_json {

using Json = nlohmann::ordered_json;

std::expected<Json, std::string> parse_strict(std::string_view text) {
    std::vector<std::vector<std::string>> open;  // the keys seen in each open object
    std::size_t depth = 0;
    std::optional<std::string> failure;
    auto watch = [&](int, Json::parse_event_t event, Json& parsed) -> bool {
        switch (event) {
            case Json::parse_event_t::object_start:
            case Json::parse_event_t::array_start:
                if (++depth > kMaxDepth && !failure) failure = fmt::format("JSON nested deeper than {} levels", kMaxDepth);
                if (event == Json::parse_event_t::object_start) open.emplace_back();
                break;
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end:
                --depth;
                if (event == Json::parse_event_t::object_end) open.pop_back();
                break;
            case Json::parse_event_t::key: {
                std::string key = parsed.get<std::string>();
                auto& keys = open.back();
                if (std::ranges::find(keys, key) != keys.end()) {
                    if (!failure) failure = fmt::format("duplicate field `{}`", key);
                } else {
                    keys.push_back(std::move(key));
                }
                break;
            }
            case Json::parse_event_t::value:
                break;
        }
        // Everything is kept (a discarded object would hide its end from this
        // watch); a failure is reported once the text is read.
        return true;
    };
    Json parsed;
    try {
        parsed = Json::parse(text.begin(), text.end(), watch, true, false);
    } catch (const Json::parse_error& e) {
        if (failure) return std::unexpected(*failure);
        return std::unexpected(fmt::format("invalid JSON at byte {}", e.byte));
    }
    if (failure) return std::unexpected(*failure);
    return parsed;
}

}  // namespace zarnik::map::files::map_json
