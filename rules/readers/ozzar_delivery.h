#pragma once
// The Ozzar settings of delivery and storm super weapons read per rules
// layer: the lightning storm's "Lightning." keys, the rules-wide drop pod
// settings and the per-owner paradrop planes. Type references are resolved
// by the pass processor and handed in.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/model/superweapon_launch.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers::ozzar_delivery {

// The four animation and sound lists of a layer, as the processor resolved
// them (each a list or nothing).
struct OzzarLightningReads {
    std::optional<model::Texts> clouds, bolts, debris, sounds;
};

// The values a "LightningStorm" weapon starts with on its first reading.
void lightning_kind_defaults(model::OzzarLightningRules& rules);

void read_lightning_pass(model::OzzarLightningRules& rules, ini_read::Reader section,
                         const model::TriText& bolt_explosion, const std::optional<OzzarLightningReads>& lists);

void read_drop_pod_global_pass(model::OzzarDropPodGlobalRules& rules, const ini_read::Reader* section,
                               const model::TriText& trailer,
                               const std::optional<std::vector<model::TechnoTypeReference>>& types);

// The processor's resolution of a plane's keys.
struct ParaDropResolvers {
    // An existing aircraft type: unset (nullopt), none, or its name.
    std::function<model::TriText(std::string_view key)> aircraft;
    // A techno type list, or nothing when the key is absent.
    std::function<std::optional<std::vector<model::TechnoTypeReference>>(std::string_view key)> types;
};

// The owner's plane list, appended empty when the owner has none; `true`
// when it was appended. Owners match exactly (country names byte for byte).
std::pair<std::vector<model::OzzarParaDropPlane>*, bool> try_emplace(model::OzzarParaDropRules& rules,
                                                                      const model::OzzarParaDropOwner& owner);
void initialize_american(model::OzzarParaDropRules& rules, std::vector<model::TechnoTypeReference> types,
                         std::vector<std::int32_t> counts);
// Reads "<prefix>.Count" and the planes; returns the owner's plane count.
std::size_t read_paradrop_pass(model::OzzarParaDropRules& rules, ini_read::Reader section,
                               const model::OzzarParaDropOwner& owner, std::string_view prefix,
                               std::uint64_t count_fallback, const ParaDropResolvers& resolve);
// The owner's planes; countries compare with ASCII case ignored.
const std::vector<model::OzzarParaDropPlane>* planes(const model::OzzarParaDropRules& rules,
                                                     const model::OzzarParaDropOwner& owner);

}  // namespace zarnik::rules::readers::ozzar_delivery
