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
#include <utility>
#include <vector>

#include "rules/ini/ini_parser.h"
#include "rules/ini/ozzar_switch.h"

namespace zarnik::rules::readers::ini_read {

using Section = ::zarnik::rules::ini::IniSection;
using File = ::zarnik::rules::ini::IniFile;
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
inline std::int32_t read_techno_speed(const Section& s, std::string_view key, std::int32_t def) {
    return s.read_techno_speed(key, def);
}
template <typename T, typename Step>
T read_double_with(const Section& s, std::string_view key, T current, Step step) {
    return s.read_double_with(key, std::move(current), std::move(step));
}
template <typename T, typename Step>
T read_string_with(const Section& s, std::string_view key, std::size_t size, T current, Step step) {
    return s.read_string_with(key, size, std::move(current), std::move(step));
}
inline std::string read_object_alpha_image(const Section& s, std::string_view def) {
    return s.read_object_alpha_image(def);
}
inline std::int32_t read_techno_type_category(const Section& s, std::int32_t def) {
    return s.read_techno_type_category(def);
}
inline std::int32_t read_factory(const Section& s, std::string_view key, std::int32_t def) {
    return s.read_factory(key, def);
}
template <typename FromIni>
std::int32_t read_speed_type(const Section& s, std::string_view key, std::int32_t def, FromIni from_ini) {
    return s.read_speed_type(key, def, from_ini);
}
inline Triple read_coord_tokens(const Section& s, std::string_view key, Triple def) {
    return s.read_coord_tokens(key, def);
}
inline Triple read_coord3_fold(const Section& s, std::string_view key, Triple def) {
    return s.read_coord3_fold(key, def);
}
inline bool is_none_name(std::string_view text) { return ::zarnik::rules::ini::is_native_none_type_name(text); }

// Extension dialects.
inline std::optional<std::vector<std::int32_t>> read_ozzar_int_list(const Section& s, std::string_view key) {
    return s.read_ozzar_int_list(key);
}
inline std::int32_t read_ozzar_int(const Section& s, std::string_view key, std::int32_t def) {
    return s.read_ozzar_int(key, def);
}
inline bool read_ozzar_bool(const Section& s, std::string_view key, bool def) { return s.read_ozzar_bool(key, def); }
inline std::optional<bool> read_ozzar_nullable_bool(const Section& s, std::string_view key,
                                                    std::optional<bool> current) {
    return s.read_ozzar_nullable_bool(key, current);
}
inline std::optional<bool> read_pellux_nullable_bool(const Section& s, std::string_view key,
                                                     std::optional<bool> current) {
    return s.read_pellux_nullable_bool(key, current);
}
inline std::optional<Rgb> read_pellux_nullable_color(const Section& s, std::string_view key,
                                                     std::optional<Rgb> current) {
    return s.read_pellux_nullable_color(key, current);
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
inline bool ozzar_way() { return ::zarnik::rules::ini::ozzar_switch::ozzar_way(); }
using OzzarMode = ::zarnik::rules::ini::ozzar_switch::OzzarMode;
using OzzarWay = ::zarnik::rules::ini::ozzar_switch::OzzarWay;
using OzzarReads = ::zarnik::rules::ini::ozzar_switch::OzzarReads;
template <typename F>
decltype(auto) not_ozzar_read(F&& f) { return ::zarnik::rules::ini::ozzar_switch::not_ozzar_read(std::forward<F>(f)); }
template <typename F>
decltype(auto) pellux_read(F&& f) { return ::zarnik::rules::ini::pellux_switch::pellux_read(std::forward<F>(f)); }
template <typename F>
decltype(auto) thrane_read(F&& f) { return ::zarnik::rules::ini::thrane_switch::thrane_read(std::forward<F>(f)); }
template <typename F>
decltype(auto) moltar_read(F&& f) { return ::zarnik::rules::ini::moltar_switch::moltar_read(std::forward<F>(f)); }

}  // namespace zarnik::rules::readers::ini_read
