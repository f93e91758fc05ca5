#include "rules/model/superweapon_type.h"

#include <array>

#include "util/text/ascii.h"

namespace zarnik::rules::model {

namespace {
constexpr std::array<std::string_view, kSuperWeaponKindCount> kKindNames = {
    "MultiMissile", "IronCurtain", "LightningStorm", "ChronoSphere", "ChronoWarp", "ParaDrop",
    "AmerParaDrop", "PsychicDominator", "SpyPlane", "GeneticConverter", "ForceShield", "PsychicReveal",
    "GenericWarhead", "UnitDelivery", "HunterSeeker", "Protect", "Battery", "SonarPulse",
    "EMPulse", "Firestorm", "DropPod", "IonCannon",
};
bool ozzar_only(std::size_t k) { return k >= 12 && k <= 20; }
}  // namespace

namespace superweapon_kind {

std::optional<SuperWeaponKind> from_ini_str(std::string_view text, bool ozzar) {
    if (text.empty()) return std::nullopt;
    for (std::size_t k = 0; k < kKindNames.size(); ++k)
        if (util::text::ascii::iequals(text, kKindNames[k]))
            return ozzar_only(k) && !ozzar ? std::nullopt : std::optional(static_cast<SuperWeaponKind>(k));
    return std::nullopt;
}

std::string_view ini_name(SuperWeaponKind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

}  // namespace superweapon_kind

bool SuperWeaponType::has_action(std::string_view action_name) const {
    return util::text::ascii::iequals(action ? std::string_view(*action) : std::string_view("None"), action_name);
}

}  // namespace zarnik::rules::model
