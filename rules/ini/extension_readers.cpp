// Readers of the Ozzar, Pellux and Thrane rule-set extension keys. Values are
// cut to the extensions' 2047-character buffer and trimmed; a blank value is
// skipped; projected values are folded in layer order. Ozzar readers count
// their reads as Ozzar reads; Pellux and Thrane readers count under the gate
// their caller holds open on its recorder.

#include "rules/ini/ozzar_readers.h"

#include "rules/ini/classic_float.h"
#include "rules/ini/classic_readers.h"
#include "rules/ini/pellux_readers.h"
#include "rules/ini/thrane_readers.h"
#include "util/text/ascii.h"

#include <bit>

namespace zarnik::rules::ini {

namespace {

using util::text::ascii::iequals;

// Applies `rule` (current, trimmed non-blank value) -> new value over the key.
template <typename T, typename Rule>
T walk(SectionReader s, std::string_view key, T current, Rule rule) {
    return read_string_with(s, key, kExtensionBuffer, std::move(current),
                              [&](std::size_t, T cur, std::string_view v) { return rule(std::move(cur), v); });
}

std::optional<std::int32_t> leptons_of(std::string_view v) {
    auto d = ini::ini_value::parse_ozzar_double_bits(v);
    if (!d) return std::nullopt;
    return ini::classic_float::ftol_f64_low(*d * 256.0);
}

std::optional<IntTriple> all_three(std::string_view v) {
    IntTriple t{};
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

std::int32_t name_to_index(SectionReader s, std::string_view key, std::int32_t def,
                           std::span<const std::string_view> names, std::int32_t scale) {
    GateScope gate(s.recorder(), ReadGate::Ozzar);
    auto name = read_name(s, key, kExtensionBuffer);
    if (!name) return def;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (iequals(names[i], *name)) return static_cast<std::int32_t>(i) * scale;
    }
    return is_native_none_type_name(*name) ? -1 : def;
}

}  // namespace

bool is_pellux_reset_word(std::string_view v) {
    return iequals(v, "<default>") || is_native_none_type_name(v);
}

std::int32_t read_ozzar_int(SectionReader in, std::string_view key, std::int32_t def) {
    GateScope gate(in.recorder(), ReadGate::Ozzar);
    return walk(in, key, def, [](std::int32_t cur, std::string_view v) {
        return ini::ini_value::parse_ozzar_int(v).value_or(cur);
    });
}

bool read_ozzar_bool(SectionReader in, std::string_view key, bool def) {
    GateScope gate(in.recorder(), ReadGate::Ozzar);
    return walk(in, key, def, [](bool cur, std::string_view v) {
        return ini::ini_value::read_bool_decision(ini::ini_value::first_char(v)).value_or(cur);
    });
}

std::int32_t read_ozzar_leptons(SectionReader in, std::string_view key, std::int32_t def) {
    GateScope gate(in.recorder(), ReadGate::Ozzar);
    return walk(in, key, def, [](std::int32_t cur, std::string_view v) { return leptons_of(v).value_or(cur); });
}

std::uint32_t read_ozzar_float_bits(SectionReader in, std::string_view key, std::uint32_t def) {
    GateScope gate(in.recorder(), ReadGate::Ozzar);
    return walk(in, key, def, [](std::uint32_t cur, std::string_view v) {
        auto d = ini::ini_value::parse_ozzar_double_bits(v);
        return d ? std::bit_cast<std::uint32_t>(ini::classic_float::chop_store_f32(*d)) : cur;
    });
}

std::uint64_t read_ozzar_double_bits(SectionReader in, std::string_view key, std::uint64_t def) {
    GateScope gate(in.recorder(), ReadGate::Ozzar);
    return walk(in, key, def, [](std::uint64_t cur, std::string_view v) {
        auto d = ini::ini_value::parse_ozzar_double_bits(v);
        return d ? std::bit_cast<std::uint64_t>(*d) : cur;
    });
}

IntTriple read_ozzar_coord3(SectionReader in, std::string_view key, IntTriple def) {
    GateScope gate(in.recorder(), ReadGate::Ozzar);
    return walk(in, key, def, [](IntTriple cur, std::string_view v) { return all_three(v).value_or(cur); });
}

std::optional<std::vector<std::int32_t>> read_ozzar_int_list(SectionReader in, std::string_view key) {
    GateScope gate(in.recorder(), ReadGate::Ozzar);
    auto name = read_name(in, key, kExtensionBuffer);
    if (!name) return std::nullopt;
    std::vector<std::int32_t> out;
    auto pieces = ini::ini_value::strtok(*name, ",");
    while (auto piece = pieces.next()) {
        if (auto n = ini::ini_value::parse_ozzar_int(*piece)) out.push_back(*n);
    }
    return out;
}

std::string read_ozzar_csf_label(SectionReader in, std::string_view key, std::string_view def) {
    GateScope gate(in.recorder(), ReadGate::Ozzar);
    return walk(in, key, std::string(def), [](std::string, std::string_view v) {
        return std::string(ini::ini_value::truncate_native_bytes(v, 31));
    });
}

std::optional<std::string> read_ozzar_pcx_filename(SectionReader in, std::string_view key) {
    GateScope gate(in.recorder(), ReadGate::Ozzar);
    auto name = read_name(in, key, kExtensionBuffer);
    if (!name) return std::nullopt;
    std::string out(ini::ini_value::truncate_native_bytes(*name, 31));
    util::text::ascii::lower_in_place(out);
    return out;
}

std::int32_t read_ozzar_emp_threshold(SectionReader in, std::string_view key, std::int32_t def) {
    GateScope gate(in.recorder(), ReadGate::Ozzar);
    return walk(in, key, def, [](std::int32_t, std::string_view v) -> std::int32_t {
        if (iequals(v, "inair")) return -1;
        if (auto n = ini::ini_value::parse_ozzar_int(v)) return *n;
        char32_t first = ini::ini_value::first_char(v);
        return (first == '1' || first == 'T' || first == 't' || first == 'Y' || first == 'y') ? 1 : 0;
    });
}

std::pair<IntPair, std::uint8_t> read_ozzar_partial_int_pair(SectionReader in, std::string_view key, IntPair def,
                                                                                  std::uint8_t count) {
    GateScope gate(in.recorder(), ReadGate::Ozzar);
    using State = std::pair<IntPair, std::uint8_t>;
    return walk(in, key, State{def, count}, [](State cur, std::string_view v) {
        IntPair copy = cur.first;
        std::size_t n = ini::ini_value::scan_partial_int_fields(v, copy);
        if (n == 0) return cur;
        return State{copy, static_cast<std::uint8_t>(n)};
    });
}

Nullable32 read_ozzar_nullable_int(SectionReader in, std::string_view key, Nullable32 current) {
    GateScope gate(in.recorder(), ReadGate::Ozzar);
    return walk(in, key, current, [](Nullable32 cur, std::string_view v) {
        return set_if(cur, v, ini::ini_value::parse_ozzar_int);
    });
}

std::optional<bool> read_ozzar_nullable_bool(SectionReader in, std::string_view key, std::optional<bool> current) {
    GateScope gate(in.recorder(), ReadGate::Ozzar);
    return walk(in, key, current, [](std::optional<bool> cur, std::string_view v) {
        return set_if(cur, v, [](std::string_view t) { return ini::ini_value::read_bool_decision(ini::ini_value::first_char(t)); });
    });
}

std::optional<Rgb> read_ozzar_nullable_color(SectionReader in, std::string_view key,
                                                                    std::optional<Rgb> current) {
    GateScope gate(in.recorder(), ReadGate::Ozzar);
    return walk(in, key, current, [](std::optional<Rgb> cur, std::string_view v) { return set_if(cur, v, ozzar_color); });
}

std::optional<IntTriple> read_ozzar_nullable_coord3(SectionReader in, std::string_view key,
                                                                        std::optional<IntTriple> current) {
    GateScope gate(in.recorder(), ReadGate::Ozzar);
    return walk(in, key, current, [](std::optional<IntTriple> cur, std::string_view v) { return set_if(cur, v, all_three); });
}

Nullable32 read_ozzar_nullable_leptons(SectionReader in, std::string_view key, Nullable32 current) {
    GateScope gate(in.recorder(), ReadGate::Ozzar);
    return walk(in, key, current, [](Nullable32 cur, std::string_view v) { return set_if(cur, v, leptons_of); });
}

std::optional<std::uint64_t> read_ozzar_nullable_double_bits(SectionReader in, std::string_view key,
                                                                        std::optional<std::uint64_t> current) {
    GateScope gate(in.recorder(), ReadGate::Ozzar);
    return walk(in, key, current, [](std::optional<std::uint64_t> cur, std::string_view v) {
        return set_if(cur, v, [](std::string_view t) -> std::optional<std::uint64_t> {
            auto d = ini::ini_value::parse_ozzar_double_bits(t);
            if (!d) return std::nullopt;
            return std::bit_cast<std::uint64_t>(*d);
        });
    });
}

std::int32_t read_ozzar_mouse_cursor(SectionReader in, std::string_view key, std::int32_t def,
                                                 std::span<const std::string_view> cursor_names) {
    return name_to_index(in, key, def, cursor_names, 1);
}

std::int32_t read_ozzar_color_scheme_index(SectionReader in, std::string_view key, std::int32_t def,
                                                       std::span<const std::string_view> color_names) {
    return name_to_index(in, key, def, color_names, 2);
}

std::int32_t read_pellux_int(SectionReader in, std::string_view key, std::int32_t def) {
    return walk(in, key, def, [](std::int32_t cur, std::string_view v) {
        std::array<std::int32_t, 1> f{cur};
        ini::ini_value::scan_ozzar_fields(v, f);
        return f[0];
    });
}

IntPair read_pellux_int_pair(SectionReader in, std::string_view key, IntPair def) {
    return walk(in, key, def, [](IntPair cur, std::string_view v) {
        ini::ini_value::scan_partial_int_fields(v, cur);
        return cur;
    });
}

IntTriple read_pellux_coord3(SectionReader in, std::string_view key, IntTriple def) {
    return walk(in, key, def, [](IntTriple cur, std::string_view v) {
        ini::ini_value::scan_ozzar_fields(v, cur);
        return cur;
    });
}

Rgb read_pellux_color(SectionReader in, std::string_view key, Rgb def) {
    return walk(in, key, def, [](Rgb cur, std::string_view v) { return ini::ini_value::parse_pellux_color(v).value_or(cur); });
}

double read_pellux_double(SectionReader in, std::string_view key, double def) {
    return walk(in, key, def, [](double cur, std::string_view v) { return ini::ini_value::parse_pellux_double(v).value_or(cur); });
}

Nullable32 read_pellux_nullable_int(SectionReader in, std::string_view key, Nullable32 current) {
    return read_pellux_nullable_with(in, key, current, ini::ini_value::parse_ozzar_int);
}

std::optional<bool> read_pellux_nullable_bool(SectionReader in, std::string_view key, std::optional<bool> current) {
    return read_pellux_nullable_with(in, key, current, [](std::string_view v) {
        return ini::ini_value::read_bool_decision(ini::ini_value::first_char(v));
    });
}

std::optional<Rgb> read_pellux_nullable_color(SectionReader in, std::string_view key,
                                                                     std::optional<Rgb> current) {
    return read_pellux_nullable_with(in, key, current, ini::ini_value::parse_pellux_color);
}

std::optional<IntTriple> read_pellux_nullable_coord3(SectionReader in, std::string_view key,
                                                                         std::optional<IntTriple> current) {
    return read_pellux_nullable_with(in, key, current, all_three);
}

std::optional<double> read_pellux_nullable_double(SectionReader in, std::string_view key,
                                                             std::optional<double> current) {
    return read_pellux_nullable_with(in, key, current, ini::ini_value::parse_pellux_double);
}

std::optional<IntPair> read_pellux_nullable_int_pair(SectionReader in, std::string_view key,
                                                                         std::optional<IntPair> current) {
    return read_string_with(in, key, kExtensionBuffer, current, [](std::size_t, std::optional<IntPair> cur, std::string_view v)
                                                          -> std::optional<IntPair> {
        if (is_pellux_reset_word(v)) return std::nullopt;
        if (cur) {
            IntPair copy = *cur;
            ini::ini_value::scan_partial_int_fields(v, copy);
            return copy;
        }
        IntPair fresh{};
        if (ini::ini_value::scan_partial_int_fields(v, fresh) == 2) return fresh;
        return std::nullopt;
    });
}

IntTriple read_thrane_coord3(SectionReader in, std::string_view key, IntTriple def) {
    return walk(in, key, def, [](IntTriple cur, std::string_view v) {
        IntTriple t{};
        return ini::ini_value::scan_ozzar_fields(v, t) > 0 ? t : cur;
    });
}

}  // namespace zarnik::rules::ini
