#pragma once
// The four extension switches: whether Ozzar, Pellux, Thrane and Moltar play
// in a match.
//
// Extension keys are always read. Which extension plays is decided afresh at
// every projection into a rule set from three inputs: the launch setting, the
// rules' own [General] key named after the extension, and the keys that only
// that extension's reads found (saved with the processed layers, plus those
// the projection itself found). The decision and its least deciding
// (section, key) pair go to the rules log.

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "rules/ini/read_recorder.h"
#include "util/save/saved.h"

namespace zarnik::rules::ini {
class IniFile;
}

namespace zarnik::rules::extensions {

inline constexpr std::string_view kSwitchLogTarget = "zarnik_rules::rules::extension_switches";

// The launch setting of one extension.
enum class ExtensionSetting : std::uint32_t { Auto, On, Off };
ZARNIK_SAVED_ENUM(ExtensionSetting, Auto, On, Off)

// A (section, key) pair; ordered by section, then key, both by bytes.
using KeyPair = std::pair<std::string, std::string>;
using KeyPairs = std::set<KeyPair>;

// The tri-state [General] key of an extension: yes, no, or unset (absent or
// unreadable).
using RulesWay = std::optional<bool>;

// Whether a pair was found under `origin` and under no other origin.
bool only_under(const ini::KeyReads& reads, ini::ReadOrigin origin, std::string_view section, std::string_view key);
// The pairs of `origin`'s map that pass its single-origin filter.
KeyPairs single_origin_pairs(const ini::KeyReads& reads, ini::ReadOrigin origin);
// The least single-origin pair the projection found under `origin`.
std::optional<KeyPair> least_single_origin_pair(const ini::KeyReads& reads, ini::ReadOrigin origin);

struct OzzarInputs {
    KeyPairs keys;
    bool ships_ozzar = false;  // "ozzar.mix" installed, or the launch setting is On
    bool keys_off = false;     // the launch setting is Off and the game does not ship Ozzar
    ZARNIK_SAVED(OzzarInputs, keys, ships_ozzar, keys_off)

    static OzzarInputs from_passes(const ini::KeyReads& passes, bool ships_ozzar, bool setting_off);
    // The least of the saved keys the projection did not read outside Ozzar
    // and of the Ozzar-only keys the projection found.
    std::optional<KeyPair> deciding_key(const ini::KeyReads& projection) const;
    bool decide(RulesWay way, const ini::KeyReads& projection) const;
    // Whether the launch held Ozzar off although the rules ask for it.
    bool held_off(RulesWay way, const ini::KeyReads& projection) const;
    friend bool operator==(const OzzarInputs&, const OzzarInputs&) = default;
};

// The shape shared by the Pellux, Thrane and Moltar inputs.
struct SwitchInputs {
    KeyPairs keys;
    ExtensionSetting setting = ExtensionSetting::Auto;
    friend bool operator==(const SwitchInputs&, const SwitchInputs&) = default;
};

struct ThraneInputs : SwitchInputs {
    ZARNIK_SAVED(ThraneInputs, keys, setting)
    static ThraneInputs from_passes(const ini::KeyReads& passes, ExtensionSetting setting);
    std::optional<KeyPair> deciding_key(const ini::KeyReads& projection) const;
    bool decide(RulesWay way, const ini::KeyReads& projection) const;
};

struct MoltarInputs : SwitchInputs {
    ZARNIK_SAVED(MoltarInputs, keys, setting)
    static MoltarInputs from_passes(const ini::KeyReads& passes, ExtensionSetting setting);
    // The deciding key (`MoltarInputs::key`).
    std::optional<KeyPair> key(const ini::KeyReads& projection) const;
    bool decide(RulesWay way, const ini::KeyReads& projection) const;
    // Makes the Moltar super weapon actions count as Moltar keys (nothing
    // when the registry reads rules the Ozzar way).
    void record_superweapon_actions(const ini::IniFile& merged_rules, bool reads_ozzar_way);
    // Whether the Moltar fixes apply to a scenario's rule layers.
    static bool fixes_from_layers(ExtensionSetting setting, std::span<const ini::IniFile* const> layers);
    // The fixes flag of a projection: On true, Off false, Auto the rules' way.
    static bool fixes(ExtensionSetting setting, RulesWay way) {
        return setting == ExtensionSetting::On || (setting == ExtensionSetting::Auto && way == true);
    }
};

struct PelluxInputs : SwitchInputs {
    ZARNIK_SAVED(PelluxInputs, keys, setting)
    // The version marker kept among the keys: inputs written with switches.
    static KeyPair marker();
    static PelluxInputs from_passes(const ini::KeyReads& passes, ExtensionSetting setting);
    bool saved_with_switches() const;
    std::optional<KeyPair> deciding_key(const ini::KeyReads& projection) const;
    bool decide(RulesWay way, const ini::KeyReads& projection) const;
};

// The [General] tri-state `key` of the last layer (in layer order) that holds
// a readable value; none when no layer does.
RulesWay last_general_way(std::span<const ini::IniFile* const> layers, std::string_view key);

// Whether the Moltar side extensions (extra sides, wall overlays, playable
// countries, gates) apply to a rules load.
struct MoltarSideFeatures {
    // Whether this INI's [General] uses a side feature; the first such key is noted as a Moltar find.
    static bool read(const ini::IniFile& ini, ini::ReadRecorder* recorder);
    static bool applies(ExtensionSetting setting, std::span<const ini::IniFile* const> layers,
                        ini::ReadRecorder* recorder);
};

// Whether a super weapon action is one that only Moltar plays.
bool is_moltar_superweapon_action(std::string_view action);

// The plays flags a projection decides, in the order it decides them.
struct ExtensionPlays {
    bool ozzar = false, pellux = false, thrane = false, moltar = false;
    bool ozzar_held_off = false;
    std::uint8_t moltar_fixes = 0;  // 1: the Moltar fixes apply
    friend bool operator==(const ExtensionPlays&, const ExtensionPlays&) = default;
};

struct SwitchInputSet {
    OzzarInputs ozzar;
    ThraneInputs thrane;
    MoltarInputs moltar;
    PelluxInputs pellux;
};

struct RulesWays {
    RulesWay ozzar, pellux, thrane, moltar;
};

// Decides all four switches for one projection, as the projection does:
// inputs saved before the switches existed ignore the rules' way of Ozzar,
// Pellux and Thrane.
ExtensionPlays decide_all(const SwitchInputSet& inputs, const RulesWays& ways, const ini::KeyReads& projection);

}  // namespace zarnik::rules::extensions
