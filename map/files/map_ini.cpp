#include "map/files/map_ini.h"

#include "rules/ini/ini_value.h"
#include "util/text/ascii.h"

namespace zarnik::map::files::map_ini {

std::string_view cut_trim(std::string_view raw, std::size_t size) {
    if (size == 0) return {};
    return rules::ini::ini_value::strtrim_ascii(rules::ini::ini_value::truncate_native_bytes(raw, size - 1));
}

std::optional<std::int32_t> integer_rule(std::string_view v) {
    if (!v.empty() && v.front() == '$') return rules::ini::ini_value::scan_hex_u32(v.substr(1));
    if (!v.empty() && (v.back() == 'h' || v.back() == 'H')) return rules::ini::ini_value::scan_hex_u32(v);
    return rules::ini::ini_value::crt_atoi(v);
}

std::optional<std::string_view> read_name(const IniSection& s, std::string_view key, std::size_t size) {
    auto raw = s.get(key);
    if (!raw) return std::nullopt;
    std::string_view v = cut_trim(*raw, size);
    if (v.empty()) return std::nullopt;
    return v;
}

std::optional<std::string> read_string_present(const IniSection& s, std::string_view key, std::size_t size) {
    auto raw = s.get(key);
    if (!raw) return std::nullopt;
    return std::string(cut_trim(*raw, size));
}

std::string read_string(const IniSection& s, std::string_view key, std::string_view def, std::size_t size) {
    return std::string(cut_trim(s.get(key).value_or(def), size));
}

std::int32_t read_int(const IniSection& s, std::string_view key, std::int32_t def) {
    auto raw = s.get(key);
    if (!raw) return def;
    return integer_rule(*raw).value_or(def);
}

std::optional<std::int32_t> read_int_value(const IniSection& s, std::string_view key) {
    auto raw = s.get(key);
    if (!raw) return std::nullopt;
    return integer_rule(*raw);
}

std::optional<bool> read_bool_value(const IniSection& s, std::string_view key) {
    auto raw = s.get(key);
    if (!raw || raw->empty()) return std::nullopt;
    return rules::ini::ini_value::read_bool_decision(rules::ini::ini_value::first_char(*raw));
}

bool read_bool(const IniSection& s, std::string_view key, bool def) { return read_bool_value(s, key).value_or(def); }

Rect read_rect(const IniSection& s, std::string_view key, Rect def) {
    auto name = read_name(s, key, 64);
    if (!name) return Rect{0, 0, 0, 0};
    Rect out = def;
    rules::ini::ini_value::scan_int_fields(*name, out);
    return out;
}

std::string read_packed_text(const IniSection& s) {
    std::string out;
    for (std::string_view key : s.physical_keys()) {
        if (auto v = s.get(key)) out += cut_trim(*v, 128);
    }
    return out;
}

const std::vector<std::string>& keys(const IniSection& s) { return s.key_order(); }

std::vector<std::string_view> split_fields(std::string_view text) {
    return rules::ini::ini_value::strtok(text, ",").collect();
}

const IniSection* find_section(const IniFile& ini, std::string_view name) {
    if (const IniSection* exact = ini.section(name)) return exact;
    for (const auto& section : ini.sections()) {
        if (util::text::ascii::iequals(section.name(), name)) return &section;
    }
    return nullptr;
}

const IniSection& section_or_empty(const IniFile& ini, std::string_view name) {
    const IniSection* s = find_section(ini, name);
    return s ? *s : IniSection::empty();
}

}  // namespace zarnik::map::files::map_ini
