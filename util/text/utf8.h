#pragma once
// UTF-8 checks shared by the configuration, path and INI text modules: validity,
// lossy conversion of names, and trimming of Unicode white space.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zarnik::util::text::utf8 {

// Offset of the first byte that does not start or continue a valid UTF-8
// sequence; none when the whole text is valid.
std::optional<std::size_t> first_invalid(std::string_view bytes) noexcept;
inline bool valid(std::string_view bytes) noexcept { return !first_invalid(bytes).has_value(); }

// The first fault of a text read as UTF-8: where its valid prefix ends and how
// many bytes the bad sequence has (the longest start of a sequence there, at
// least 1); no length when the text ends inside a sequence that more bytes
// could still complete.
struct Fault {
    std::size_t valid_up_to = 0;
    std::optional<std::size_t> length;
    bool operator==(const Fault&) const = default;
};
std::optional<Fault> first_fault(std::string_view bytes) noexcept;

// The bytes as text, each maximal invalid sequence replaced by U+FFFD.
std::string lossy(std::string_view bytes);

// Decodes one character of valid UTF-8 at `pos`; returns its code point and
// advances `pos`. Invalid bytes decode as themselves, one byte at a time.
char32_t decode_at(std::string_view text, std::size_t& pos) noexcept;

// Unicode White_Space property.
bool is_white_space(char32_t c) noexcept;

// Trims Unicode white space; the text is read as UTF-8 (invalid bytes are never
// white space).
std::string_view trim_start(std::string_view text) noexcept;
std::string_view trim_end(std::string_view text) noexcept;
inline std::string_view trim(std::string_view text) noexcept { return trim_end(trim_start(text)); }

// Appends the UTF-8 form of a Unicode scalar value.
void append(std::string& out, char32_t c);

// The text in double quotes with quotes, backslashes and control characters
// (U+0000 to U+001F, U+007F to U+009F) escaped, as error texts show names: a
// hostile name cannot forge lines or hide characters.
std::string debug_quoted(std::string_view text);

}  // namespace zarnik::util::text::utf8
