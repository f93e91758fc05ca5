#pragma once
// The "Country" list of a personality or an end-game screen: pieces split at
// commas and blanks; "*" or "all" (ASCII case ignored) means any country and
// ends the list; the other pieces are upper-cased (ASCII) into the set. A
// missing value, or a set that stays empty, means any country.

#include <optional>
#include <set>
#include <vector>
#include <string>
#include <string_view>

#include "rules/ini/ini_value.h"
#include "util/text/ascii.h"

namespace zarnik::rules::readers {

struct CountrySet {
    std::optional<std::set<std::string>> names;  // none: any country
    bool any() const { return !names.has_value(); }
    bool admits(std::string_view country) const {
        return !names || names->contains(util::text::ascii::upper(country));
    }
    friend bool operator==(const CountrySet&, const CountrySet&) = default;
};

// Pieces of a list split at commas and blanks, empty pieces skipped.
inline std::vector<std::string_view> comma_blank_pieces(std::string_view value) {
    return ini::ini_value::strtok(value, ", \t").collect();
}

inline CountrySet parse_country_set(std::optional<std::string_view> value) {
    if (!value) return {};
    std::set<std::string> names;
    for (std::string_view piece : comma_blank_pieces(*value)) {
        if (piece == "*" || util::text::ascii::iequals(piece, "all")) return {};
        names.insert(util::text::ascii::upper(piece));
    }
    if (names.empty()) return {};
    return {std::move(names)};
}

}  // namespace zarnik::rules::readers
