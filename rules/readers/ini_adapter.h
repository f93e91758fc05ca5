#pragma once
// The one place where the rule readers meet the INI dialect. Every typed read
// of this folder goes through these forwarding functions, so a change of the
// section's reading interface (members today; per-dialect free functions with
// an explicit recorder later) is a change of this file alone.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/ini_parser.h"
#include "rules/ozzar_switch.h"

namespace zarnik::rules::readers::ini_read {

using Section = ::zarnik::rules::IniSection;
using File = ::zarnik::rules::IniFile;
using Pair = Section::Pair;
using Triple = Section::Triple;
using Rgb = Section::Rgb;

inline const Section& section_or_empty(const File& f, std::string_view name) { return f.section_or_empty(name); }
inline bool has_section(const File& f, std::string_view name) { return f.section_position(name).has_value(); }

inline std::optional<std::string_view> get(const Section& s, std::string_view key) { return s.get(key); }
inline std::int32_t read_int(const Section& s, std::string_view key, std::int32_t def) { return s.read_int(key, def); }
inline bool read_bool(const Section& s, std::string_view key, bool def) { return s.read_bool(key, def); }
inline std::optional<bool> read_bool_value(const Section& s, std::string_view key) { return s.read_bool_value(key); }
inline double read_double(const Section& s, std::string_view key, double def) { return s.read_double(key, def); }
inline float read_double_to_float(const Section& s, std::string_view key, float def) {
    return s.read_double_to_float(key, def);
}
inline std::int32_t read_range(const Section& s, std::string_view key, std::int32_t def) {
    return s.read_range(key, def);
}
inline std::string read_string(const Section& s, std::string_view key, std::string_view def, std::size_t size) {
    return s.read_string(key, def, size);
}
inline std::optional<std::string_view> read_name(const Section& s, std::string_view key, std::size_t size) {
    return s.read_name(key, size);
}
inline std::optional<Pair> read_int_fields_present(const Section& s, std::string_view key, std::size_t size,
                                                   std::optional<Pair> current, Pair fill) {
    return s.read_int_fields_present(key, size, current, fill);
}
inline std::vector<std::string_view> registry_ids(const Section& s) { return s.registry_ids(); }

// Extension dialects.
inline std::optional<std::vector<std::int32_t>> read_ozzar_int_list(const Section& s, std::string_view key) {
    return s.read_ozzar_int_list(key);
}
inline std::int32_t read_ozzar_int(const Section& s, std::string_view key, std::int32_t def) {
    return s.read_ozzar_int(key, def);
}
inline std::int32_t read_pellux_int(const Section& s, std::string_view key, std::int32_t def) {
    return s.read_pellux_int(key, def);
}
inline Pair read_pellux_int_pair(const Section& s, std::string_view key, Pair def) {
    return s.read_pellux_int_pair(key, def);
}
inline Rgb read_pellux_color(const Section& s, std::string_view key, Rgb def) { return s.read_pellux_color(key, def); }
inline double read_pellux_double(const Section& s, std::string_view key, double def) {
    return s.read_pellux_double(key, def);
}
inline std::optional<std::int32_t> read_pellux_nullable_int(const Section& s, std::string_view key,
                                                            std::optional<std::int32_t> current) {
    return s.read_pellux_nullable_int(key, current);
}

// The thread's Ozzar reading mode and the extension read scopes.
inline bool ozzar_way() { return ozzar_switch::ozzar_way(); }
using OzzarMode = ozzar_switch::OzzarMode;
using OzzarWay = ozzar_switch::OzzarWay;
using OzzarReads = ozzar_switch::OzzarReads;
template <typename F>
decltype(auto) not_ozzar_read(F&& f) { return ozzar_switch::not_ozzar_read(std::forward<F>(f)); }
template <typename F>
decltype(auto) pellux_read(F&& f) { return pellux_switch::pellux_read(std::forward<F>(f)); }
template <typename F>
decltype(auto) moltar_read(F&& f) { return moltar_switch::moltar_read(std::forward<F>(f)); }

}  // namespace zarnik::rules::readers::ini_read
