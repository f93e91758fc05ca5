#pragma once
// A super weapon type: the record of one [SuperWeaponTypes] entry, with what
// the weapon does (its kind and the cursor action it arms), its charge, its
// sidebar look and the extension records the projection completes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "rules/model/superweapon_records.h"
#include "util/save/saved.h"

namespace zarnik::rules::model {

// Values 0 to 11 are the classic kinds; 12 to 20 exist only in the Ozzar
// dialect; IonCannon always.
enum class SuperWeaponKind : std::uint8_t {
    MultiMissile, IronCurtain, LightningStorm, ChronoSphere, ChronoWarp, ParaDrop, AmerParaDrop,
    PsychicDominator, SpyPlane, GeneticConverter, ForceShield, PsychicReveal, GenericWarhead, UnitDelivery,
    HunterSeeker, Protect, Battery, SonarPulse, EMPulse, Firestorm, DropPod, IonCannon,
};
ZARNIK_SAVED_ENUM(SuperWeaponKind, MultiMissile, IronCurtain, LightningStorm, ChronoSphere, ChronoWarp, ParaDrop,
                  AmerParaDrop, PsychicDominator, SpyPlane, GeneticConverter, ForceShield, PsychicReveal,
                  GenericWarhead, UnitDelivery, HunterSeeker, Protect, Battery, SonarPulse, EMPulse, Firestorm,
                  DropPod, IonCannon)

inline constexpr std::uint8_t kSuperWeaponKindCount = 22;  // also the stored form of no kind

namespace superweapon_kind {
// The kind a name gives, ASCII case ignored; the Ozzar kinds only when
// `ozzar` is set. Empty or unknown: none.
std::optional<SuperWeaponKind> from_ini_str(std::string_view text, bool ozzar);
std::string_view ini_name(SuperWeaponKind kind);
}  // namespace superweapon_kind

struct GenericWarheadSettings {
    std::optional<std::string> warhead;
    std::int32_t damage = 0;
    friend bool operator==(const GenericWarheadSettings&, const GenericWarheadSettings&) = default;
};

// An Ozzar super weapon's "SW.Range": a radius (or width) and a height.
struct SuperWeaponRange {
    float radius = -1.0f;
    std::int32_t height = -1;
    friend bool operator==(const SuperWeaponRange&, const SuperWeaponRange&) = default;
};

struct SuperWeaponType {
    std::string name;
    float range = 0.0f;                       // "Range"
    std::int32_t line_multiplier = 0;         // "LineMultiplier"
    std::optional<SuperWeaponKind> kind;      // "Type"
    std::optional<std::string> ui_name;       // "UIName"
    std::int32_t recharge_time = 4500;        // "RechargeTime", frames
    bool is_powered = true;                   // "IsPowered"
    std::optional<std::string> action;        // "Action"
    std::optional<std::string> sidebar_image;    // "SidebarImage"
    std::optional<std::string> sidebar_pcx;      // "SidebarPCX"
    std::optional<std::string> sidebar_palette;  // "SidebarPalette"
    bool show_timer = false;
    bool disableable_from_shell = false;
    bool use_charge_drain = false;
    bool pre_click = false;
    bool post_click = false;
    std::int32_t pre_dependent = -1;
    std::int32_t money_amount = 0;            // "Money.Amount"
    std::string select_target_eva = "EVA_SelectTarget";
    std::optional<std::string> special_sound;  // "SpecialSound"
    std::optional<std::string> start_sound;    // "StartSound"
    std::int32_t flash_sidebar_tab_frames = -1;
    bool ai_defend_against = false;
    bool manual_control = false;
    bool show_cameo = true;                   // "SW.ShowCameo"
    std::optional<GenericWarheadSettings> generic_warhead;
    OzzarSuperWeaponPresentation presentation;
    std::optional<UnitDeliveryRules> unit_delivery;
    std::optional<SuperWeaponBuildingRequirements> building_requirements;
    std::optional<std::string> weapon_type;   // set at projection
    std::optional<std::string> aux_building;  // set at projection
    std::optional<std::string> further_text_1, further_text_2;  // left unset by the reader

    // Whether `action` is the given name, ASCII case ignored; no action
    // counts as "None".
    bool has_action(std::string_view action_name) const;
};

}  // namespace zarnik::rules::model
