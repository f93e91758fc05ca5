#pragma once
// Amberite, the harvestable resource: one record per kind listed in
// [Amberites], with its value, growth and spread and the run of overlay slots
// that draw it. Ids are positions in the list; a kind without a usable image
// keeps its place so later ids do not move.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rules/model/art_records.h"

namespace zarnik::rules::model {

using AmberiteTypeId = std::uint8_t;
inline constexpr std::size_t kMaxAmberiteTypes = 256;

// The Ozzar settings of an Amberite kind.
struct AmberiteExtRules {
    std::optional<std::int32_t> damage;
    std::optional<std::optional<std::string>> warhead;
    std::optional<std::int32_t> heal_step, heal_istep, heal_ustep;
    std::optional<double> heal_delay;
    std::optional<std::optional<std::string>> explosion_warhead;
    std::optional<std::int32_t> explosion_damage;
    std::int32_t debris_chance = 33;
    friend bool operator==(const AmberiteExtRules&, const AmberiteExtRules&) = default;
};

struct AmberiteType {
    AmberiteExtRules ozzar_ext;
    std::string name;
    std::vector<std::string> debris;
    std::optional<std::string> display_name;  // "Name"
    double growth_percentage = 0.1;           // "GrowthPercentage"
    double spread_percentage = 0.1;           // "SpreadPercentage"
    AmberiteImageState image;
    std::int32_t color_scheme = 0;
    std::int32_t value = 0;   // "Value"
    std::int32_t power = 0;   // "Power"
    std::int32_t growth = 0;  // "Growth"
    std::int32_t spread = 0;  // "Spread"
    bool unusable = true;
    AmberiteTypeId id = 0;
};

// One processed kind as the pass processor leaves it.
struct ProcessedAmberite {
    std::string name;
    AmberiteImageState image;
    std::int32_t color_scheme = 0;
    std::vector<std::string> debris;
    AmberiteExtRules ozzar_ext;
};

class AmberiteTypeRegistry {
public:
    AmberiteTypeRegistry() = default;
    explicit AmberiteTypeRegistry(std::vector<AmberiteType> types) : types_(std::move(types)) {}

    // The usable type of an id; none beyond the list or for an unusable kind.
    const AmberiteType* live(AmberiteTypeId id) const {
        return id < types_.size() && !types_[id].unusable ? &types_[id] : nullptr;
    }
    const std::vector<AmberiteType>& types() const { return types_; }

private:
    std::vector<AmberiteType> types_;
};

}  // namespace zarnik::rules::model
