#include "rules/art/image_theater.h"

#include <array>

#include "rules/ini/classic_readers.h"
#include "util/text/ascii.h"

namespace zarnik::rules::art {

namespace {
constexpr std::array<std::string_view, 6> kNames{"temperate", "snow", "urban", "desert", "newurban", "lunar"};
constexpr std::array<char, 6> kLetters{'T', 'A', 'U', 'D', 'N', 'L'};
}  // namespace

ImageTheater ImageTheater::from_name(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (util::text::ascii::iequals(name, kNames[i])) return {static_cast<Kind>(i + 1)};
    }
    return {};
}

ImageTheater ImageTheater::from_map(const ini::IniFile& map) { return from_name(object_image::read_map_theater(map)); }

std::optional<char> ImageTheater::letter() const {
    if (kind == None) return std::nullopt;
    return kLetters[static_cast<std::size_t>(kind) - 1];
}

namespace object_image {

std::string read_map_theater(const ini::IniFile& map) {
    const auto value = ini::read_name(map.section_or_empty("Map"), "Theater", 128);
    if (!value || value->empty()) return "TEMPERATE";
    return util::text::ascii::upper(*value);
}

}  // namespace object_image

}  // namespace zarnik::rules::art
