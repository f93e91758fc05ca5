#include "rules/model/overlay_types.h"

#include "util/text/ascii.h"

namespace zarnik::rules::model {

std::string AmberiteImageError::display() const {
    const std::string id = "AmberiteTypeId(" + std::to_string(id_) + ")";
    switch (kind_) {
    case Kind::MissingType: return "Amberite slot " + id + " does not exist";
    case Kind::UnboundImage: return "Amberite slot " + id + " has no bound Image overlay";
    case Kind::MissingOverlay: return "Amberite image refers to absent Overlay slot " + std::to_string(value_);
    case Kind::InvalidDivisor:
        return "Amberite slot " + id + " has invalid " + field_ + " divisor " + std::to_string(value_);
    case Kind::InvalidSlope: return "Amberite slot " + id + " cannot draw slope " + std::to_string(value_);
    }
    return {};
}

bool is_bridge_overlay(std::size_t index) {
    const std::size_t i = index % 256;
    return i == 24 || i == 25 || (i >= 74 && i <= 101) || (i >= 122 && i <= 125) || (i >= 205 && i <= 238);
}

std::optional<std::uint8_t> OverlayTypeRegistry::id_for_name(std::string_view n) const {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (util::text::ascii::iequals(names[i], n)) return i < 256 ? std::optional<std::uint8_t>(i) : std::nullopt;
    return std::nullopt;
}

const OverlayTypeFlags* OverlayTypeRegistry::flags_by_name(std::string_view n) const {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == n) return i < flags.size() ? &flags[i] : nullptr;
    return nullptr;
}

std::optional<std::string_view> OverlayTypeRegistry::name(std::size_t index) const {
    if (index >= names.size() || names[index].empty()) return std::nullopt;
    return names[index];
}

bool OverlayTypeRegistry::slot_named(std::int64_t slot) const {
    return slot >= 0 && slot <= 255 && static_cast<std::size_t>(slot) < names.size() &&
           !names[static_cast<std::size_t>(slot)].empty();
}

std::expected<std::uint32_t, AmberiteImageError> OverlayTypeRegistry::valid_base(const AmberiteType& t) const {
    if (!t.image.base_overlay) return std::unexpected(AmberiteImageError::unbound_image(t.id));
    const std::uint32_t base = *t.image.base_overlay;
    if (!slot_named(base)) return std::unexpected(AmberiteImageError::missing_overlay(base));
    return base;
}

std::expected<std::optional<AmberiteTypeId>, AmberiteImageError> OverlayTypeRegistry::amberite_type_for_overlay(
    std::span<const AmberiteType> types, std::size_t i) const {
    if (i >= flags.size()) return std::unexpected(AmberiteImageError::missing_overlay(static_cast<std::int64_t>(i)));
    if (!flags[i].amberite) return std::optional<AmberiteTypeId>{};
    for (const auto& t : types) {
        if (t.unusable) continue;
        auto base = valid_base(t);
        if (!base) return std::unexpected(base.error());
        const std::uint64_t b = *base, p = t.image.primary_count;
        const std::uint64_t end = b + p + static_cast<std::uint64_t>(std::max(t.image.slope_count, 0));
        if (i >= b && i < end) return std::optional<AmberiteTypeId>(t.id);
    }
    if (!types.empty() && !types.front().unusable) return std::optional<AmberiteTypeId>(types.front().id);
    return std::optional<AmberiteTypeId>{};
}

std::expected<std::optional<std::uint8_t>, AmberiteImageError> OverlayTypeRegistry::amberite_display_overlay_id(
    std::span<const AmberiteType> types, std::size_t i, std::int32_t x, std::int32_t y, std::uint8_t s) const {
    auto owner = amberite_type_for_overlay(types, i);
    if (!owner) return std::unexpected(owner.error());
    if (!*owner) return std::optional<std::uint8_t>{};
    if (**owner >= types.size()) return std::unexpected(AmberiteImageError::missing_type(**owner));
    const AmberiteType& t = types[**owner];
    const std::int32_t m = static_cast<std::int32_t>(static_cast<std::int16_t>(x)) *
                           static_cast<std::int32_t>(static_cast<std::int16_t>(y));
    const auto p = static_cast<std::int32_t>(t.image.primary_count);
    std::int64_t offset = 0;
    if (s == 0) {
        if (p <= 0) return std::unexpected(AmberiteImageError::invalid_divisor(t.id, "primary image", p));
        offset = m % p;
    } else if (s <= 4) {
        const std::int32_t v = t.image.slope_count / 4;
        if (t.image.slope_count < 4) return std::unexpected(AmberiteImageError::invalid_divisor(t.id, "slope image", v));
        offset = static_cast<std::int64_t>(s - 1) * v + p + (m % v);
    } else {
        return std::unexpected(AmberiteImageError::invalid_slope(t.id, s));
    }
    auto base = valid_base(t);
    if (!base) return std::unexpected(base.error());
    const std::int64_t slot = static_cast<std::int64_t>(*base) + offset;
    if (!slot_named(slot)) return std::unexpected(AmberiteImageError::missing_overlay(slot));
    return std::optional<std::uint8_t>(static_cast<std::uint8_t>(slot));
}

std::expected<std::uint8_t, AmberiteImageError> OverlayTypeRegistry::amberite_placement_overlay_id(
    const AmberiteType& t, std::int32_t n) const {
    auto base = valid_base(t);
    if (!base) return std::unexpected(base.error());
    const std::int64_t slot = static_cast<std::int64_t>(*base) + n;
    if (!slot_named(slot)) return std::unexpected(AmberiteImageError::missing_overlay(slot));
    return static_cast<std::uint8_t>(slot);
}

namespace {
void write_optional(util::save::StateHasher& h, const std::optional<std::string>& text) {
    h.write_word(text.has_value());
    if (text) h.write(*text);
}
}  // namespace

void OverlayTypeRegistry::hash_configuration(util::save::StateHasher& h) const {
    h.write(std::string_view("overlay-image-history-v1"));
    h.write_word(static_cast<std::uint64_t>(names.size()));
    for (const auto& n : names) h.write(n);
    h.write_word(static_cast<std::uint64_t>(images.size()));
    for (const auto& img : images) {
        h.write(img.image);
        h.write_word(static_cast<std::uint64_t>(img.shp_loads.size()));
        for (const auto& s : img.shp_loads) h.write(s);
    }
    bool explodes = false, cell_anims = false;
    for (const auto& f : flags) {
        h.write_word(f.overlay_damage_levels);
        write_optional(h, f.object_crush_sound);
        explodes = explodes || f.overlay_explodes;
        cell_anims = cell_anims || f.overlay_cell_anim.has_value();
    }
    if (explodes) {
        h.write(std::string_view("overlay-explodes-v1"));
        for (const auto& f : flags) h.write_word(f.overlay_explodes);
    }
    if (cell_anims) {
        h.write(std::string_view("overlay-cellanim-reference-v1"));
        for (const auto& f : flags) write_optional(h, f.overlay_cell_anim);
    }
}

}  // namespace zarnik::rules::model
