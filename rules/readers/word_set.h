#pragma once
// A comma list of words naming bits: each piece trimmed of white space and
// matched with ASCII case ignored; an empty piece or a word outside the table
// refuses the whole list, else the result is the union of the pieces' bits.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "util/text/ascii.h"
#include "util/text/utf8.h"

namespace zarnik::rules::readers {

inline std::optional<std::uint8_t> parse_word_set(std::string_view text,
                                                  std::span<const std::pair<std::string_view, std::uint8_t>> table) {
    std::uint8_t bits = 0;
    for (;;) {
        const auto comma = text.find(',');
        const std::string_view piece = util::text::utf8::trim(text.substr(0, comma));
        if (piece.empty()) return std::nullopt;
        const std::pair<std::string_view, std::uint8_t>* hit = nullptr;
        for (const auto& row : table)
            if (util::text::ascii::iequals(row.first, piece)) {
                hit = &row;
                break;
            }
        if (hit == nullptr) return std::nullopt;
        bits = static_cast<std::uint8_t>(bits | hit->second);
        if (comma == std::string_view::npos) return bits;
        text.remove_prefix(comma + 1);
    }
}

}  // namespace zarnik::rules::readers
