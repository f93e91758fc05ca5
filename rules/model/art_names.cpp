#include "rules/model/art_names.h"

namespace zarnik::rules::model {

bool is_plain_asset_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

void visit_alpha_image_names(const RuleSet& rs, std::set<std::string, std::less<>>& names) {
    for (const auto& t : rs.object_types)
        if (!t.alpha_image.empty()) names.insert(t.alpha_image);
    // Projectiles, particles, smudges, terrain objects, voxel animations,
    // overlays and animations add theirs once their records carry them.
}

}  // namespace zarnik::rules::model
