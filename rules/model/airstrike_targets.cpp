#include "rules/model/airstrike_targets.h"

#include <array>
#include <utility>

#include "rules/ini/ini_value.h"
#include "util/text/ascii.h"

namespace zarnik::rules::model {

namespace {
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 9> kNames = {{
    {"land", 1}, {"water", 2}, {"empty", 4}, {"infantry", 8}, {"units", 16}, {"buildings", 32},
    {"aircraft", 64}, {"all", 255}, {"none", 0},
}};

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && ini::ini_value::is_classic_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && ini::ini_value::is_classic_blank(s.back())) s.remove_suffix(1);
    return s;
}
}  // namespace

std::optional<AirstrikeTargets> AirstrikeTargets::parse(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint8_t bits = 0;
    for (;;) {
        const auto comma = text.find(',');
        const std::string_view piece = trim_blanks(text.substr(0, comma));
        bool known = false;
        for (const auto& [name, bit] : kNames)
            if (util::text::ascii::iequals(piece, name)) {
                bits = static_cast<std::uint8_t>(bits | bit);
                known = true;
                break;
            }
        if (!known) return std::nullopt;
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return AirstrikeTargets{bits};
}

}  // namespace zarnik::rules::model
