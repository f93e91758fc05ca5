// Extension rules from the game folder, mods and peers: any bytes declare
// armors, fill warhead versus tables and feed the switches without a crash;
// the catalog a layer builds passes its own restore check, every table
// holds one entry per armor, and the recorder's gates stay balanced.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "rules/extensions/ozzar_armor.h"
#include "rules/extensions/switches.h"
#include "rules/ini/ini_parser.h"
#include "rules/ini/read_recorder.h"
#include "util/save/save_codec.h"

using namespace zarnik::rules;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const ini::IniFile file = ini::IniFile::from_bytes(std::span(data + 1, size - 1), ini::IniDialect::Ozzar);
    ini::ReadRecorder recorder;

    extensions::ArmorCatalog catalog = extensions::ArmorCatalog::classic();
    catalog.read_pass(file, &recorder);
    if (!catalog.valid_saved_state()) std::abort();
    for (const auto& section : file.sections()) {
        extensions::OzzarWarheadVerses table;
        table.read_pass(&section, catalog, &recorder);
        if (!table.valid_saved_state(catalog)) std::abort();
        (void)catalog.read_binding({section, {ini::IniDialect::Ozzar, &recorder}}, 0);
        for (const auto& [key, value] : section.raw_entries()) (void)extensions::Versus::parse(value);
    }
    extensions::MoltarInputs moltar;
    moltar.record_superweapon_actions(file, (data[0] & 1) != 0);
    for (auto gate : {ini::ReadGate::Ozzar, ini::ReadGate::NotOzzar, ini::ReadGate::Thrane, ini::ReadGate::Pellux,
                      ini::ReadGate::Moltar}) {
        if (recorder.depth(gate) != 0) std::abort();
    }

    // Saved catalogs from a save file: any bytes read back or are refused.
    namespace codec = zarnik::util::save::save_codec;
    if (auto restored = codec::deserialize<extensions::ArmorCatalog>(std::span(data + 1, size - 1))) {
        (void)restored->valid_saved_state();
    }
    (void)codec::deserialize<extensions::PelluxInputs>(std::span(data + 1, size - 1));
    return 0;
}
