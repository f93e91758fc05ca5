#include "rules/art/shp_candidates.h"

#include "rules/art/shp_names.h"
#include "util/text/ascii.h"
#include "util/text/unicode_case.h"

namespace zarnik::rules::art::art_data {

std::vector<std::string> object_shp_candidates(const ArtRegistry* registry, std::string_view image,
                                               std::string_view ext, std::string_view theater) {
    const std::string u = util::text::unicode_upper(image);
    std::vector<std::string> list;
    list.reserve(6);
    bool new_theater = has_hardcoded_new_theater_prefix(u);
    if (!new_theater && registry) {
        const ArtEntry* e = registry->get(u);
        new_theater = e && e->new_theater;
    }
    if (new_theater) {
        const std::string t = apply_theater_letter(u, theater);
        push_shp_pair(list, t, ext);
        const std::string g = apply_generic_letter(u);
        if (g != t && g != u) push_shp_pair(list, g, ext);
    }
    push_shp_pair(list, u, ext);
    return list;
}

std::vector<std::string> building_body_shp_candidates(const ArtRegistry* registry, std::string_view lookup_name,
                                                      std::string_view effective_image, std::string_view ext,
                                                      std::string_view theater) {
    if (registry) {
        if (const ArtEntry* e = registry->get(lookup_name); e && e->theater) {
            return object_shp_candidates(registry, effective_image, ext, theater);
        }
    }
    auto [t, g] = building_shp_names(effective_image, theater);
    std::vector<std::string> list{std::move(t)};
    if (g != list.front()) list.push_back(std::move(g));
    return list;
}

std::vector<std::string> effect_shp_candidates(bool skip_image_loads, const ArtRegistry* registry,
                                               std::string_view anim, std::string_view image, std::string_view ext,
                                               std::string_view theater) {
    if (!skip_image_loads && registry) {
        if (const auto* loads = registry->anim_image_loads(anim)) {
            std::vector<std::string> out;
            for (const auto& load : *loads) {
                auto names = load.shp_names(ext, theater);
                out.insert(out.end(), std::make_move_iterator(names.begin()), std::make_move_iterator(names.end()));
            }
            return out;
        }
        if (const auto* config = registry->anim_runtime_config(anim); config && !config->art_read) return {};
    }
    const std::string n = util::text::unicode_upper(anim);
    const std::string i = util::text::unicode_upper(image);
    const std::string e = util::text::ascii::upper(ext);
    const auto flags = registry ? registry->theater_flags(n).value_or(std::pair{false, false}) : std::pair{false, false};
    std::vector<std::string> list;
    list.reserve(6);
    if (flags.first) {
        push_candidate(list, i + "." + e);
        push_candidate(list, i + ".SHP");
        return list;
    }
    auto [t, g] = theater_shp_names(i, theater);
    const std::string& j = flags.second ? t : i;
    push_candidate(list, j + ".SHP");
    push_candidate(list, g + ".SHP");
    if (flags.second) push_candidate(list, j + "." + e);
    push_candidate(list, i + ".SHP");
    push_candidate(list, i + "." + e);
    return list;
}

std::vector<std::string> shp_load_names(std::string_view name, const ArtEntry& entry, std::string_view ext,
                                        std::string_view theater) {
    const ObjectImageLoad load{entry.image ? *entry.image : std::string(name), entry.theater, entry.new_theater, true};
    return load.shp_names(ext, theater);
}

}  // namespace zarnik::rules::art::art_data
