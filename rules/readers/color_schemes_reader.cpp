#include "rules/readers/color_schemes_reader.h"

#include <set>
#include <string>

#include "util/classic/string_routines.h"

namespace zarnik::rules::readers {

std::vector<model::ColorSchemeEntry> parse_color_schemes(ini_read::Reader colors) {
    std::vector<model::ColorSchemeEntry> out;
    std::set<std::string, std::less<>> seen;
    for (const std::string& key : colors.section().key_order()) {
        std::string upper = key;
        util::classic::detail::ascii_uppercase_in_place(upper.data(), upper.size());
        if (!seen.insert(std::move(upper)).second) continue;
        const ini_read::Triple v = ini_read::read_coord3_fold(colors, key, {0, 0, 0});
        auto low = [](std::int32_t x) { return static_cast<std::uint8_t>(static_cast<std::uint32_t>(x)); };
        out.push_back({key, {low(v[0]), low(v[1]), low(v[2])}});
    }
    return out;
}

std::vector<std::string> listed_names(ini_read::Reader section, std::span<const std::string_view> keys) {
    std::vector<std::string> out;
    for (std::string_view key : keys) {
        if (auto name = ini_read::read_name(section, key, 64)) out.emplace_back(*name);
    }
    return out;
}

}  // namespace zarnik::rules::readers
