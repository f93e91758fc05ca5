// Rules text from the game folder, mods and peers read as warheads, weapons,
// projectiles, super weapons, Amberite, smudges, terrain objects, crates and
// overlays: any bytes give records without a crash, a warhead answers for
// every armor index, the Amberite overlay queries answer or report for every
// overlay, and the readers keep their gates balanced.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "rules/model/superweapon_targeting.h"
#include "rules/readers/amberite_reader.h"
#include "rules/readers/crate_rules_reader.h"
#include "rules/readers/overlay_reader.h"
#include "rules/readers/projectile_reader.h"
#include "rules/readers/smudge_reader.h"
#include "rules/readers/superweapon_reader.h"
#include "rules/readers/superweapon_targeting_reader.h"
#include "rules/readers/terrain_object_reader.h"
#include "rules/readers/warhead_reader.h"
#include "rules/readers/weapon_reader.h"

using namespace zarnik::rules;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto dialect = (data[0] & 1) ? ini::IniDialect::Ozzar : ini::IniDialect::Classic;
    const ini::IniFile file = ini::IniFile::from_bytes(std::span(data + 1, size - 1), dialect);
    ini::ReadRecorder recorder;
    const ini::ReadContext context{dialect, &recorder};
    auto targeting = model::initial_targeting_state();
    for (const auto& section : file.sections()) {
        const ini::SectionReader in{section, context};
        const auto w = readers::read_warhead(std::string(section.name()), in);
        for (model::ArmorId a = 0; a < 16; ++a) (void)w.interaction(a);
        (void)model::warhead_type::verses_value(section.name());
        (void)readers::read_weapon(std::string(section.name()), in);
        (void)readers::read_projectile(std::string(section.name()), in, in);
        const auto sw = readers::read_superweapon(std::string(section.name()), in, std::nullopt, data[0]);
        std::optional<std::string_view> kind;
        if (sw.kind) kind = model::superweapon_kind::ini_name(*sw.kind);
        (void)readers::read_targeting_pass(targeting, in, kind);
        model::AmberiteImageState amberite;
        (void)readers::read_amberite_image(amberite, in, data[0]);
        (void)readers::read_amberite_type(0, std::string(section.name()), in);
        auto terrain_state = model::initial_terrain_read_state();
        model::TerrainImage terrain_image{std::string(section.name()), false, {}};
        readers::read_terrain_pass(terrain_state, terrain_image, in, file, context, 100);
        const auto terrain = readers::terrain_object_from_retained(std::string(section.name()), in, terrain_state,
                                                                   terrain_image);
        (void)terrain.occupied_cell_offsets();
    }
    (void)readers::smudge_registry_from_ini(file, context);
    model::CrateRules crates;
    model::PowerupTable powerups;
    readers::apply_crate_rules_pass(crates, file, context, {});
    readers::apply_powerups_pass(powerups, file, context, {});
    std::vector<model::ProcessedOverlay> overlays;
    for (const auto& section : file.sections()) overlays.push_back({std::string(section.name()), 1, false, {}, {}, {}});
    const auto registry = readers::overlay_registry_from_processed(overlays, file, context, model::TerrainRules{});
    model::AmberiteType ore;
    ore.unusable = false;
    ore.image.base_overlay = data[0];
    ore.image.primary_count = 12;
    ore.image.slope_count = data[0] % 9;
    const model::AmberiteType types[] = {ore};
    for (std::size_t i = 0; i < registry.names.size() && i < 300; ++i) {
        (void)registry.amberite_type_for_overlay(types, i);
        (void)registry.amberite_display_overlay_id(types, i, static_cast<std::int32_t>(i), -7, data[0] % 6);
    }
    for (auto gate : {ini::ReadGate::Ozzar, ini::ReadGate::NotOzzar, ini::ReadGate::Pellux, ini::ReadGate::Moltar,
                      ini::ReadGate::Thrane})
        if (recorder.depth(gate) != 0) std::abort();
    return 0;
}
