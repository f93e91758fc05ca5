#pragma once
// Readers of the Pellux extension's rule keys, with the extension's buffer,
// trimming and layer folding (as the Ozzar readers). They count their finds
// under whichever gate the caller holds open on its recorder.

#include "rules/ini/section_reader.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zarnik::rules::ini {

inline constexpr std::size_t kExtensionBuffer = 2048;

// "<default>" or a none word, in any ASCII case: resets a nullable value.
bool is_pellux_reset_word(std::string_view v);

std::int32_t read_pellux_int(SectionReader in, std::string_view key, std::int32_t def);
IntPair read_pellux_int_pair(SectionReader in, std::string_view key, IntPair def);
IntTriple read_pellux_coord3(SectionReader in, std::string_view key, IntTriple def);
Rgb read_pellux_color(SectionReader in, std::string_view key, Rgb def);
double read_pellux_double(SectionReader in, std::string_view key, double def);
Nullable32 read_pellux_nullable_int(SectionReader in, std::string_view key, Nullable32 current);
std::optional<bool> read_pellux_nullable_bool(SectionReader in, std::string_view key, std::optional<bool> current);
std::optional<Rgb> read_pellux_nullable_color(SectionReader in, std::string_view key, std::optional<Rgb> current);
std::optional<IntTriple> read_pellux_nullable_coord3(SectionReader in, std::string_view key,
                                                     std::optional<IntTriple> current);
std::optional<double> read_pellux_nullable_double(SectionReader in, std::string_view key,
                                                  std::optional<double> current);
std::optional<IntPair> read_pellux_nullable_int_pair(SectionReader in, std::string_view key,
                                                     std::optional<IntPair> current);

// The Pellux nullable scheme: reset words unset; otherwise `parse` decides
// (a value it refuses keeps the current one).
template <typename T, typename Parse>
std::optional<T> read_pellux_nullable_with(SectionReader in, std::string_view key, std::optional<T> current,
                                           Parse parse) {
    return read_string_with(in, key, kExtensionBuffer, std::move(current),
                            [&](std::size_t, std::optional<T> cur, std::string_view v) -> std::optional<T> {
                                if (is_pellux_reset_word(v)) return std::nullopt;
                                std::optional<T> parsed = parse(v);
                                return parsed ? std::move(parsed) : std::move(cur);
                            });
}

}  // namespace zarnik::rules::ini
