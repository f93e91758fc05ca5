#pragma once
// In-place editing of INI text: set or remove keys of a section, replace or
// remove sections. Every line an edit does not concern comes out byte for byte
// as it came in; new lines end with CR LF and write "=" without blanks.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarnik::rules::ini::ini_writer {

// One line of the text: its content and its line end ("\r\n", "\n" or empty
// for a last line without one), both views into the text.
struct IniLine {
    std::string_view content;
    std::string_view line_end;
};

// Refusal of an edit that would add lines the caller did not ask for (a key,
// value or section name with a line break, or a key or value opening with "[").
struct IniWriteError {
    std::string what;  // "key", "value" or "section name"
    std::string section;
    std::string key;
    std::string display() const;
};

using TextValues = std::vector<std::pair<std::string, std::string>>;
using ByteValues = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

std::vector<IniLine> split_lines(std::string_view text);
inline std::vector<IniLine> split_lines(std::span<const std::uint8_t> text) {
    return split_lines(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

// The trimmed section name of a "[name]" line, or none.
std::optional<std::string_view> section_header_name(std::string_view content);
// The trimmed key of a "key=value" line, or none.
std::optional<std::string_view> key_name_bytes(std::string_view content);

// Trimmed, same length, equal bytes with ASCII letters folded.
bool names_equal(std::string_view a, std::string_view b) noexcept;

std::expected<std::vector<std::uint8_t>, IniWriteError> set_ini_byte_values(std::span<const std::uint8_t> text,
                                                                            std::string_view section,
                                                                            const ByteValues& values);
std::expected<std::vector<std::uint8_t>, IniWriteError> set_ini_values(std::span<const std::uint8_t> text,
                                                                       std::string_view section,
                                                                       const TextValues& values);
std::vector<std::uint8_t> remove_ini_keys(std::span<const std::uint8_t> text, std::string_view section,
                                          std::span<const std::string> keys);
std::expected<std::vector<std::uint8_t>, IniWriteError> replace_ini_section(std::span<const std::uint8_t> text,
                                                                            std::string_view section,
                                                                            const TextValues& values);

// Drops every section whose name satisfies `predicate`, header and body.
template <typename Predicate>
std::vector<std::uint8_t> remove_ini_sections(std::span<const std::uint8_t> text, Predicate&& predicate) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size());
    bool dropping = false;
    for (const IniLine& line : split_lines(text)) {
        if (auto name = section_header_name(line.content)) dropping = static_cast<bool>(predicate(*name));
        if (dropping) continue;
        out.insert(out.end(), line.content.begin(), line.content.end());
        out.insert(out.end(), line.line_end.begin(), line.line_end.end());
    }
    return out;
}

}  // namespace zarnik::rules::ini::ini_writer
