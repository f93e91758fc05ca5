#include "util/text/utf8.h"

#include <cstdint>

#include <fmt/format.h>

namespace zarnik::util::text::utf8 {

namespace {

// Length of the valid sequence at `pos`, or 0 when the bytes there are not one.
std::size_t sequence_length(std::string_view s, std::size_t pos) noexcept {
    auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    std::uint8_t c = b(pos);
    std::size_t left = s.size() - pos;
    auto cont = [&](std::size_t i) { return (b(pos + i) & 0xC0) == 0x80; };
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return left >= 2 && cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3) return 0;
        std::uint8_t c1 = b(pos + 1);
        if (c == 0xE0 && (c1 < 0xA0 || c1 > 0xBF)) return 0;
        if (c == 0xED && (c1 < 0x80 || c1 > 0x9F)) return 0;
        if ((c1 & 0xC0) != 0x80 || !cont(2)) return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4) return 0;
        std::uint8_t c1 = b(pos + 1);
        if (c == 0xF0 && (c1 < 0x90 || c1 > 0xBF)) return 0;
        if (c == 0xF4 && (c1 < 0x80 || c1 > 0x8F)) return 0;
        if ((c1 & 0xC0) != 0x80 || !cont(2) || !cont(3)) return 0;
        return 4;
    }
    return 0;
}

// Length of the maximal prefix of an invalid sequence at `pos` (at least 1), so
// that each one becomes a single replacement character.
std::size_t invalid_length(std::string_view s, std::size_t pos) noexcept {
    auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    std::uint8_t c = b(pos);
    std::size_t need = 0;
    if (c >= 0xC2 && c <= 0xDF) need = 2;
    else if (c >= 0xE0 && c <= 0xEF) need = 3;
    else if (c >= 0xF0 && c <= 0xF4) need = 4;
    else return 1;
    std::size_t i = 1;
    for (; i < need && pos + i < s.size(); ++i) {
        std::uint8_t n = b(pos + i);
        std::uint8_t lo = 0x80, hi = 0xBF;
        if (i == 1) {
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        }
        if (n < lo || n > hi) break;
    }
    return i;
}

}  // namespace

std::optional<std::size_t> first_invalid(std::string_view bytes) noexcept {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t n = sequence_length(bytes, pos);
        if (n == 0) return pos;
        pos += n;
    }
    return std::nullopt;
}

std::optional<Fault> first_fault(std::string_view bytes) noexcept {
    const auto at = first_invalid(bytes);
    if (!at) return std::nullopt;
    const std::size_t length = invalid_length(bytes, *at);
    const auto lead = static_cast<std::uint8_t>(bytes[*at]);
    const bool starts_sequence = lead >= 0xC2 && lead <= 0xF4;
    if (starts_sequence && *at + length == bytes.size()) return Fault{*at, std::nullopt};
    return Fault{*at, length};
}

std::string lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t n = sequence_length(bytes, pos);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            pos += invalid_length(bytes, pos);
        } else {
            out.append(bytes.substr(pos, n));
            pos += n;
        }
    }
    return out;
}

char32_t decode_at(std::string_view text, std::size_t& pos) noexcept {
    std::size_t n = sequence_length(text, pos);
    auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<std::uint8_t>(text[pos + i])); };
    char32_t c;
    switch (n) {
        case 1: c = b(0); break;
        case 2: c = ((b(0) & 0x1F) << 6) | (b(1) & 0x3F); break;
        case 3: c = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F); break;
        case 4: c = ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F); break;
        default:
            // Invalid byte: mark it outside the Unicode range so it is never white space.
            c = 0x110000 + b(0);
            n = 1;
            break;
    }
    pos += n;
    return c;
}

bool is_white_space(char32_t c) noexcept {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::string_view trim_start(std::string_view text) noexcept {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t next = pos;
        if (!is_white_space(decode_at(text, next))) break;
        pos = next;
    }
    return text.substr(pos);
}

std::string_view trim_end(std::string_view text) noexcept {
    std::size_t end = text.size();
    while (end > 0) {
        // Step back to the start of the last character.
        std::size_t start = end - 1;
        while (start > 0 && end - start < 4 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) --start;
        std::size_t pos = start;
        char32_t c = decode_at(text, pos);
        if (pos != end) {
            // Not one whole character: an invalid tail byte, never white space.
            break;
        }
        if (!is_white_space(c)) break;
        end = start;
    }
    return text.substr(0, end);
}

void append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string debug_quoted(std::string_view text) {
    std::string out = "\"";
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const char32_t c = decode_at(text, pos);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
                    out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
                } else {
                    out.append(text.substr(start, pos - start));
                }
        }
    }
    out += '"';
    return out;
}

}  // namespace zarnik::util::text::utf8
