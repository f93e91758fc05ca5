#include "rules/readers/digital_display.h"

#include <array>
#include <utility>

#include "rules/readers/word_set.h"
#include "util/text/ascii.h"

namespace zarnik::rules::readers::digital_display {
namespace {

namespace ascii = util::text::ascii;

template <typename T, std::size_t N>
std::optional<T> find_word(std::string_view text, const std::array<std::pair<std::string_view, T>, N>& table) {
    if (text.empty()) return std::nullopt;
    // The tables are lower case, so an ASCII case-blind compare is the
    // lower-casing match.
    for (const auto& [word, value] : table)
        if (ascii::iequals(word, text)) return value;
    return std::nullopt;
}

}  // namespace

std::optional<model::DigitalInfoType> parse_info_type(std::string_view text) {
    using enum model::DigitalInfoType;
    static constexpr std::array<std::pair<std::string_view, model::DigitalInfoType>, 21> kTable{{
        {"health", Health}, {"shield", Shield}, {"ammo", Ammo}, {"mindcontrol", MindControl},
        {"spawns", Spawns}, {"passengers", Passengers}, {"amberite", Amberite}, {"experience", Experience},
        {"occupants", Occupants}, {"gattlingstage", GattlingStage}, {"rof", Rof}, {"reload", Reload},
        {"spawntimer", SpawnTimer}, {"gattlingtimer", GattlingTimer}, {"producecash", ProduceCash},
        {"passengerkill", PassengerKill}, {"autodeath", AutoDeath}, {"superweapon", SuperWeapon},
        {"ironcurtain", IronCurtain}, {"temporallife", TemporalLife}, {"factoryprocess", FactoryProcess},
    }};
    return find_word(text, kTable);
}

std::optional<model::DigitalHorizontalAnchor> parse_horizontal_anchor(std::string_view text) {
    using enum model::DigitalHorizontalAnchor;
    static constexpr std::array<std::pair<std::string_view, model::DigitalHorizontalAnchor>, 4> kTable{{
        {"left", Left}, {"center", Center}, {"centre", Center}, {"right", Right}}};
    return find_word(text, kTable);
}

std::optional<model::DigitalVerticalAnchor> parse_vertical_anchor(std::string_view text) {
    using enum model::DigitalVerticalAnchor;
    static constexpr std::array<std::pair<std::string_view, model::DigitalVerticalAnchor>, 4> kTable{{
        {"top", Top}, {"center", Center}, {"centre", Center}, {"bottom", Bottom}}};
    return find_word(text, kTable);
}

std::optional<model::DigitalTextAlign> parse_text_align(std::string_view text) {
    using enum model::DigitalTextAlign;
    static constexpr std::array<std::pair<std::string_view, model::DigitalTextAlign>, 5> kTable{{
        {"left", Left}, {"center", Center}, {"centre", Center}, {"none", Center}, {"right", Right}}};
    return find_word(text, kTable);
}

std::optional<std::uint8_t> parse_show_type(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, std::uint8_t>, 4> kTable{{
        {"cursorhover", kShowCursorHover},
        {"selected", kShowSelected},
        {"idle", kShowIdle},
        {"all", kShowCursorHover | kShowSelected | kShowIdle},
    }};
    return parse_word_set(text, kTable);
}

model::DigitalInfoType info_type_step(model::DigitalInfoType current, std::string_view value) {
    return parse_info_type(value).value_or(current);
}
model::DigitalHorizontalAnchor horizontal_anchor_step(model::DigitalHorizontalAnchor current, std::string_view value) {
    return parse_horizontal_anchor(value).value_or(current);
}
model::DigitalVerticalAnchor vertical_anchor_step(model::DigitalVerticalAnchor current, std::string_view value) {
    return parse_vertical_anchor(value).value_or(current);
}
model::DigitalTextAlign text_align_step(model::DigitalTextAlign current, std::string_view value) {
    return parse_text_align(value).value_or(current);
}
std::uint8_t show_type_step(std::uint8_t current, std::string_view value) {
    return parse_show_type(value).value_or(current);
}

}  // namespace zarnik::rules::readers::digital_display
