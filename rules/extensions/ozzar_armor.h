#pragma once
// Ozzar armors: the eleven classic armors plus those the rules declare in
// [ArmorTypes], each new one inheriting from an earlier armor or a versus
// value; and each warhead's table of one versus entry per armor.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/ini/section_reader.h"
#include "util/save/saved.h"

namespace zarnik::rules::ini {
class IniFile;
}

namespace zarnik::rules::extensions {

inline constexpr std::string_view kOzzarArmorLogTarget = "zarnik_rules::rules::ozzar_armor";

// One warhead against one armor.
struct Versus {
    std::uint64_t multiplier = 0x3ff0000000000000ULL;  // f64 bits; 1.0 is 100 percent
    bool force_fire = true;
    bool retaliate = true;
    bool passive_acquire = true;
    ZARNIK_SAVED(Versus, multiplier, force_fire, retaliate, passive_acquire)

    double multiplier_value() const;
    // A versus text: the multiplier and, from small values or the "0%",
    // "1%", "2%" forms, which of the three target flags drop.
    static Versus parse(std::string_view text);
    friend bool operator==(const Versus&, const Versus&) = default;
};

struct ArmorDefinition {
    std::string name;  // at most 31 characters; compared ignoring ASCII case
    std::optional<std::uint32_t> default_index;  // the armor whose entry a warhead copies
    Versus default_verses;
    ZARNIK_SAVED(ArmorDefinition, name, default_index, default_verses)
    friend bool operator==(const ArmorDefinition&, const ArmorDefinition&) = default;
};

inline constexpr std::size_t kClassicArmorCount = 11;

class ArmorCatalog {
public:
    std::vector<ArmorDefinition> armors;
    ZARNIK_SAVED(ArmorCatalog, armors)

    // The eleven classic armors, none to special_2.
    static ArmorCatalog classic();

    std::optional<std::uint32_t> index_of(std::string_view name) const;
    // Declares and updates armors from one layer's [ArmorTypes].
    void read_pass(const ini::IniFile& layer, ini::ReadRecorder* recorder);
    // The armor index a type's Armor key binds; the current index without
    // the key; 0 (with a warning) for an unknown armor.
    std::uint32_t read_binding(ini::SectionReader type_section, std::uint32_t current) const;
    // A restored catalog: the classic armors first, short names, earlier indexes only.
    bool valid_saved_state() const;
    friend bool operator==(const ArmorCatalog&, const ArmorCatalog&) = default;
};

struct OzzarWarheadVerses {
    std::vector<Versus> entries = std::vector<Versus>(kClassicArmorCount);
    ZARNIK_SAVED(OzzarWarheadVerses, entries)

    // Reads the warhead's Verses and per-armor keys of one layer (section may
    // be absent) and grows the table to one entry per catalog armor.
    void read_pass(const ini::IniSection* section, const ArmorCatalog& catalog, ini::ReadRecorder* recorder);
    // A restored table against its catalog: one entry per armor.
    bool valid_saved_state(const ArmorCatalog& catalog) const { return entries.size() == catalog.armors.size(); }
    friend bool operator==(const OzzarWarheadVerses&, const OzzarWarheadVerses&) = default;
};

}  // namespace zarnik::rules::extensions
