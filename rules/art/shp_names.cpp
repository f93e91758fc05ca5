#include "rules/art/shp_names.h"

#include <algorithm>

#include "rules/art/image_theater.h"
#include "util/text/ascii.h"
#include "util/text/unicode_case.h"
#include "util/text/utf8.h"

namespace zarnik::rules::art::art_data {

namespace {

// The name with its second character (not byte) replaced.
std::string replace_second_char(std::string_view name, char letter) {
    if (name.size() <= 1) return std::string(name);
    std::size_t pos = 0;
    util::text::utf8::decode_at(name, pos);
    if (pos >= name.size()) return std::string(name);
    const std::size_t second = pos;
    util::text::utf8::decode_at(name, pos);
    std::string out(name.substr(0, second));
    out += letter;
    out += name.substr(pos);
    return out;
}

}  // namespace

std::string apply_theater_letter(std::string_view name, std::string_view theater) {
    const auto letter = ImageTheater::from_name(theater).letter();
    if (!letter) return std::string(name);
    return replace_second_char(name, *letter);
}

std::string apply_generic_letter(std::string_view name) { return replace_second_char(name, 'G'); }

std::pair<std::string, std::string> theater_shp_names(std::string_view name, std::string_view theater) {
    const bool lettered = name.size() >= 2 && (name[0] == 'C' || name[0] == 'G' || name[0] == 'N' || name[0] == 'Y') &&
                          (name[1] == 'A' || name[1] == 'T');
    return {lettered ? apply_theater_letter(name, theater) : std::string(name), apply_generic_letter(name)};
}

bool has_hardcoded_new_theater_prefix(std::string_view n) {
    if (n.size() < 2) return false;
    return (n[0] == 'G' || n[0] == 'N' || n[0] == 'C') && (n[1] == 'A' || n[1] == 'T');
}

void push_candidate(std::vector<std::string>& list, std::string name) {
    if (std::ranges::find(list, name) == list.end()) list.push_back(std::move(name));
}

void push_shp_pair(std::vector<std::string>& list, std::string_view base, std::string_view extension) {
    push_candidate(list, std::string(base) + ".SHP");
    push_candidate(list, std::string(base) + "." + util::text::ascii::upper(extension));
}

std::pair<std::string, std::string> building_shp_names(std::string_view name, std::string_view theater) {
    auto [t, g] = theater_shp_names(util::text::ascii::upper(name), theater);
    return {t + ".SHP", g + ".SHP"};
}

std::pair<std::string, std::string> voxel_asset_names(std::string_view name) {
    const std::string n = util::text::unicode_upper(name);
    return {n + ".VXL", n + ".HVA"};
}

}  // namespace zarnik::rules::art::art_data
