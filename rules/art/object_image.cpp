#include "rules/art/object_image.h"

#include "rules/art/art_sections.h"
#include "rules/art/shp_names.h"
#include "rules/ini/classic_readers.h"
#include "util/platform/iv2_launch.h"
#include "util/text/ascii.h"
#include "util/text/utf8.h"

namespace zarnik::rules::art {

namespace {

std::size_t char_count(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < text.size(); ++n) util::text::utf8::decode_at(text, pos);
    return n;
}

bool valid_name(std::string_view name) {
    return name.find('\0') == std::string_view::npos && char_count(name) <= kImageNameChars;
}

bool valid_loads(const std::vector<ObjectImageLoad>& loads) {
    if (loads.size() > 2) return false;
    for (const auto& l : loads) {
        if (!valid_name(l.image)) return false;
    }
    return true;
}

}  // namespace

std::string cut_chars(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) util::text::utf8::decode_at(text, pos);
    return std::string(text.substr(0, pos));
}

std::vector<std::string> ObjectImageLoad::shp_names(std::string_view theater_extension,
                                                    std::string_view theater_name) const {
    const std::string upper = util::text::ascii::upper(image);
    const std::string ext = theater ? util::text::ascii::upper(theater_extension) : std::string("SHP");
    const std::string full = upper + "." + ext;
    auto [lettered, generic] = art_data::theater_shp_names(full, theater_name);
    std::vector<std::string> out;
    out.push_back(!theater && new_theater ? std::move(lettered) : full);
    if (generic_retry) out.push_back(std::move(generic));
    return out;
}

ObjectImageState ObjectImageState::for_type(std::string_view id) {
    ObjectImageState s;
    s.image = cut_chars(id, kImageNameChars);
    return s;
}

void ObjectImageState::read_input(const ini::IniSection& type_section) {
    image = ini::read_string(type_section, "Image", image, kImageNameChars + 1);
    image_swap.reset();
    alternate_arctic_art = ini::read_bool(type_section, "AlternateArcticArt", alternate_arctic_art);
}

const ini::IniSection* ObjectImageState::read_ini(const ini::IniSection& type_section, const ini::IniFile& art,
                                                  ImageOwnerKind owner, ImageTheater theater_kind) {
    read_input(type_section);
    const ini::IniSection* section = sim_art_section(art, image);
    if (section) {
        theater = ini::read_bool(*section, "Theater", theater);
        new_theater = ini::read_bool(*section, "NewTheater", new_theater);
        voxel = ini::read_bool(*section, "Voxel", voxel);
    }
    if (!voxel && (owner != ImageOwnerKind::Animation || (image.empty() && util::platform::iv2_launch::enabled()))) {
        load_unowned_shp(owner, theater_kind, &art);
    }
    return section;
}

void ObjectImageState::load_plain_shp() { shp_loads = {ObjectImageLoad{effective_image(), false, false, false}}; }

void ObjectImageState::load_unowned_shp(ImageOwnerKind owner, ImageTheater theater_kind, const ini::IniFile* art) {
    if (alternate_theater_art) {
        const auto letter = theater_kind.letter();
        if (letter && art && !arctic_applied) {
            const std::string candidate = image + *letter;
            if (sim_art_section(*art, candidate)) {
                image = cut_chars(candidate, kImageNameChars);
                arctic_applied = true;
            }
        }
    } else if (theater_kind.kind == ImageTheater::Snow && alternate_arctic_art) {
        if (!arctic_applied) {
            image = cut_chars(image + "A", kImageNameChars);
            arctic_applied = true;
        }
    } else {
        arctic_applied = false;
    }
    shp_loads.clear();
    if (owner != ImageOwnerKind::Terrain) shp_loads.push_back({effective_image(), theater, new_theater, true});
}

void ObjectImageState::load_anim_shp(std::string_view type_name, ImageTheater theater_kind, bool new_theater_flag) {
    if (theater) {
        load_unowned_shp(ImageOwnerKind::Animation, theater_kind, nullptr);
    } else {
        const std::string& eff = effective_image();
        shp_loads = {ObjectImageLoad{eff.empty() ? std::string(type_name) : eff, false, new_theater_flag, true}};
    }
    if (new_theater_flag) {
        anim_theater_bounds_loads = shp_loads;
    } else {
        anim_bounds_loads = shp_loads;
        anim_theater_bounds_loads.reset();
    }
}

void ObjectImageState::load_saved_anim_theater_shp(std::string_view name) {
    shp_loads = {ObjectImageLoad{std::string(name), true, false, false}};
}

void ObjectImageState::init_anim_theater(std::string_view type_name, ImageTheater theater_kind) {
    if (theater) {
        load_saved_anim_theater_shp(type_name);
        shp_loads.push_back({std::string(type_name), false, false, false});
    } else if (new_theater) {
        load_anim_shp(type_name, theater_kind, true);
    }
}

bool ObjectImageState::init_overlay_theater() {
    if (!theater && !new_theater) return false;
    shp_loads = {ObjectImageLoad{effective_image(), theater, new_theater, true}};
    return true;
}

void ObjectImageState::append_saved_overlay_shp() {
    shp_loads.push_back({effective_image(), theater, !theater, false});
}

void ObjectImageState::load_iv2_anim_constructor(std::string_view name) {
    const ObjectImageLoad load{std::string(name), false, false, true};
    if (shp_loads.empty()) shp_loads.push_back(load);
    anim_bounds_loads = std::vector<ObjectImageLoad>{load};
}

void ObjectImageState::apply_pellux_art_image_swap(const ini::IniFile& art) {
    const ini::IniSection* section = sim_art_section(art, image);
    if (!section) return;
    const auto value = ini::read_name(*section, "Image", 64);
    if (!value || value->empty()) return;
    image_swap = cut_chars(*value, kImageNameChars);
}

std::expected<void, std::string> ObjectImageState::validate_saved_state() const {
    const bool ok = valid_name(image) && valid_loads(shp_loads) &&
                    (!anim_bounds_loads || valid_loads(*anim_bounds_loads)) &&
                    (!anim_theater_bounds_loads || valid_loads(*anim_theater_bounds_loads)) &&
                    (!voxel_load || valid_name(*voxel_load)) && (!image_swap || valid_name(*image_swap));
    if (!ok) return std::unexpected(std::string("invalid retained ObjectType image name"));
    return {};
}

}  // namespace zarnik::rules::art
