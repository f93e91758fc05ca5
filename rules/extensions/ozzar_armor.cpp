#include "rules/extensions/ozzar_armor.h"

#include <array>
#include <bit>

#include "rules/extensions/log_text.h"
#include "rules/ini/classic_readers.h"
#include "rules/ini/ini_parser.h"
#include "rules/ini/ini_value.h"
#include "rules/model/warhead_type.h"
#include "rules/rules_log.h"
#include "util/classic/x87_masked.h"
#include "util/fatal.h"
#include "util/text/ascii.h"
#include "util/text/utf8.h"

namespace zarnik::rules::extensions {

namespace {

constexpr std::array<std::string_view, kClassicArmorCount> kClassicArmors = {
    "none", "flak", "plate", "light", "medium", "heavy", "wood", "steel", "concrete", "special_1", "special_2"};

// multiplier - subtrahend > 0.001 in the classic 53-bit chop arithmetic; NaN is not greater.
bool exceeds(double multiplier, double subtrahend) {
    using util::classic::MaskedX87Chop53;
    using util::classic::X87Ordering;
    const auto load = [](double v) { return MaskedX87Chop53::load_f64(std::bit_cast<std::uint64_t>(v)); };
    const auto difference = MaskedX87Chop53::sub(load(multiplier), load(subtrahend));
    return MaskedX87Chop53::compare(difference, load(0.001)) == X87Ordering::Greater;
}

std::uint32_t narrow_index(std::size_t index) {
    ZARNIK_ASSERT(index <= UINT32_MAX, "armor registry exceeds the native index domain");
    return static_cast<std::uint32_t>(index);
}

}  // namespace

double Versus::multiplier_value() const { return std::bit_cast<double>(multiplier); }

Versus Versus::parse(std::string_view text) {
    const double m = model::warhead_type::verses_value(text);
    Versus v;
    v.multiplier = std::bit_cast<std::uint64_t>(m);
    if (text.find('%') != std::string_view::npos) {
        if (text.size() == 2 && text[0] >= '0' && text[0] <= '2') {
            v.passive_acquire = false;
            v.retaliate = text[0] != '0' && text[0] != '1';
            v.force_fire = text[0] != '0';
        }
        return v;
    }
    if (exceeds(m, 0.02)) return v;
    v.passive_acquire = false;
    if (exceeds(m, 0.01)) return v;
    v.retaliate = false;
    v.force_fire = exceeds(m, 0.0);
    return v;
}

ArmorCatalog ArmorCatalog::classic() {
    ArmorCatalog catalog;
    for (std::string_view name : kClassicArmors) catalog.armors.push_back(ArmorDefinition{std::string(name), {}, {}});
    return catalog;
}

std::optional<std::uint32_t> ArmorCatalog::index_of(std::string_view name) const {
    for (std::size_t i = 0; i < armors.size(); ++i) {
        if (util::text::ascii::iequals(armors[i].name, name)) return narrow_index(i);
    }
    return std::nullopt;
}

void ArmorCatalog::read_pass(const ini::IniFile& layer, ini::ReadRecorder* recorder) {
    ini::GateScope gate(recorder, ini::ReadGate::Ozzar);
    const ini::IniSection& section = layer.section_or_empty("ArmorTypes");
    for (const std::string& key : section.key_order()) {
        if (index_of(key)) continue;
        const std::string_view name = ini::ini_value::truncate_native_bytes(key, 31);
        armors.push_back(ArmorDefinition{std::string(name), {}, {}});
        narrow_index(armors.size() - 1);
    }
    const ini::SectionReader in{section, {ini::IniDialect::Ozzar, recorder}};
    for (ArmorDefinition& armor : armors) {
        const auto value = ini::read_name(in, armor.name, 64);
        if (!value) continue;
        armor.default_index = index_of(*value);
        armor.default_verses = Versus::parse(*value);
    }
}

std::uint32_t ArmorCatalog::read_binding(ini::SectionReader type_section, std::uint32_t current) const {
    ini::GateScope ozzar(type_section.recorder(), ini::ReadGate::Ozzar);
    const auto value = ini::not_ozzar_read(type_section.recorder(), [&] { return ini::read_name(type_section, "Armor", 32); });
    if (!value) return current;
    if (auto index = index_of(*value)) return *index;
    rules_log::warn(kOzzarArmorLogTarget, "Unknown Ozzar armor " + util::text::utf8::debug_quoted(*value) + " in [" +
                                              log_name(type_section.section().name()) + "]");
    return 0;
}

bool ArmorCatalog::valid_saved_state() const {
    if (armors.size() < kClassicArmorCount) return false;
    for (std::size_t i = 0; i < kClassicArmorCount; ++i) {
        if (armors[i].name != kClassicArmors[i]) return false;
    }
    for (const ArmorDefinition& armor : armors) {
        if (ini::ini_value::char_count(armor.name) >= 32) return false;
        if (armor.default_index && *armor.default_index >= armors.size()) return false;
    }
    return true;
}

void OzzarWarheadVerses::read_pass(const ini::IniSection* section, const ArmorCatalog& catalog,
                                   ini::ReadRecorder* recorder) {
    ini::GateScope gate(recorder, ini::ReadGate::Ozzar);
    std::optional<ini::SectionReader> in;
    if (section) in.emplace(*section, ini::ReadContext{ini::IniDialect::Ozzar, recorder});
    if (in) {
        if (const auto list = ini::read_name(*in, "Verses", 2048)) {
            std::size_t k = 0;
            for (std::string_view piece : ini::ini_value::strtok(*list, ",").collect()) {
                if (k >= kClassicArmorCount) break;
                if (k < entries.size()) entries[k] = Versus::parse(piece);
                ++k;
            }
        }
    }
    for (std::size_t i = 0; i < catalog.armors.size(); ++i) {
        const ArmorDefinition& armor = catalog.armors[i];
        if (entries.size() == i) {
            const bool copies = armor.default_index && *armor.default_index < i;
            entries.push_back(copies ? entries[*armor.default_index] : armor.default_verses);
        }
        if (!in || i >= entries.size()) continue;
        const std::string key = "Versus." + armor.name;
        Versus& entry = entries[i];
        if (const auto value = ini::read_name(*in, key, 32)) entry = Versus::parse(*value);
        entry.force_fire = ini::read_bool(*in, key + ".ForceFire", entry.force_fire);
        entry.retaliate = ini::read_bool(*in, key + ".Retaliate", entry.retaliate);
        entry.passive_acquire = ini::read_bool(*in, key + ".PassiveAcquire", entry.passive_acquire);
    }
}

}  // namespace zarnik::rules::extensions
