#pragma once
// Strict reading of the pipeline's JSON records (room INI packs, manifests,
// official rulesets, recorded room rules): every member required, no member
// that is not listed, no member given twice, integers read exactly.

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "rules/pipeline/room_ini_pack.h"

namespace zarnik::rules::pipeline::strict_json {

using Json = nlohmann::ordered_json;

// Parses text refusing repeated member names; a repeated name inside the
// member object named `map_member` of the top object is reported as
// `map_duplicate` instead.
std::expected<Json, RoomIniError> parse(std::string_view text, std::string_view map_member = {},
                                        std::string_view map_duplicate = {});

// The object's members are exactly `names`; `what` names the object in errors.
std::expected<void, RoomIniError> expect_members(const Json& json, std::string_view what,
                                                 std::initializer_list<std::string_view> names);
std::expected<std::string, RoomIniError> string_member(const Json& json, std::string_view name);
std::expected<std::uint64_t, RoomIniError> u64_member(const Json& json, std::string_view name);

// A JSON string of the text (the texts written here never need escapes, but
// any that did would be escaped correctly).
std::string quote(std::string_view text);
// 64 lowercase hexadecimal digits.
bool is_lower_hex_digest(std::string_view text);

}  // namespace zarnik::rules::pipeline::strict_json
