#include "rules/extensions/switches.h"

#include <algorithm>
#include <array>

#include "rules/extensions/log_text.h"
#include "rules/ini/classic_readers.h"
#include "rules/ini/ini_parser.h"
#include "rules/ini/ini_value.h"
#include "rules/rules_log.h"
#include "util/text/ascii.h"

namespace zarnik::rules::extensions {

using ini::KeyReads;
using ini::ReadOrigin;

namespace {

constexpr std::array<ReadOrigin, 5> kOrigins{ReadOrigin::Outside, ReadOrigin::Ozzar, ReadOrigin::Pellux,
                                             ReadOrigin::Thrane, ReadOrigin::Moltar};

std::optional<KeyPair> least_of(std::optional<KeyPair> a, std::optional<KeyPair> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

// The texts one switch logs.
struct SwitchTexts {
    std::string_view name;       // "Pellux"
    std::string_view on_message; // the setting-On (or ships) message
    std::string_view key_end;    // " is a Pellux key"
    bool way_no_names_no_key;    // Moltar: the way-no message names no key and is always logged
};

constexpr SwitchTexts kOzzar{"Ozzar", "Ozzar plays in this game: ozzar.mix is installed or the Ozzar setting is On",
                             " is an Ozzar key", false};
constexpr SwitchTexts kPellux{"Pellux", "Pellux plays in this game: the Pellux setting is On", " is a Pellux key",
                              false};
constexpr SwitchTexts kThrane{"Thrane", "Thrane plays in this game: the Thrane setting is On", " is a Thrane key",
                              false};
// "an Moltar" is the message as the game has always written it.
constexpr SwitchTexts kMoltar{"Moltar", "Moltar plays in this game: the Moltar setting is On", " is an Moltar key",
                              true};

void log_key(std::string_view prefix, const KeyPair& key, std::string_view end) {
    std::string line(prefix);
    line += log_name(key.first);
    line += "] ";
    line += log_name(key.second);
    line += end;
    rules_log::info(kSwitchLogTarget, line);
}

// The decision every switch shares; the key is computed only where a step needs it.
template <typename DecidingKey>
bool decide_switch(const SwitchTexts& t, ExtensionSetting setting, RulesWay way, DecidingKey deciding_key) {
    const std::string name(t.name);
    switch (setting) {
        case ExtensionSetting::On:
            rules_log::info(kSwitchLogTarget, t.on_message);
            return true;
        case ExtensionSetting::Off:
            if (auto key = deciding_key())
                log_key(name + " stays off in this game, as the " + name + " setting Off says: [", *key, t.key_end);
            return false;
        case ExtensionSetting::Auto: break;
    }
    if (way == true) {
        rules_log::info(kSwitchLogTarget, name + " plays in this game: [General] " + name + "=yes");
        return true;
    }
    if (way == false) {
        if (t.way_no_names_no_key) {
            rules_log::info(kSwitchLogTarget, name + " stays off for this game: [General] " + name + "=no");
        } else if (auto key = deciding_key()) {
            log_key(name + " stays off in this game, as [General] " + name + "=no says: [", *key, t.key_end);
        }
        return false;
    }
    if (auto key = deciding_key()) {
        log_key(name + " plays in this game: [", *key, t.key_end);
        return true;
    }
    return false;
}

// The least pair of the saved keys (those `keep` accepts) and of the
// projection's single-origin finds.
template <typename Keep>
std::optional<KeyPair> deciding(const KeyPairs& saved, const KeyReads& projection, ReadOrigin origin, Keep keep) {
    std::optional<KeyPair> least;
    for (const KeyPair& pair : saved) {
        if (keep(pair)) {
            least = pair;  // the set is ordered: the first kept pair is the least
            break;
        }
    }
    return least_of(std::move(least), least_single_origin_pair(projection, origin));
}

bool keep_all(const KeyPair&) { return true; }

// Inputs of the shape Thrane, Moltar and Pellux share, from the passes' single-origin finds.
template <typename Inputs>
Inputs switch_inputs(const KeyReads& passes, ReadOrigin origin, ExtensionSetting setting) {
    Inputs in;
    in.keys = single_origin_pairs(passes, origin);
    in.setting = setting;
    return in;
}

}  // namespace

bool only_under(const KeyReads& reads, ReadOrigin origin, std::string_view section, std::string_view key) {
    if (!KeyReads::found(reads.keys_of(origin), section, key)) return false;
    return std::none_of(kOrigins.begin(), kOrigins.end(), [&](ReadOrigin other) {
        return other != origin && KeyReads::found(reads.keys_of(other), section, key);
    });
}

KeyPairs single_origin_pairs(const KeyReads& reads, ReadOrigin origin) {
    KeyPairs out;
    for (const auto& [section, keys] : reads.keys_of(origin)) {
        for (const auto& key : keys) {
            if (only_under(reads, origin, section, key)) out.emplace(section, key);
        }
    }
    return out;
}

std::optional<KeyPair> least_single_origin_pair(const KeyReads& reads, ReadOrigin origin) {
    // Maps are ordered by section, then key: the first passing pair is the least.
    for (const auto& [section, keys] : reads.keys_of(origin)) {
        for (const auto& key : keys) {
            if (only_under(reads, origin, section, key)) return KeyPair{section, key};
        }
    }
    return std::nullopt;
}

// ---- Ozzar ------------------------------------------------------------------

OzzarInputs OzzarInputs::from_passes(const KeyReads& passes, bool ships_ozzar, bool setting_off) {
    return OzzarInputs{single_origin_pairs(passes, ReadOrigin::Ozzar), ships_ozzar, setting_off && !ships_ozzar};
}

std::optional<KeyPair> OzzarInputs::deciding_key(const KeyReads& projection) const {
    return deciding(keys, projection, ReadOrigin::Ozzar, [&](const KeyPair& pair) {
        return !projection.read_outside_ozzar(pair.first, pair.second);
    });
}

bool OzzarInputs::decide(RulesWay way, const KeyReads& projection) const {
    const ExtensionSetting setting =
        ships_ozzar ? ExtensionSetting::On : (keys_off ? ExtensionSetting::Off : ExtensionSetting::Auto);
    return decide_switch(kOzzar, setting, way, [&] { return deciding_key(projection); });
}

bool OzzarInputs::held_off(RulesWay way, const KeyReads& projection) const {
    if (!keys_off || ships_ozzar) return false;
    if (way) return *way;
    return deciding_key(projection).has_value();
}

// ---- Thrane -----------------------------------------------------------------

ThraneInputs ThraneInputs::from_passes(const KeyReads& passes, ExtensionSetting setting) {
    return switch_inputs<ThraneInputs>(passes, ReadOrigin::Thrane, setting);
}

std::optional<KeyPair> ThraneInputs::deciding_key(const KeyReads& projection) const {
    return deciding(keys, projection, ReadOrigin::Thrane, keep_all);
}

bool ThraneInputs::decide(RulesWay way, const KeyReads& projection) const {
    return decide_switch(kThrane, setting, way, [&] { return deciding_key(projection); });
}

// ---- Moltar -----------------------------------------------------------------

MoltarInputs MoltarInputs::from_passes(const KeyReads& passes, ExtensionSetting setting) {
    return switch_inputs<MoltarInputs>(passes, ReadOrigin::Moltar, setting);
}

std::optional<KeyPair> MoltarInputs::key(const KeyReads& projection) const {
    return deciding(keys, projection, ReadOrigin::Moltar, keep_all);
}

bool MoltarInputs::decide(RulesWay way, const KeyReads& projection) const {
    return decide_switch(kMoltar, setting, way, [&] { return key(projection); });
}

bool is_moltar_superweapon_action(std::string_view action) {
    using util::text::ascii::iequals;
    return iequals(action, "NewChronoWarp") || iequals(action, "NewIronCurtain") ||
           iequals(action, "NewChronoSphere");
}

void MoltarInputs::record_superweapon_actions(const ini::IniFile& merged_rules, bool reads_ozzar_way) {
    if (reads_ozzar_way) return;
    const ini::IniSection* list = merged_rules.section("SuperWeaponTypes");
    if (!list) return;
    for (std::string_view name : list->registry_ids()) {
        const ini::IniSection* sw = merged_rules.section(name);
        if (!sw) continue;
        const auto action = sw->get("Action");
        if (!action) continue;
        const std::string_view cut = ini::ini_value::strtrim_ascii(ini::ini_value::truncate_native_bytes(*action, 31));
        if (is_moltar_superweapon_action(cut)) keys.emplace(sw->name(), "Action");
    }
}

RulesWay last_general_way(std::span<const ini::IniFile* const> layers, std::string_view key) {
    RulesWay way;
    for (const ini::IniFile* layer : layers) {
        const ini::IniSection* general = layer->section("General");
        if (!general) continue;
        if (auto value = ini::read_bool_value(*general, key)) way = *value;
    }
    return way;
}

bool MoltarInputs::fixes_from_layers(ExtensionSetting setting, std::span<const ini::IniFile* const> layers) {
    if (setting != ExtensionSetting::Auto) return setting == ExtensionSetting::On;
    return last_general_way(layers, "Moltar").value_or(false);
}

bool MoltarSideFeatures::read(const ini::IniFile& ini, ini::ReadRecorder* recorder) {
    const ini::IniSection* general = ini.section("General");
    if (!general) return false;
    for (std::string_view key : {"OverlayWalls", "PlayableCountries", "SideGateOne", "SideGateTwo"}) {
        if (general->get(key)) {
            if (recorder) ini::moltar_read(recorder, [&] { recorder->note_found(general->name(), key); });
            return true;
        }
    }
    return false;
}

bool MoltarSideFeatures::applies(ExtensionSetting setting, std::span<const ini::IniFile* const> layers,
                                 ini::ReadRecorder* recorder) {
    if (setting != ExtensionSetting::Auto) return setting == ExtensionSetting::On;
    if (const RulesWay way = last_general_way(layers, "Moltar")) return *way;
    return std::any_of(layers.begin(), layers.end(), [&](const ini::IniFile* layer) { return read(*layer, recorder); });
}

// ---- Pellux -----------------------------------------------------------------

KeyPair PelluxInputs::marker() {
    using namespace std::string_literals;
    return KeyPair{"\0ZARN"s, "\0current"s};
}

PelluxInputs PelluxInputs::from_passes(const KeyReads& passes, ExtensionSetting setting) {
    PelluxInputs in = switch_inputs<PelluxInputs>(passes, ReadOrigin::Pellux, setting);
    in.keys.insert(marker());
    return in;
}

bool PelluxInputs::saved_with_switches() const { return keys.contains(marker()); }

std::optional<KeyPair> PelluxInputs::deciding_key(const KeyReads& projection) const {
    const KeyPair mark = marker();
    return deciding(keys, projection, ReadOrigin::Pellux, [&](const KeyPair& pair) { return pair != mark; });
}

bool PelluxInputs::decide(RulesWay way, const KeyReads& projection) const {
    return decide_switch(kPellux, setting, way, [&] { return deciding_key(projection); });
}

// ---- all four ---------------------------------------------------------------

ExtensionPlays decide_all(const SwitchInputSet& inputs, const RulesWays& ways, const KeyReads& projection) {
    const bool with_switches = inputs.pellux.saved_with_switches();
    const RulesWay ozzar_way = with_switches ? ways.ozzar : RulesWay{};
    const RulesWay pellux_way = with_switches ? ways.pellux : RulesWay{};
    const RulesWay thrane_way = with_switches ? ways.thrane : RulesWay{};
    ExtensionPlays plays;
    plays.ozzar = inputs.ozzar.decide(ozzar_way, projection);
    plays.ozzar_held_off = inputs.ozzar.held_off(ozzar_way, projection);
    plays.pellux = inputs.pellux.decide(pellux_way, projection);
    plays.thrane = inputs.thrane.decide(thrane_way, projection);
    plays.moltar = inputs.moltar.decide(ways.moltar, projection);
    plays.moltar_fixes = MoltarInputs::fixes(inputs.moltar.setting, ways.moltar) ? 1 : 0;
    return plays;
}

}  // namespace zarnik::rules::extensions
