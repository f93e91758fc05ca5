#include "rules/readers/amberite_reader.h"

#include <utility>

#include "rules/rules_log.h"

namespace zarnik::rules::readers {

namespace ir = ini_read;

namespace {
constexpr std::string_view kLogTarget = "zarnik_rules::rules::amberite_type";
}

std::expected<void, model::RulesError> read_amberite_image(model::AmberiteImageState& s, ir::Reader in,
                                                           std::uint32_t overlay_slots) {
    const std::int32_t image = ir::read_int(in, "Image", -1);
    if (image == -1) return {};
    const std::uint32_t base = image == 2 ? 27 : image == 3 ? 127 : image == 4 ? 147 : 102;
    if (base >= overlay_slots)
        return std::unexpected(model::RulesError::invalid_value(
            std::string(ir::section_name(in)), "Image", std::to_string(image),
            "existing OverlayTypes slot " + std::to_string(base) + " (catalog has " + std::to_string(overlay_slots) +
                " slots)"));
    s.base_overlay = base;
    s.density_levels = 12;
    s.primary_count = 12;
    if (image != 2) s.slope_count = 8;
    return {};
}

model::AmberiteType read_amberite_type(model::AmberiteTypeId id, std::string name, ir::Reader in) {
    model::AmberiteType t;
    if (auto n = ir::read_name(in, "Name", 49)) t.display_name = std::string(*n);
    t.value = ir::read_int(in, "Value", 0);
    t.power = ir::read_int(in, "Power", 0);
    t.growth = ir::read_int(in, "Growth", 0);
    t.growth_percentage = ir::read_double(in, "GrowthPercentage", 0.1);
    t.spread = ir::read_int(in, "Spread", 0);
    t.spread_percentage = ir::read_double(in, "SpreadPercentage", 0.1);
    t.id = id;
    t.name = std::move(name);
    return t;
}

model::AmberiteTypeRegistry amberite_registry(std::span<const model::ProcessedAmberite> kinds,
                                              const std::function<ir::Reader(std::string_view)>& section_of,
                                              bool ozzar) {
    std::vector<model::AmberiteType> out;
    for (std::size_t i = 0; i < kinds.size() && i < model::kMaxAmberiteTypes; ++i) {
        const auto& k = kinds[i];
        auto t = read_amberite_type(static_cast<model::AmberiteTypeId>(i), k.name, section_of(k.name));
        t.image = k.image;
        t.color_scheme = k.color_scheme;
        t.debris = k.debris;
        t.unusable = !t.image.base_overlay || t.image.density_levels == 0 || t.image.primary_count == 0;
        if (t.unusable)
            rules_log::warn(kLogTarget, "[Amberites] entry " + std::to_string(i) + " (" + t.name +
                                            ") has no usable Image=; it is kept in place but never matches or places "
                                            "an overlay");
        if (ozzar) t.ozzar_ext = k.ozzar_ext;
        out.push_back(std::move(t));
    }
    return model::AmberiteTypeRegistry(std::move(out));
}

}  // namespace zarnik::rules::readers
