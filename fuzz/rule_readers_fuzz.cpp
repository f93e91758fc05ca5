// Rules text from the game folder, mods and peers read into the rule-set
// records: any bytes give records without a crash, every custom foundation
// is either usable or refused, and the readers keep their gates balanced.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "rules/model/object_type_queries.h"
#include "rules/readers/color_schemes_reader.h"
#include "rules/readers/combat_damage_reader.h"
#include "rules/readers/foundation_reader.h"
#include "rules/readers/general_rules_reader.h"
#include "rules/readers/general_sections_reader.h"
#include "rules/readers/object_type_reader.h"
#include "rules/readers/terrain_rules_reader.h"
#include "rules/readers/voxel_anim_reader.h"

using namespace zarnik::rules;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto dialect = (data[0] & 1) ? ini::IniDialect::Ozzar : ini::IniDialect::Classic;
    const auto category = static_cast<model::ObjectCategory>((data[0] >> 1) & 3);
    const ini::IniFile file = ini::IniFile::from_bytes(std::span(data + 1, size - 1), dialect);
    ini::ReadRecorder recorder;
    const ini::ReadContext context{dialect, &recorder};

    (void)readers::general_rules_from_ini(file, context);
    (void)readers::terrain_rules_from_ini(file, context);
    (void)readers::radiation_rules_from_ini(file, context);
    for (const auto& section : file.sections()) {
        const ini::SectionReader in{section, context};
        const model::ObjectType t = readers::object_type_from_ini_section(section.name(), in, category);
        (void)model::can_attack_move(t);
        (void)model::fly_roll_angle_f32(t);
        model::Foundation f;
        readers::read_stock_pass(f, section.name(), section.name(), file, context);
        readers::read_custom_pass(f, in);
        if (f.stock_row() == nullptr && f.custom_shape() != nullptr && !f.valid()) std::abort();
        if (f.valid()) (void)f.cell_bounds();
        (void)readers::voxel_anim_type_from_ini_section(section.name(), in);
        (void)readers::combat_damage_from_ini_section(in);
        (void)readers::parse_color_schemes(in);
    }
    for (auto gate : {ini::ReadGate::Ozzar, ini::ReadGate::NotOzzar, ini::ReadGate::Pellux, ini::ReadGate::Moltar,
                      ini::ReadGate::Thrane})
        if (recorder.depth(gate) != 0) std::abort();
    return 0;
}
