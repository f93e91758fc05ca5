#pragma once
// The community client's own INI dialect: no includes, no inheritance, no typed
// values. Duplicate keys fold into their first position, comments start at the
// first semicolon anywhere on a line, and the reader is bounded in file size,
// line length, sections and entries, so a stray or hostile catalog in the
// client's folder cannot make us read without limit.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "assets/install/install_error.h"

namespace zarnik::assets::install {

struct ClientSection {
    // (key as first written, value) in order of each key's first appearance.
    std::vector<std::pair<std::string, std::string>> entries;
    // ASCII lower-cased key -> position in `entries`.
    std::map<std::string, std::size_t, std::less<>> index;

    // The stored value of a key (ASCII case ignored); none when missing.
    std::optional<std::string_view> value(std::string_view key) const;
};

class ClientIni {
public:
    static constexpr std::size_t max_file_bytes = 4'194'304;
    static constexpr std::size_t max_line_bytes = 4096;
    static constexpr std::size_t max_sections = 65'536;
    static constexpr std::size_t max_entries = 65'536;

    // Reads and parses a catalog file.
    static std::expected<ClientIni, InstallError> read(const std::filesystem::path& path);
    // Parses catalog bytes; `path` only names the file in error texts.
    static std::expected<ClientIni, InstallError> parse(std::span<const std::uint8_t> bytes,
                                                       const std::filesystem::path& path);

    // The section of that name, ASCII case ignored.
    const ClientSection* section(std::string_view name) const;
    // The value of a key in a section, ASCII case ignored on both; none when
    // either is missing. A present key may hold an empty value.
    std::optional<std::string_view> value(std::string_view section, std::string_view key) const;
    // False when missing or empty, or when the value is "0", "false" or "no"
    // ignoring ASCII case; true for any other text.
    bool enabled(std::string_view section, std::string_view key) const;

    // ASCII lower-cased section name -> section.
    std::map<std::string, ClientSection, std::less<>> sections;
};

// A catalog number: decimal digits with an optional leading "+", within 32 bits;
// none for anything else.
std::optional<std::uint32_t> parse_client_u32(std::string_view text);

}  // namespace zarnik::assets::install
