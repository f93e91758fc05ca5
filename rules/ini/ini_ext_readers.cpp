// Readers of the Ozzar, Pellux and Thrane rule-set extension keys. Values are
// cut to the extensions' 2047-character buffer and trimmed; a blank value is
// skipped; projected values are folded in layer order. Ozzar readers count
// their reads as Ozzar reads; Pellux and Thrane readers count under the gate
// their caller holds.

#include "rules/ini/classic_float.h"
#include "util/classic/string_routines.h"
#include "rules/ini/ini_parser.h"
#include "rules/ini/ozzar_switch.h"

#include <bit>

namespace zarnik::rules::ini {

namespace {

using util::classic::eq_ignore_ascii_case;

constexpr std::size_t kExtBuffer = 2048;


// Applies `rule` (current, trimmed non-blank value) -> new value over the key.
template <typename T, typename Rule>
T walk(const IniSection& s, std::string_view key, T current, Rule rule) {
    return s.read_string_with(key, kExtBuffer, std::move(current),
                              [&](std::size_t, T cur, std::string_view v) { return rule(std::move(cur), v); });
}

std::optional<std::int32_t> leptons_of(std::string_view v) {
    auto d = ini::ini_value::parse_ozzar_double_bits(v);
    if (!d) return std::nullopt;
    return ini::classic_float::ftol_f64_low(*d * 256.0);
}

std::optional<IniSection::Triple> all_three(std::string_view v) {
    IniSection::Triple t{};
    if (ini::ini_value::scan_ozzar_fields(v, t) != 3) return std::nullopt;
    return t;
}

std::optional<ini::ini_value::Rgb> ozzar_color(std::string_view v) {
    std::array<std::int32_t, 3> t{};
    if (ini::ini_value::scan_ozzar_fields(v, t) != 3) return std::nullopt;
    for (auto c : t) {
        if ((static_cast<std::uint32_t>(c) & 0xFFFF) > 255) return std::nullopt;
    }
    return ini::ini_value::Rgb{static_cast<std::uint8_t>(t[0]), static_cast<std::uint8_t>(t[1]),
                          static_cast<std::uint8_t>(t[2])};
}

template <typename T, typename Parse>
std::optional<T> set_if(std::optional<T> current, std::string_view v, Parse parse) {
    std::optional<T> parsed = parse(v);
    return parsed ? parsed : current;
}

std::int32_t name_to_index(const IniSection& s, std::string_view key, std::int32_t def,
                           std::span<const std::string_view> names, std::int32_t scale) {
    ini::ozzar_switch::OzzarReads outer;
    ini::ozzar_switch::OzzarReads inner;
    auto name = s.read_name(key, kExtBuffer);
    if (!name) return def;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (eq_ignore_ascii_case(names[i], *name)) return static_cast<std::int32_t>(i) * scale;
    }
    return is_native_none_type_name(*name) ? -1 : def;
}

}  // namespace

bool IniSection::is_pellux_reset_word(std::string_view v) {
    return eq_ignore_ascii_case(v, "<default>") || is_native_none_type_name(v);
}

std::int32_t IniSection::read_ozzar_int(std::string_view key, std::int32_t def) const {
    ini::ozzar_switch::OzzarReads guard;
    return walk(*this, key, def, [](std::int32_t cur, std::string_view v) {
        return ini::ini_value::parse_ozzar_int(v).value_or(cur);
    });
}

bool IniSection::read_ozzar_bool(std::string_view key, bool def) const {
    ini::ozzar_switch::OzzarReads guard;
    return walk(*this, key, def, [](bool cur, std::string_view v) {
        return ini::ini_value::read_bool_decision(ini::ini_value::first_char(v)).value_or(cur);
    });
}

std::int32_t IniSection::read_ozzar_leptons(std::string_view key, std::int32_t def) const {
    ini::ozzar_switch::OzzarReads guard;
    return walk(*this, key, def, [](std::int32_t cur, std::string_view v) { return leptons_of(v).value_or(cur); });
}

std::uint32_t IniSection::read_ozzar_float_bits(std::string_view key, std::uint32_t def) const {
    ini::ozzar_switch::OzzarReads guard;
    return walk(*this, key, def, [](std::uint32_t cur, std::string_view v) {
        auto d = ini::ini_value::parse_ozzar_double_bits(v);
        return d ? std::bit_cast<std::uint32_t>(ini::classic_float::chop_store_f32(*d)) : cur;
    });
}

std::uint64_t IniSection::read_ozzar_double_bits(std::string_view key, std::uint64_t def) const {
    ini::ozzar_switch::OzzarReads guard;
    return walk(*this, key, def, [](std::uint64_t cur, std::string_view v) {
        auto d = ini::ini_value::parse_ozzar_double_bits(v);
        return d ? std::bit_cast<std::uint64_t>(*d) : cur;
    });
}

IniSection::Triple IniSection::read_ozzar_coord3(std::string_view key, Triple def) const {
    ini::ozzar_switch::OzzarReads guard;
    return walk(*this, key, def, [](Triple cur, std::string_view v) { return all_three(v).value_or(cur); });
}

std::optional<std::vector<std::int32_t>> IniSection::read_ozzar_int_list(std::string_view key) const {
    ini::ozzar_switch::OzzarReads guard;
    auto name = read_name(key, kExtBuffer);
    if (!name) return std::nullopt;
    std::vector<std::int32_t> out;
    auto pieces = ini::ini_value::strtok(*name, ",");
    while (auto piece = pieces.next()) {
        if (auto n = ini::ini_value::parse_ozzar_int(*piece)) out.push_back(*n);
    }
    return out;
}

std::string IniSection::read_ozzar_csf_label(std::string_view key, std::string_view def) const {
    ini::ozzar_switch::OzzarReads guard;
    return walk(*this, key, std::string(def), [](std::string, std::string_view v) {
        return std::string(ini::ini_value::truncate_native_bytes(v, 31));
    });
}

std::optional<std::string> IniSection::read_ozzar_pcx_filename(std::string_view key) const {
    ini::ozzar_switch::OzzarReads guard;
    auto name = read_name(key, kExtBuffer);
    if (!name) return std::nullopt;
    std::string out(ini::ini_value::truncate_native_bytes(*name, 31));
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::int32_t IniSection::read_ozzar_emp_threshold(std::string_view key, std::int32_t def) const {
    ini::ozzar_switch::OzzarReads guard;
    return walk(*this, key, def, [](std::int32_t, std::string_view v) -> std::int32_t {
        if (eq_ignore_ascii_case(v, "inair")) return -1;
        if (auto n = ini::ini_value::parse_ozzar_int(v)) return *n;
        char32_t first = ini::ini_value::first_char(v);
        return (first == '1' || first == 'T' || first == 't' || first == 'Y' || first == 'y') ? 1 : 0;
    });
}

std::pair<IniSection::Pair, std::uint8_t> IniSection::read_ozzar_partial_int_pair(std::string_view key, Pair def,
                                                                                  std::uint8_t count) const {
    ini::ozzar_switch::OzzarReads guard;
    using State = std::pair<Pair, std::uint8_t>;
    return walk(*this, key, State{def, count}, [](State cur, std::string_view v) {
        Pair copy = cur.first;
        std::size_t n = ini::ini_value::scan_partial_int_fields(v, copy);
        if (n == 0) return cur;
        return State{copy, static_cast<std::uint8_t>(n)};
    });
}

IniSection::Nullable32 IniSection::read_ozzar_nullable_int(std::string_view key, Nullable32 current) const {
    ini::ozzar_switch::OzzarReads guard;
    return walk(*this, key, current, [](Nullable32 cur, std::string_view v) {
        return set_if(cur, v, ini::ini_value::parse_ozzar_int);
    });
}

std::optional<bool> IniSection::read_ozzar_nullable_bool(std::string_view key, std::optional<bool> current) const {
    ini::ozzar_switch::OzzarReads guard;
    return walk(*this, key, current, [](std::optional<bool> cur, std::string_view v) {
        return set_if(cur, v, [](std::string_view t) { return ini::ini_value::read_bool_decision(ini::ini_value::first_char(t)); });
    });
}

std::optional<IniSection::Rgb> IniSection::read_ozzar_nullable_color(std::string_view key,
                                                                    std::optional<Rgb> current) const {
    ini::ozzar_switch::OzzarReads guard;
    return walk(*this, key, current, [](std::optional<Rgb> cur, std::string_view v) { return set_if(cur, v, ozzar_color); });
}

std::optional<IniSection::Triple> IniSection::read_ozzar_nullable_coord3(std::string_view key,
                                                                        std::optional<Triple> current) const {
    ini::ozzar_switch::OzzarReads guard;
    return walk(*this, key, current, [](std::optional<Triple> cur, std::string_view v) { return set_if(cur, v, all_three); });
}

IniSection::Nullable32 IniSection::read_ozzar_nullable_leptons(std::string_view key, Nullable32 current) const {
    ini::ozzar_switch::OzzarReads guard;
    return walk(*this, key, current, [](Nullable32 cur, std::string_view v) { return set_if(cur, v, leptons_of); });
}

std::optional<std::uint64_t> IniSection::read_ozzar_nullable_double_bits(std::string_view key,
                                                                        std::optional<std::uint64_t> current) const {
    ini::ozzar_switch::OzzarReads guard;
    return walk(*this, key, current, [](std::optional<std::uint64_t> cur, std::string_view v) {
        return set_if(cur, v, [](std::string_view t) -> std::optional<std::uint64_t> {
            auto d = ini::ini_value::parse_ozzar_double_bits(t);
            if (!d) return std::nullopt;
            return std::bit_cast<std::uint64_t>(*d);
        });
    });
}

std::int32_t IniSection::read_ozzar_mouse_cursor(std::string_view key, std::int32_t def,
                                                 std::span<const std::string_view> cursor_names) const {
    return name_to_index(*this, key, def, cursor_names, 1);
}

std::int32_t IniSection::read_ozzar_color_scheme_index(std::string_view key, std::int32_t def,
                                                       std::span<const std::string_view> color_names) const {
    return name_to_index(*this, key, def, color_names, 2);
}

std::int32_t IniSection::read_pellux_int(std::string_view key, std::int32_t def) const {
    return walk(*this, key, def, [](std::int32_t cur, std::string_view v) {
        std::array<std::int32_t, 1> f{cur};
        ini::ini_value::scan_ozzar_fields(v, f);
        return f[0];
    });
}

IniSection::Pair IniSection::read_pellux_int_pair(std::string_view key, Pair def) const {
    return walk(*this, key, def, [](Pair cur, std::string_view v) {
        ini::ini_value::scan_partial_int_fields(v, cur);
        return cur;
    });
}

IniSection::Triple IniSection::read_pellux_coord3(std::string_view key, Triple def) const {
    return walk(*this, key, def, [](Triple cur, std::string_view v) {
        ini::ini_value::scan_ozzar_fields(v, cur);
        return cur;
    });
}

IniSection::Rgb IniSection::read_pellux_color(std::string_view key, Rgb def) const {
    return walk(*this, key, def, [](Rgb cur, std::string_view v) { return ini::ini_value::parse_pellux_color(v).value_or(cur); });
}

double IniSection::read_pellux_double(std::string_view key, double def) const {
    return walk(*this, key, def, [](double cur, std::string_view v) { return ini::ini_value::parse_pellux_double(v).value_or(cur); });
}

IniSection::Nullable32 IniSection::read_pellux_nullable_int(std::string_view key, Nullable32 current) const {
    return read_pellux_nullable_with(key, current, ini::ini_value::parse_ozzar_int);
}

std::optional<bool> IniSection::read_pellux_nullable_bool(std::string_view key, std::optional<bool> current) const {
    return read_pellux_nullable_with(key, current, [](std::string_view v) {
        return ini::ini_value::read_bool_decision(ini::ini_value::first_char(v));
    });
}

std::optional<IniSection::Rgb> IniSection::read_pellux_nullable_color(std::string_view key,
                                                                     std::optional<Rgb> current) const {
    return read_pellux_nullable_with(key, current, ini::ini_value::parse_pellux_color);
}

std::optional<IniSection::Triple> IniSection::read_pellux_nullable_coord3(std::string_view key,
                                                                         std::optional<Triple> current) const {
    return read_pellux_nullable_with(key, current, all_three);
}

std::optional<double> IniSection::read_pellux_nullable_double(std::string_view key,
                                                             std::optional<double> current) const {
    return read_pellux_nullable_with(key, current, ini::ini_value::parse_pellux_double);
}

std::optional<IniSection::Pair> IniSection::read_pellux_nullable_int_pair(std::string_view key,
                                                                         std::optional<Pair> current) const {
    return read_string_with(key, kExtBuffer, current, [](std::size_t, std::optional<Pair> cur, std::string_view v)
                                                          -> std::optional<Pair> {
        if (is_pellux_reset_word(v)) return std::nullopt;
        if (cur) {
            Pair copy = *cur;
            ini::ini_value::scan_partial_int_fields(v, copy);
            return copy;
        }
        Pair fresh{};
        if (ini::ini_value::scan_partial_int_fields(v, fresh) == 2) return fresh;
        return std::nullopt;
    });
}

IniSection::Triple IniSection::read_thrane_coord3(std::string_view key, Triple def) const {
    return walk(*this, key, def, [](Triple cur, std::string_view v) {
        Triple t{};
        return ini::ini_value::scan_ozzar_fields(v, t) > 0 ? t : cur;
    });
}

}  // namespace zarnik::rules::ini
