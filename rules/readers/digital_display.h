#pragma once
// The words of the digital display types (the on-screen readouts beside units
// and buildings): what a display shows, its anchors, its text alignment and
// when it is shown. Every parser lower-cases its input (ASCII) and gives no
// value for an empty text or a word outside its table; the `*_step` forms are
// the parse steps of the display reader's keys, keeping the current value
// when the parser gives none.

#include <cstdint>
#include <optional>
#include <string_view>

#include "rules/model/art_records.h"

namespace zarnik::rules::readers::digital_display {

// Bits of `DigitalShowType`.
inline constexpr std::uint8_t kShowCursorHover = 1;
inline constexpr std::uint8_t kShowSelected = 2;
inline constexpr std::uint8_t kShowIdle = 4;

std::optional<model::DigitalInfoType> parse_info_type(std::string_view text);
std::optional<model::DigitalHorizontalAnchor> parse_horizontal_anchor(std::string_view text);
std::optional<model::DigitalVerticalAnchor> parse_vertical_anchor(std::string_view text);
// "none" is accepted here (as centre), not by the anchors.
std::optional<model::DigitalTextAlign> parse_text_align(std::string_view text);
// A comma list of "cursorhover", "selected", "idle" and "all", each piece
// trimmed; an empty or unknown piece refuses the whole list.
std::optional<std::uint8_t> parse_show_type(std::string_view text);

// Parse steps for the display reader: a refused value keeps `current`.
model::DigitalInfoType info_type_step(model::DigitalInfoType current, std::string_view value);
model::DigitalHorizontalAnchor horizontal_anchor_step(model::DigitalHorizontalAnchor current, std::string_view value);
model::DigitalVerticalAnchor vertical_anchor_step(model::DigitalVerticalAnchor current, std::string_view value);
model::DigitalTextAlign text_align_step(model::DigitalTextAlign current, std::string_view value);
std::uint8_t show_type_step(std::uint8_t current, std::string_view value);

}  // namespace zarnik::rules::readers::digital_display
