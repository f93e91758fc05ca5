#include "util/codecs/base64.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <fmt/format.h>

#include "util/text/utf8.h"

namespace zarnik::util::codecs {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Byte classes of the strict decoder: 0-63 alphabet values, then these.
constexpr std::uint8_t kPad = 64;
constexpr std::uint8_t kSpace = 65;
constexpr std::uint8_t kOther = 66;  // invalid ASCII or the first byte of a non-ASCII character

constexpr std::array<std::uint8_t, 256> make_classes() {
    std::array<std::uint8_t, 256> t{};
    for (auto& v : t) v = kOther;
    for (std::uint8_t i = 0; i < 64; ++i) t[static_cast<std::uint8_t>(kAlphabet[i])] = i;
    t['='] = kPad;
    for (char c : {'\t', '\n', '\f', '\r', ' '}) t[static_cast<std::uint8_t>(c)] = kSpace;
    return t;
}
constexpr auto kClass = make_classes();

// Characters shown escaped in a quoted character: every general category
// that is not printable (but the blank), and combining marks that would
// attach to the quote.
bool shown_escaped(char32_t c) {
    if (c == U' ') return false;
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND)) return true;
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_SPACE_SEPARATOR: return true;
        default: return false;
    }
}

// A character as a quoted literal: 'x', '\'', '\\', '\0', '\u{b}'.
std::string quoted_char(char32_t c) {
    std::string out = "'";
    switch (c) {
        case U'\0': out += "\\0"; break;
        case U'\t': out += "\\t"; break;
        case U'\r': out += "\\r"; break;
        case U'\n': out += "\\n"; break;
        case U'\\': out += "\\\\"; break;
        case U'\'': out += "\\'"; break;
        default:
            if (shown_escaped(c)) out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
            else text::utf8::append(out, c);
    }
    out += "'";
    return out;
}

}  // namespace

std::string Base64Error::display() const {
    switch (kind) {
        case Kind::DataAfterPadding: return "Invalid base64: data after padding";
        case Kind::InvalidCharacter: return "Invalid base64 character: " + quoted_char(character);
        case Kind::BadLength:
            return fmt::format("Invalid base64: length {} (+ {} padding) is not a multiple of 4", values, pads);
    }
    return "Invalid base64";
}

std::expected<std::vector<std::uint8_t>, Base64Error> base64_decode(std::string_view text) {
    // Never more than three bytes per four characters.
    std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
    std::uint8_t* o = out.data();
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t n = text.size();
    std::size_t values = 0;
    std::size_t pads = 0;
    std::uint32_t group = 0;  // up to four 6-bit values, the oldest highest
    std::size_t i = 0;
    while (i < n) {
        // Whole groups of four alphabet characters, the bulk of real input.
        if (pads == 0 && (values & 3) == 0) {
            while (i + 4 <= n) {
                const std::uint8_t a = kClass[p[i]], b = kClass[p[i + 1]], c = kClass[p[i + 2]], d = kClass[p[i + 3]];
                if ((a | b | c | d) >= 64) break;
                const std::uint32_t v = (std::uint32_t{a} << 18) | (std::uint32_t{b} << 12) | (std::uint32_t{c} << 6) | d;
                o[0] = static_cast<std::uint8_t>(v >> 16);
                o[1] = static_cast<std::uint8_t>(v >> 8);
                o[2] = static_cast<std::uint8_t>(v);
                o += 3;
                values += 4;
                i += 4;
            }
            if (i == n) break;
        }
        const std::uint8_t k = kClass[p[i]];
        if (k == kSpace) {
            ++i;
            continue;
        }
        if (k == kPad) {
            ++pads;
            ++i;
            continue;
        }
        if (pads != 0) return std::unexpected(Base64Error::data_after_padding());
        if (k == kOther) {
            char32_t c = text::utf8::decode_at(text, i);
            if (c >= 0x110000) c = 0xFFFD;  // not UTF-8: shown as the replacement character
            return std::unexpected(Base64Error::invalid_character(c));
        }
        group = (group << 6) | k;
        ++values;
        ++i;
        if ((values & 3) == 0) {
            o[0] = static_cast<std::uint8_t>(group >> 16);
            o[1] = static_cast<std::uint8_t>(group >> 8);
            o[2] = static_cast<std::uint8_t>(group);
            o += 3;
            group = 0;
        }
    }
    if ((values + pads) % 4 != 0) {
        return std::unexpected(Base64Error::bad_length(values, pads));
    }
    // A partial last group: three values give two bytes, two give one, one nothing.
    switch (values & 3) {
        case 3:
            group <<= 6;
            *o++ = static_cast<std::uint8_t>(group >> 16);
            *o++ = static_cast<std::uint8_t>(group >> 8);
            break;
        case 2:
            group <<= 12;
            *o++ = static_cast<std::uint8_t>(group >> 16);
            break;
        default: break;
    }
    std::size_t produced = static_cast<std::size_t>(o - out.data());
    if (pads != 0 && (values & 3) == 0) produced -= std::min(pads, produced);
    out.resize(produced);
    return out;
}

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    const std::size_t n = bytes.size();
    std::string out((n + 2) / 3 * 4, '=');
    char* o = out.data();
    const std::uint8_t* p = bytes.data();
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3, o += 4) {
        const std::uint32_t v = (std::uint32_t{p[i]} << 16) | (std::uint32_t{p[i + 1]} << 8) | p[i + 2];
        o[0] = kAlphabet[v >> 18];
        o[1] = kAlphabet[(v >> 12) & 63];
        o[2] = kAlphabet[(v >> 6) & 63];
        o[3] = kAlphabet[v & 63];
    }
    if (n - i == 2) {
        const std::uint32_t v = (std::uint32_t{p[i]} << 16) | (std::uint32_t{p[i + 1]} << 8);
        o[0] = kAlphabet[v >> 18];
        o[1] = kAlphabet[(v >> 12) & 63];
        o[2] = kAlphabet[(v >> 6) & 63];
    } else if (n - i == 1) {
        const std::uint32_t v = std::uint32_t{p[i]} << 16;
        o[0] = kAlphabet[v >> 18];
        o[1] = kAlphabet[(v >> 12) & 63];
    }
    return out;
}

std::string base64_encode(std::string_view bytes) {
    return base64_encode(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

bool PackedSectionBytes::refill() noexcept {
    if (pos_ >= text_.size()) return false;
    std::uint32_t group = 0;
    unsigned placed = 0;
    bool ended = false;
    // Four characters (Unicode scalar values) are taken whatever they hold.
    for (int taken = 0; taken < 4 && pos_ < text_.size(); ++taken) {
        const auto b = static_cast<std::uint8_t>(text_[pos_]);
        std::uint8_t k = kOther;
        if (b < 0x80) {
            k = kClass[b];
            ++pos_;
        } else {
            (void)text::utf8::decode_at(text_, pos_);
        }
        if (ended) continue;
        if (k == kPad) {
            ended = true;
        } else if (k < 64) {
            group |= std::uint32_t{k} << (18 - 6 * placed);
            ++placed;
        }
    }
    group_[0] = static_cast<std::uint8_t>(group >> 16);
    group_[1] = static_cast<std::uint8_t>(group >> 8);
    group_[2] = static_cast<std::uint8_t>(group);
    group_len_ = placed == 4 ? 3 : placed == 3 ? 2 : 1;
    group_at_ = 0;
    return true;
}

std::optional<std::uint8_t> PackedSectionBytes::next() noexcept {
    if (group_at_ == group_len_ && !refill()) return std::nullopt;
    return group_[group_at_++];
}

std::size_t PackedSectionBytes::read(std::span<std::uint8_t> out) noexcept {
    std::size_t written = 0;
    const auto* text = reinterpret_cast<const std::uint8_t*>(text_.data());
    while (written < out.size()) {
        while (group_at_ < group_len_ && written < out.size()) out[written++] = group_[group_at_++];
        // Groups of four alphabet characters, by far the common case, decode
        // straight into the output; anything else takes the lenient path.
        while (written + 3 <= out.size() && pos_ + 4 <= text_.size()) {
            const std::uint8_t a = kClass[text[pos_]], b = kClass[text[pos_ + 1]], c = kClass[text[pos_ + 2]],
                               d = kClass[text[pos_ + 3]];
            if ((a | b | c | d) >= 64) break;
            const std::uint32_t v = (std::uint32_t{a} << 18) | (std::uint32_t{b} << 12) | (std::uint32_t{c} << 6) | d;
            out[written] = static_cast<std::uint8_t>(v >> 16);
            out[written + 1] = static_cast<std::uint8_t>(v >> 8);
            out[written + 2] = static_cast<std::uint8_t>(v);
            written += 3;
            pos_ += 4;
        }
        if (written == out.size() || !refill()) break;
    }
    return written;
}

}  // namespace zarnik::util::codecs
