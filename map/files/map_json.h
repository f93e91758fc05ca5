#pragma once
// Strict reading of the JSON text that saved games and manifests hold for map
// records: a key given twice in one object is an error naming the key (the
// plain JSON reader would silently keep the last one), and nesting is bounded.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zarnik::map::files::map_json {

inline constexpr std::size_t kMaxDepth = 64;

// The parsed value, or "duplicate field `<key>`", "JSON nested deeper than 64
// levels" or "invalid JSON at byte <n>".
std::expected<nlohmann::ordered_json, std::string> parse_strict(std::string_view text);

}  // namespace zarnik::map::files::map_json
