#pragma once
// The classic "%d" scan at the front of a text: white space skipped, one
// optional sign, at least one decimal digit, digits accumulated with 32-bit
// wrap-around. On success the text after the digits stays in `text`.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zarnik::rules::readers {

constexpr bool is_scan_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline std::optional<std::int32_t> take_leading_int(std::string_view& text) {
    std::size_t i = 0;
    while (i < text.size() && is_scan_space(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
    std::uint32_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        value = value * 10U + static_cast<std::uint32_t>(text[i++] - '0');
    text.remove_prefix(i);
    return static_cast<std::int32_t>(negative ? 0U - value : value);
}

}  // namespace zarnik::rules::readers
