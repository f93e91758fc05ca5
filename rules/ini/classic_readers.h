#pragma once
// The classic typed and composite readers: free functions over a
// `SectionReader`. Each takes the caller's current value and returns the new
// one, exactly as the classic engine's INI class read the key (same buffer
// sizes, same scanning, same handling of absent, blank and malformed
// values). A few readers take the Ozzar form when the reader's dialect is
// Ozzar (noted at each).

#include "rules/ini/section_reader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarnik::rules::ini {

std::int32_t read_int(SectionReader in, std::string_view key, std::int32_t def);
std::optional<std::int32_t> read_int_value(SectionReader in, std::string_view key);
bool read_bool(SectionReader in, std::string_view key, bool def);
std::optional<bool> read_bool_value(SectionReader in, std::string_view key);
double read_double(SectionReader in, std::string_view key, double def);
std::uint64_t read_double_bits(SectionReader in, std::string_view key, std::uint64_t def);
float read_double_to_float(SectionReader in, std::string_view key, float def);
std::int32_t read_range(SectionReader in, std::string_view key, std::int32_t def);
std::int32_t read_speed(SectionReader in, std::string_view key, std::int32_t def);
std::int32_t read_techno_speed(SectionReader in, std::string_view key, std::int32_t def);
std::int32_t read_campaign_score_time(SectionReader in, std::string_view key, std::int32_t def);
std::int32_t read_talk_bubble_time(SectionReader in, std::uint32_t def_frames);
std::string read_string(SectionReader in, std::string_view key, std::string_view def, std::size_t size);
std::optional<std::string_view> read_name(SectionReader in, std::string_view key, std::size_t size);
std::optional<std::vector<std::string_view>> read_list(SectionReader in, std::string_view key, std::size_t size);
std::optional<std::vector<std::string_view>> read_trimmed_list(SectionReader in, std::string_view key,
                                                               std::size_t size);
std::optional<std::vector<std::int32_t>> read_int_list(SectionReader in, std::string_view key);
std::string read_packed_text(SectionReader in);
std::vector<std::uint16_t> read_comma_hex_utf16(SectionReader in, std::string_view key,
                                                std::span<const std::uint16_t> def, std::size_t max);
std::string read_object_alpha_image(SectionReader in, std::string_view def);
std::int32_t read_factory(SectionReader in, std::string_view key, std::int32_t def);
// `from_ini` maps a speed type name to its code (255 for an unknown name).
std::int32_t read_speed_type(SectionReader in, std::string_view key, std::int32_t def,
                             const std::function<std::uint8_t(std::string_view)>& from_ini);
std::int32_t read_edge(SectionReader in, std::string_view key, std::int32_t def);
std::int32_t read_techno_type_category(SectionReader in, std::int32_t def);
std::optional<std::string_view> read_action_name_with(SectionReader in, std::string_view key,
                                                      std::span<const std::string_view> extra);
// `find_index` gives a movie's index or -1 (for an empty or unknown name).
std::int32_t read_movie(SectionReader in, std::string_view key, std::int32_t def,
                        const std::function<std::int32_t(std::string_view)>& find_index);

// Composite values.
IntPair read_minmax(SectionReader in, std::string_view key, IntPair def);
IntTriple read_coord3_fold(SectionReader in, std::string_view key, IntTriple def);
IntTriple read_coord_tokens(SectionReader in, std::string_view key, IntTriple def);
std::array<float, 3> read_float_tokens(SectionReader in, std::string_view key, std::array<float, 3> def);
IntRect read_rect(SectionReader in, std::string_view key, IntRect def);
std::optional<IntPair> read_int_fields_present(SectionReader in, std::string_view key, std::size_t size,
                                               std::optional<IntPair> current, IntPair fill);
std::optional<IntTriple> read_int_fields_present(SectionReader in, std::string_view key, std::size_t size,
                                                 std::optional<IntTriple> current, IntTriple fill);
Rgb read_color_rgb(SectionReader in, std::string_view key, Rgb def, IntTriple* scratch = nullptr);
std::optional<std::vector<Rgb>> read_color_list(SectionReader in, std::string_view key);
std::int32_t read_color_scheme(SectionReader in, std::string_view key, std::int32_t current,
                               std::span<const std::string_view> scheme_names);
// The list buffer is 2048 characters in the Ozzar dialect, 128 otherwise.
std::int32_t read_houses_list(SectionReader in, std::string_view key, std::int32_t def,
                              std::span<const std::string_view> house_names);
// In the Ozzar dialect a pip is a frame name or a non-negative number.
std::int32_t read_pip_with(SectionReader in, std::string_view key, std::int32_t current, bool name_read);

}  // namespace zarnik::rules::ini
