#include "rules/pipeline/strict_json.h"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

namespace zarnik::rules::pipeline::strict_json {

namespace {
std::unexpected<RoomIniError> fail(std::string message) { return std::unexpected(RoomIniError{std::move(message)}); }
}  // namespace

bool is_lower_hex_digest(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string quote(std::string_view text) { return Json(std::string(text)).dump(); }

std::expected<Json, RoomIniError> parse(std::string_view text, std::string_view map_member,
                                        std::string_view map_duplicate) {
    std::vector<std::set<std::string>> members;
    std::string root_member;
    std::optional<std::string> duplicate;
    bool in_map = false;
    auto callback = [&](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
                members.emplace_back();
                break;
            case Json::parse_event_t::object_end:
                if (!members.empty()) members.pop_back();
                break;
            case Json::parse_event_t::key: {
                const auto& name = parsed.get_ref<const std::string&>();
                if (members.size() == 1) root_member = name;
                if (!members.empty() && !members.back().insert(name).second && !duplicate) {
                    duplicate = name;
                    in_map = !map_member.empty() && members.size() == 2 && root_member == map_member;
                }
                break;
            }
            default:
                break;
        }
        return true;
    };
    Json json;
    try {
        json = Json::parse(text.begin(), text.end(), callback);
    } catch (const Json::exception& e) {
        return fail(std::string("invalid JSON: ") + e.what());
    }
    if (duplicate) {
        if (in_map) return fail(std::string(map_duplicate));
        return fail("duplicate field `" + *duplicate + "`");
    }
    return json;
}

std::expected<void, RoomIniError> expect_members(const Json& json, std::string_view what,
                                                 std::initializer_list<std::string_view> names) {
    if (!json.is_object()) return fail("invalid type: expected " + std::string(what));
    for (const auto& [key, value] : json.items()) {
        if (std::find(names.begin(), names.end(), key) == names.end()) {
            return fail("unknown field `" + key + "` in " + std::string(what));
        }
    }
    for (std::string_view name : names) {
        if (!json.contains(name)) return fail("missing field `" + std::string(name) + "` in " + std::string(what));
    }
    return {};
}

std::expected<std::string, RoomIniError> string_member(const Json& json, std::string_view name) {
    const Json& value = json.at(name);
    if (!value.is_string()) return fail("invalid type for `" + std::string(name) + "`: expected a string");
    return value.get<std::string>();
}

std::expected<std::uint64_t, RoomIniError> u64_member(const Json& json, std::string_view name) {
    const Json& value = json.at(name);
    if (!value.is_number_unsigned()) {
        return fail("invalid type for `" + std::string(name) + "`: expected an unsigned 64-bit integer");
    }
    return value.get<std::uint64_t>();
}

}  // namespace zarnik::rules::pipeline::strict_json
