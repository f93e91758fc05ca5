#pragma once
// Readers of the Ozzar extension's rule keys. Values are cut to the
// extension's 2047-character buffer and trimmed; a blank value is skipped;
// projected values are folded in layer order. Each holds the Ozzar gate open
// on the reader's recorder, so its finds count as Ozzar reads.

#include "rules/ini/section_reader.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarnik::rules::ini {

std::int32_t read_ozzar_int(SectionReader in, std::string_view key, std::int32_t def);
bool read_ozzar_bool(SectionReader in, std::string_view key, bool def);
std::int32_t read_ozzar_leptons(SectionReader in, std::string_view key, std::int32_t def);
std::uint32_t read_ozzar_float_bits(SectionReader in, std::string_view key, std::uint32_t def);
std::uint64_t read_ozzar_double_bits(SectionReader in, std::string_view key, std::uint64_t def);
IntTriple read_ozzar_coord3(SectionReader in, std::string_view key, IntTriple def);
std::optional<std::vector<std::int32_t>> read_ozzar_int_list(SectionReader in, std::string_view key);
std::string read_ozzar_csf_label(SectionReader in, std::string_view key, std::string_view def);
std::optional<std::string> read_ozzar_pcx_filename(SectionReader in, std::string_view key);
std::int32_t read_ozzar_emp_threshold(SectionReader in, std::string_view key, std::int32_t def);
std::pair<IntPair, std::uint8_t> read_ozzar_partial_int_pair(SectionReader in, std::string_view key, IntPair def,
                                                             std::uint8_t count);
Nullable32 read_ozzar_nullable_int(SectionReader in, std::string_view key, Nullable32 current);
std::optional<bool> read_ozzar_nullable_bool(SectionReader in, std::string_view key, std::optional<bool> current);
std::optional<Rgb> read_ozzar_nullable_color(SectionReader in, std::string_view key, std::optional<Rgb> current);
std::optional<IntTriple> read_ozzar_nullable_coord3(SectionReader in, std::string_view key,
                                                    std::optional<IntTriple> current);
Nullable32 read_ozzar_nullable_leptons(SectionReader in, std::string_view key, Nullable32 current);
std::optional<std::uint64_t> read_ozzar_nullable_double_bits(SectionReader in, std::string_view key,
                                                             std::optional<std::uint64_t> current);
std::int32_t read_ozzar_mouse_cursor(SectionReader in, std::string_view key, std::int32_t def,
                                     std::span<const std::string_view> cursor_names);
std::int32_t read_ozzar_color_scheme_index(SectionReader in, std::string_view key, std::int32_t def,
                                           std::span<const std::string_view> color_names);

}  // namespace zarnik::rules::ini
