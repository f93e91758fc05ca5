#pragma once
// The value readers the map sections use, over the INI storage: the classic
// buffer cuts, the integer rule ("$hex", "...h" hex, else atoi) and the
// boolean rule (first letter 1/T/Y or 0/F/N).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/ini/ini_parser.h"

namespace zarnik::map::files::map_ini {

using rules::ini::IniFile;
using rules::ini::IniSection;
using Rect = std::array<std::int32_t, 4>;

// The first `size - 1` characters, trimmed of ASCII blanks.
std::string_view cut_trim(std::string_view raw, std::size_t size);
// The integer rule; none when a hexadecimal form does not scan.
std::optional<std::int32_t> integer_rule(std::string_view value);

std::optional<std::string_view> read_name(const IniSection& s, std::string_view key, std::size_t size);
std::optional<std::string> read_string_present(const IniSection& s, std::string_view key, std::size_t size);
std::string read_string(const IniSection& s, std::string_view key, std::string_view def, std::size_t size);
std::int32_t read_int(const IniSection& s, std::string_view key, std::int32_t def);
std::optional<std::int32_t> read_int_value(const IniSection& s, std::string_view key);
std::optional<bool> read_bool_value(const IniSection& s, std::string_view key);
bool read_bool(const IniSection& s, std::string_view key, bool def);
// (0,0,0,0) when absent or empty; otherwise the numbers that scan replace `def`.
Rect read_rect(const IniSection& s, std::string_view key, Rect def);
// Values of all entries in physical order, each cut to 127 characters and trimmed.
std::string read_packed_text(const IniSection& s);
// The keys of a section in their order of appearance.
const std::vector<std::string>& keys(const IniSection& s);
// Comma-split, empty pieces dropped, pieces not trimmed.
std::vector<std::string_view> split_fields(std::string_view text);

// The section whose name equals `name` ignoring ASCII case (the first such).
const IniSection* find_section(const IniFile& ini, std::string_view name);
const IniSection& section_or_empty(const IniFile& ini, std::string_view name);

}  // namespace zarnik::map::files::map_ini
