#pragma once
// The one place where the rule readers meet the INI dialect. Every typed read
// of this folder goes through these forwarding functions, so a change of the
// dialect's reading interface is a change of this file alone.
//
// A reader reads a section through a `Reader`: the section with the dialect
// its rules are read in and the read recorder (if any) that notes the keys it
// finds. Extension keys are read inside the gate of their extension, which
// attributes the find to it and never changes the value read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/ini/classic_readers.h"
#include "rules/ini/ini_parser.h"
#include "rules/ini/ozzar_readers.h"
#include "rules/ini/pellux_readers.h"
#include "rules/ini/read_recorder.h"
#include "rules/ini/section_reader.h"

namespace zarnik::rules::readers::ini_read {

namespace ini = ::zarnik::rules::ini;

using Section = ini::IniSection;
using File = ini::IniFile;
using Reader = ini::SectionReader;
using Context = ini::ReadContext;
using Dialect = ini::IniDialect;
using Pair = ini::IntPair;
using Triple = ini::IntTriple;
using Rgb = ini::Rgb;

inline Reader section_of(const File& f, std::string_view name, const Context& context) {
    return Reader(f.section_or_empty(name), context);
}
inline bool has_section(const File& f, std::string_view name) { return f.section_position(name).has_value(); }
inline bool ozzar(const Reader& in) { return in.ozzar(); }
inline std::string_view section_name(const Reader& in) { return in.section().name(); }

// The raw value, noting nothing.
inline std::optional<std::string_view> get(const Reader& in, std::string_view key) { return in.section().get(key); }
inline std::int32_t read_int(Reader in, std::string_view key, std::int32_t def) { return ini::read_int(in, key, def); }
inline bool read_bool(Reader in, std::string_view key, bool def) { return ini::read_bool(in, key, def); }
inline std::optional<bool> read_bool_value(Reader in, std::string_view key) { return ini::read_bool_value(in, key); }
inline double read_double(Reader in, std::string_view key, double def) { return ini::read_double(in, key, def); }
inline float read_double_to_float(Reader in, std::string_view key, float def) {
    return ini::read_double_to_float(in, key, def);
}
inline std::int32_t read_range(Reader in, std::string_view key, std::int32_t def) {
    return ini::read_range(in, key, def);
}
inline std::string read_string(Reader in, std::string_view key, std::string_view def, std::size_t size) {
    return ini::read_string(in, key, def, size);
}
inline std::optional<std::string_view> read_name(Reader in, std::string_view key, std::size_t size) {
    return ini::read_name(in, key, size);
}
inline std::optional<Pair> read_int_fields_present(Reader in, std::string_view key, std::size_t size,
                                                   std::optional<Pair> current, Pair fill) {
    return ini::read_int_fields_present(in, key, size, current, fill);
}
inline std::optional<std::vector<std::string_view>> read_trimmed_list(Reader in, std::string_view key,
                                                                      std::size_t size) {
    return ini::read_trimmed_list(in, key, size);
}
inline std::optional<std::vector<std::int32_t>> read_int_list(Reader in, std::string_view key) {
    return ini::read_int_list(in, key);
}
inline std::optional<std::string_view> read_action_name_with(Reader in, std::string_view key,
                                                           std::span<const std::string_view> extra) {
    return ini::read_action_name_with(in, key, extra);
}
inline std::vector<std::string_view> registry_ids(const Reader& in) { return in.section().registry_ids(); }
inline std::int32_t read_speed(Reader in, std::string_view key, std::int32_t def) {
    return ini::read_speed(in, key, def);
}
inline std::int32_t read_techno_speed(Reader in, std::string_view key, std::int32_t def) {
    return ini::read_techno_speed(in, key, def);
}
template <typename T, typename Step>
T read_double_with(Reader in, std::string_view key, T current, Step step) {
    return ini::read_double_with(in, key, std::move(current), std::move(step));
}
template <typename T, typename Step>
T read_string_with(Reader in, std::string_view key, std::size_t size, T current, Step step) {
    return ini::read_string_with(in, key, size, std::move(current), std::move(step));
}
inline std::string read_object_alpha_image(Reader in, std::string_view def) {
    return ini::read_object_alpha_image(in, def);
}
inline std::int32_t read_techno_type_category(Reader in, std::int32_t def) {
    return ini::read_techno_type_category(in, def);
}
inline std::int32_t read_factory(Reader in, std::string_view key, std::int32_t def) {
    return ini::read_factory(in, key, def);
}
template <typename FromIni>
std::int32_t read_speed_type(Reader in, std::string_view key, std::int32_t def, FromIni from_ini) {
    return ini::read_speed_type(in, key, def, from_ini);
}
inline Triple read_coord_tokens(Reader in, std::string_view key, Triple def) {
    return ini::read_coord_tokens(in, key, def);
}
inline Triple read_coord3_fold(Reader in, std::string_view key, Triple def) {
    return ini::read_coord3_fold(in, key, def);
}
inline Rgb read_color_rgb(Reader in, std::string_view key, Rgb def) { return ini::read_color_rgb(in, key, def); }
inline bool is_none_name(std::string_view text) { return ini::is_native_none_type_name(text); }

// Extension dialects.
inline std::optional<std::vector<std::int32_t>> read_ozzar_int_list(Reader in, std::string_view key) {
    return ini::read_ozzar_int_list(in, key);
}
inline std::int32_t read_ozzar_int(Reader in, std::string_view key, std::int32_t def) {
    return ini::read_ozzar_int(in, key, def);
}
inline std::int32_t read_ozzar_leptons(Reader in, std::string_view key, std::int32_t def) {
    return ini::read_ozzar_leptons(in, key, def);
}
inline std::uint64_t read_ozzar_double_bits(Reader in, std::string_view key, std::uint64_t def) {
    return ini::read_ozzar_double_bits(in, key, def);
}
inline std::optional<std::int32_t> read_ozzar_nullable_leptons(Reader in, std::string_view key,
                                                               std::optional<std::int32_t> current) {
    return ini::read_ozzar_nullable_leptons(in, key, current);
}
inline std::optional<std::string> read_ozzar_pcx_filename(Reader in, std::string_view key) {
    return ini::read_ozzar_pcx_filename(in, key);
}
inline std::string read_ozzar_csf_label(Reader in, std::string_view key, std::string_view def) {
    return ini::read_ozzar_csf_label(in, key, def);
}
inline bool read_ozzar_bool(Reader in, std::string_view key, bool def) { return ini::read_ozzar_bool(in, key, def); }
inline std::optional<bool> read_ozzar_nullable_bool(Reader in, std::string_view key, std::optional<bool> current) {
    return ini::read_ozzar_nullable_bool(in, key, current);
}
inline std::optional<bool> read_pellux_nullable_bool(Reader in, std::string_view key, std::optional<bool> current) {
    return ini::read_pellux_nullable_bool(in, key, current);
}
inline std::optional<Rgb> read_pellux_nullable_color(Reader in, std::string_view key, std::optional<Rgb> current) {
    return ini::read_pellux_nullable_color(in, key, current);
}
inline std::int32_t read_pellux_int(Reader in, std::string_view key, std::int32_t def) {
    return ini::read_pellux_int(in, key, def);
}
inline Pair read_pellux_int_pair(Reader in, std::string_view key, Pair def) {
    return ini::read_pellux_int_pair(in, key, def);
}
inline Rgb read_pellux_color(Reader in, std::string_view key, Rgb def) { return ini::read_pellux_color(in, key, def); }
inline double read_pellux_double(Reader in, std::string_view key, double def) {
    return ini::read_pellux_double(in, key, def);
}
inline std::optional<double> read_pellux_nullable_double(Reader in, std::string_view key,
                                                         std::optional<double> current) {
    return ini::read_pellux_nullable_double(in, key, current);
}
inline constexpr std::size_t kExtensionBuffer = ini::kExtensionBuffer;
inline std::optional<std::int32_t> read_pellux_nullable_int(Reader in, std::string_view key,
                                                            std::optional<std::int32_t> current) {
    return ini::read_pellux_nullable_int(in, key, current);
}

// Extension gates on the reader's recorder.
using GateScope = ini::GateScope;
inline GateScope ozzar_scope(const Reader& in) { return GateScope(in.recorder(), ini::ReadGate::Ozzar); }
template <typename F>
decltype(auto) not_ozzar_read(const Reader& in, F&& f) {
    return ini::not_ozzar_read(in.recorder(), std::forward<F>(f));
}
template <typename F>
decltype(auto) pellux_read(const Reader& in, F&& f) {
    return ini::pellux_read(in.recorder(), std::forward<F>(f));
}
template <typename F>
decltype(auto) thrane_read(const Reader& in, F&& f) {
    return ini::thrane_read(in.recorder(), std::forward<F>(f));
}
template <typename F>
decltype(auto) moltar_read(const Reader& in, F&& f) {
    return ini::moltar_read(in.recorder(), std::forward<F>(f));
}

}  // namespace zarnik::rules::readers::ini_read
