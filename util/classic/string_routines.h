#pragma once
// String routines that treat names and text exactly as the classic engine and
// its data do.
//
// - Names of the classic data are looked up regardless of ASCII letter case by
//   upper-casing the query (`with_ascii_uppercase`); stored keys are upper case.
// - Classic 8-bit text has no declared code page. It is read one character per
//   byte as ISO/IEC 8859-1 (`widen_bytes`) and given back byte for byte
//   (`narrow_widened`); text that is shown or stored is read as UTF-8 where its
//   bytes are UTF-8 with a non-ASCII character (`acp_decode`).
// - The classic C runtime's number parsing and case-insensitive comparisons on
//   UTF-16 units, with their 32-bit results.
//
// Every function is pure and reentrant. Text arguments are UTF-8; where a text
// argument holds bytes that are not UTF-8, each such byte reads as the character
// of its own value (U+0000 to U+00FF), except in `narrow_widened`, where it
// narrows to "?" like any character it cannot represent.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "util/text/ascii.h"

namespace zarnik::util::classic {

namespace detail {

inline bool has_ascii_lowercase(std::string_view name) noexcept {
    return std::any_of(name.begin(), name.end(), text::ascii::is_lower);
}

inline void ascii_uppercase_in_place(char* bytes, std::size_t count) noexcept {
    for (std::size_t i = 0; i < count; ++i) bytes[i] = text::ascii::to_upper(bytes[i]);
}

}  // namespace detail

// True when the two names are equal with ASCII letters folded (letters outside
// ASCII keep their case): the classic comparison of names, which is the shared
// one of util/text/ascii.h.
inline bool eq_ignore_ascii_case(std::string_view a, std::string_view b) noexcept { return text::ascii::iequals(a, b); }

// Names up to this many bytes are upper-cased in a stack buffer.
inline constexpr std::size_t kUppercaseStackBytes = 64;

// Calls `lookup` once with `name` upper-cased in ASCII (only a-z change) and
// returns what it returns. A name without an ASCII lower-case letter is passed
// as it is; names up to 64 bytes are upper-cased on the stack; longer names in
// one allocated copy. The text handed to `lookup` lives only for the call.
template <typename Lookup>
decltype(auto) with_ascii_uppercase(std::string_view name, Lookup&& lookup) {
    if (!detail::has_ascii_lowercase(name)) return std::forward<Lookup>(lookup)(name);
    if (name.size() <= kUppercaseStackBytes) {
        char scratch[kUppercaseStackBytes] = {};
        std::memcpy(scratch, name.data(), name.size());
        detail::ascii_uppercase_in_place(scratch, name.size());
        return std::forward<Lookup>(lookup)(std::string_view(scratch, name.size()));
    }
    std::string copy(name);
    detail::ascii_uppercase_in_place(copy.data(), copy.size());
    return std::forward<Lookup>(lookup)(std::string_view(copy));
}

// Text that is either borrowed from an argument or owned.
class MaybeOwnedText {
public:
    static MaybeOwnedText borrowed(std::string_view text) { return MaybeOwnedText(text); }
    static MaybeOwnedText owned(std::string text) { return MaybeOwnedText(std::move(text)); }

    bool is_borrowed() const noexcept { return std::holds_alternative<std::string_view>(text_); }
    std::string_view view() const noexcept {
        if (const auto* v = std::get_if<std::string_view>(&text_)) return *v;
        return std::get<std::string>(text_);
    }
    std::string into_string() && {
        if (auto* s = std::get_if<std::string>(&text_)) return std::move(*s);
        return std::string(std::get<std::string_view>(text_));
    }

private:
    explicit MaybeOwnedText(std::string_view text) : text_(text) {}
    explicit MaybeOwnedText(std::string text) : text_(std::move(text)) {}
    std::variant<std::string_view, std::string> text_;
};

// Each byte n becomes the character U+00nn (ISO/IEC 8859-1). All-ASCII bytes come
// back as they are.
std::string widen_bytes(std::span<const std::uint8_t> bytes);
std::string widen_bytes(std::string_view bytes);

// Each character becomes one byte: its code point when below 256, else "?".
// Undoes `widen_bytes` exactly.
std::vector<std::uint8_t> narrow_widened(std::string_view text);

// Reads widened text as UTF-8 where its bytes are UTF-8 with a non-ASCII
// character (a sequence cut off at the end is dropped); otherwise the widened
// text is returned as it is, borrowed.
MaybeOwnedText decode_widened_utf8(std::string_view widened);

// Classic text bytes as text: UTF-8 when the bytes are UTF-8 holding a non-ASCII
// character (allowing a cut-off last sequence, which is dropped), else one
// character per byte.
std::string acp_decode(std::span<const std::uint8_t> bytes);
std::string acp_decode(std::string_view bytes);
// The text's own UTF-8 bytes.
std::vector<std::uint8_t> acp_encode(std::string_view text);
// `acp_decode` of `acp_encode`: a copy of the text.
std::string acp_round_trip(std::string_view text);

// The bytes of a fixed-size classic C string field: at most `max_units` units,
// each reduced to its low 8 bits, up to (not including) the first zero byte.
std::vector<std::uint8_t> narrow_utf16_c_string(std::u16string_view units, std::size_t max_units);

// The classic runtime's wcstol / wcstoul with 32-bit results: leading blanks,
// one sign, base 0 picks 8, 10 or 16 from the text, ASCII digits only,
// overflow clamps. Bases 1 and above 36 give 0.
std::uint32_t crt_wcstoxl(std::u16string_view units, std::uint32_t base, bool is_unsigned) noexcept;
std::int32_t crt_wcstol(std::u16string_view units, std::uint32_t base) noexcept;
std::uint32_t crt_wcstoul(std::u16string_view units, std::uint32_t base) noexcept;

// Compares character by character, each reduced to the low 8 bits of its code
// point and lower-cased in ASCII; a text that ends first is less.
std::strong_ordering crt_strcmpi(std::string_view a, std::string_view b) noexcept;

// Equality and prefix tests on UTF-16 units ignoring ASCII letter case.
bool wcs_eq_ignore_case(std::u16string_view a, std::u16string_view b) noexcept;
bool wcs_starts_with_ignore_case(std::u16string_view units, std::u16string_view prefix) noexcept;

// The units without leading and trailing blanks (every unit at or below 0x20).
std::u16string_view wcstrim(std::u16string_view units) noexcept;

}  // namespace zarnik::util::classic
