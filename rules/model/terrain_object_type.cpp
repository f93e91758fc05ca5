#include "rules/model/terrain_object_type.h"

namespace zarnik::rules::model {

TerrainTypeReadState initial_terrain_read_state() {
    TerrainTypeReadState s;
    s.strength = -1;
    s.foundation = 0;
    s.occupy_list_bound = false;
    s.is_logic = true;
    return s;
}

std::expected<std::vector<CellOffset>, RulesError> TerrainObjectType::occupied_cell_offsets() const {
    if (!occupies_cells) return std::vector<CellOffset>{};
    const std::uint8_t row = stock_row_by_name(foundation);
    if (row <= 6) return foundation_cell_offsets(kStockShapes[row].name);
    if (row == 7) return foundation_cell_offsets("4x2");
    return std::unexpected(RulesError::invalid_value(name, "Foundation", foundation,
                                                     "an initialized Terrain list (native selector0..7)"));
}

}  // namespace zarnik::rules::model
