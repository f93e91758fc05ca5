#pragma once
// The overlay type registry: what an 8-bit overlay index on the map means.
// Built once per rule set; answers name lookups, each overlay's flags and
// image, the Amberite overlay ranges, and feeds the configuration hash.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/model/amberite_type.h"
#include "rules/model/art_records.h"
#include "rules/model/terrain_rules.h"
#include "util/save/state_hasher.h"

namespace zarnik::rules::model {

// The image of an overlay as the processed rules keep it: its name and the
// SHP files it loads.
struct OverlayImage {
    std::string image;
    std::vector<std::string> shp_loads;
    friend bool operator==(const OverlayImage&, const OverlayImage&) = default;
};

// One processed overlay type, in family order.
struct ProcessedOverlay {
    std::string name;
    std::int32_t damage_levels = 1;
    bool explodes = false;
    std::optional<std::string> cell_anim;
    OverlayImage image;
    std::optional<std::string> crush_sound;
};

class AmberiteImageError {
public:
    enum class Kind : std::uint8_t { MissingType, UnboundImage, MissingOverlay, InvalidDivisor, InvalidSlope };
    static AmberiteImageError missing_type(AmberiteTypeId id) { return {Kind::MissingType, id, 0, {}}; }
    static AmberiteImageError unbound_image(AmberiteTypeId id) { return {Kind::UnboundImage, id, 0, {}}; }
    static AmberiteImageError missing_overlay(std::int64_t slot) { return {Kind::MissingOverlay, 0, slot, {}}; }
    static AmberiteImageError invalid_divisor(AmberiteTypeId id, std::string_view field, std::int32_t value) {
        return {Kind::InvalidDivisor, id, value, std::string(field)};
    }
    static AmberiteImageError invalid_slope(AmberiteTypeId id, std::uint8_t slope) {
        return {Kind::InvalidSlope, id, slope, {}};
    }
    Kind kind() const { return kind_; }
    std::string display() const;
    friend bool operator==(const AmberiteImageError&, const AmberiteImageError&) = default;

private:
    AmberiteImageError(Kind k, AmberiteTypeId id, std::int64_t value, std::string field)
        : kind_(k), id_(id), value_(value), field_(std::move(field)) {}
    Kind kind_;
    AmberiteTypeId id_;
    std::int64_t value_;
    std::string field_;
};

struct OverlayTypeRegistry {
    std::vector<std::string> names;
    std::vector<OverlayTypeFlags> flags;
    std::vector<SpeedCostProfile> speed_costs;  // the land type's, one per overlay
    std::vector<std::string> alpha_images;
    std::vector<OverlayImage> images;
    std::optional<LandTypeSemantics> cliff_back_land;
    std::uint8_t cliff_back_impassability = 0;

    std::optional<std::uint8_t> id_for_name(std::string_view name) const;
    const OverlayTypeFlags* flags_by_name(std::string_view name) const;
    std::optional<std::string_view> name(std::size_t index) const;

    std::expected<std::optional<AmberiteTypeId>, AmberiteImageError> amberite_type_for_overlay(
        std::span<const AmberiteType> types, std::size_t overlay) const;
    std::expected<std::optional<std::uint8_t>, AmberiteImageError> amberite_display_overlay_id(
        std::span<const AmberiteType> types, std::size_t overlay, std::int32_t x, std::int32_t y,
        std::uint8_t slope) const;
    std::expected<std::uint8_t, AmberiteImageError> amberite_placement_overlay_id(const AmberiteType& type,
                                                                                  std::int32_t image) const;

    void hash_configuration(util::save::StateHasher& h) const;

private:
    bool slot_named(std::int64_t slot) const;
    std::expected<std::uint32_t, AmberiteImageError> valid_base(const AmberiteType& t) const;
};

// Whether an overlay index (modulo 256) is one of the bridge overlays.
bool is_bridge_overlay(std::size_t index);

}  // namespace zarnik::rules::model
