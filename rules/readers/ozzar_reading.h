#pragma once
// The Ozzar-dialect values of the per-layer readers of this folder, through
// the one INI adapter: every read below holds the Ozzar gate open on the
// reader's recorder, and is skipped (keeping the value so far) while the
// reader is not in Ozzar reading mode, so a reader calls them unconditionally
// and a classic layer changes nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/ini/ozzar_readers.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers::ozzar_read {

using ini_read::Reader;
using ini_read::Triple;
using ini_read::Pair;
using ini_read::Rgb;
using Nullable32 = std::optional<std::int32_t>;

inline bool active(const Reader& in) { return in.ozzar(); }

inline std::int32_t int_value(Reader in, std::string_view key, std::int32_t current) {
    return active(in) ? ini::read_ozzar_int(in, key, current) : current;
}
inline bool bool_value(Reader in, std::string_view key, bool current) {
    return active(in) ? ini::read_ozzar_bool(in, key, current) : current;
}
inline std::int32_t leptons(Reader in, std::string_view key, std::int32_t current) {
    return active(in) ? ini::read_ozzar_leptons(in, key, current) : current;
}
// Single and double precision values as their bit patterns, so records
// compare and save bit for bit.
inline std::uint32_t float_bits(Reader in, std::string_view key, std::uint32_t current) {
    return active(in) ? ini::read_ozzar_float_bits(in, key, current) : current;
}
inline std::uint64_t double_bits(Reader in, std::string_view key, std::uint64_t current) {
    return active(in) ? ini::read_ozzar_double_bits(in, key, current) : current;
}
inline Triple coord3(Reader in, std::string_view key, Triple current) {
    return active(in) ? ini::read_ozzar_coord3(in, key, current) : current;
}
inline std::optional<std::vector<std::int32_t>> int_list(Reader in, std::string_view key) {
    if (!active(in)) return std::nullopt;
    return ini::read_ozzar_int_list(in, key);
}
inline std::string csf_label(Reader in, std::string_view key, std::string_view current) {
    return active(in) ? ini::read_ozzar_csf_label(in, key, current) : std::string(current);
}
inline Nullable32 nullable_int(Reader in, std::string_view key, Nullable32 current) {
    return active(in) ? ini::read_ozzar_nullable_int(in, key, current) : current;
}
inline std::optional<bool> nullable_bool(Reader in, std::string_view key, std::optional<bool> current) {
    return active(in) ? ini::read_ozzar_nullable_bool(in, key, current) : current;
}
inline std::optional<Rgb> nullable_color(Reader in, std::string_view key, std::optional<Rgb> current) {
    return active(in) ? ini::read_ozzar_nullable_color(in, key, current) : current;
}
inline Nullable32 nullable_leptons(Reader in, std::string_view key, Nullable32 current) {
    return active(in) ? ini::read_ozzar_nullable_leptons(in, key, current) : current;
}
inline std::optional<std::uint64_t> nullable_double_bits(Reader in, std::string_view key,
                                                         std::optional<std::uint64_t> current) {
    return active(in) ? ini::read_ozzar_nullable_double_bits(in, key, current) : current;
}

}  // namespace zarnik::rules::readers::ozzar_read
