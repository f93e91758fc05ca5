#include "rules/extensions/ozzar_bounty.h"

#include "rules/ini/ini_parser.h"
#include "rules/ini/ozzar_readers.h"

namespace zarnik::rules::extensions {

void BountyTypeRules::read_pass(ini::SectionReader in) {
    ini::GateScope gate(in.recorder(), ini::ReadGate::Ozzar);
    if (const auto all = ini::read_ozzar_nullable_int(in, "Bounty.Value", std::nullopt)) values.fill(*all);
    values[0] = ini::read_ozzar_int(in, "Bounty.RookieValue", values[0]);
    values[1] = ini::read_ozzar_int(in, "Bounty.VeteranValue", values[1]);
    values[2] = ini::read_ozzar_int(in, "Bounty.EliteValue", values[2]);
    enabled = ini::read_ozzar_bool(in, "Bounty", enabled);
    display = ini::read_ozzar_nullable_bool(in, "Bounty.Display", display);
}

void BountyGlobalRules::read_before_type_data(const ini::IniFile& layer, ini::ReadRecorder* recorder) {
    ini::GateScope gate(recorder, ini::ReadGate::Ozzar);
    const ini::IniSection* av = layer.section("AudioVisual");
    if (!av) return;
    display_delay = ini::read_ozzar_double_bits({*av, {ini::IniDialect::Ozzar, recorder}}, "DisplayCreditsDelay",
                                                display_delay);
}

void BountyGlobalRules::read_after_type_data(const ini::IniFile& layer,
                                             const std::optional<std::vector<std::string>>& resolved_enablers,
                                             ini::ReadRecorder* recorder) {
    ini::GateScope gate(recorder, ini::ReadGate::Ozzar);
    if (resolved_enablers) enablers = *resolved_enablers;
    const ini::IniSection* av = layer.section("AudioVisual");
    if (!av) return;
    display = ini::read_ozzar_bool({*av, {ini::IniDialect::Ozzar, recorder}}, "BountyDisplay", display);
}

}  // namespace zarnik::rules::extensions
