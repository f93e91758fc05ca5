#pragma once
// The rule set's record of one techno type (infantry, vehicle, aircraft or
// building): the values its own section gives, completed by the projection
// (weapons, foundation, extension records) and then only read.
//
// The fields read from the type's section keep the keys' names in snake case
// and are listed in reading order; the reader is rules/readers/object_type_reader.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/model/ai_lists.h"
#include "rules/model/art_records.h"
#include "rules/model/foundation.h"
#include "rules/model/general_rules.h"
#include "rules/model/handles.h"
#include "rules/model/locomotor_type.h"
#include "rules/model/missile_spawn.h"
#include "rules/model/prerequisite.h"
#include "rules/model/type_records.h"
#include "rules/model/weapon_offsets.h"
#include "util/save/saved.h"

namespace zarnik::rules::model {

inline constexpr std::size_t kWeaponSlots = 18;
inline constexpr std::size_t kVeteranAbilityCount = 18;

// The names of "VeteranAbilities" and "EliteAbilities", by array position.
inline constexpr std::array<std::string_view, kVeteranAbilityCount> kVeteranAbilityNames{
    "FASTER", "STRONGER", "FIREPOWER", "SCATTER", "ROF", "SIGHT", "CLOAK", "AMBERITE_PROOF", "VEIN_PROOF",
    "SELF_HEAL", "EXPLODES", "RADAR_INVISIBLE", "SENSORS", "FEARLESS", "C4", "AMBERITE_HEAL", "GUARD_AREA",
    "CRUSHER"};

using Coord3 = std::array<std::int32_t, 3>;

// The weapon handles of a type, resolved once per rule set.
struct TypeWeapons {
    std::optional<WeaponHandle> primary;
    std::optional<WeaponHandle> secondary;
    std::vector<std::optional<WeaponHandle>> weapon_slots;
    std::vector<std::optional<WeaponHandle>> elite_weapon_slots;
    std::uint64_t serial = 0;
};

// "BuildCat": absent 255.
enum class BuildCategory : std::uint8_t { Tech, Resource, Power, Infrastructure, Combat, Absent = 255 };
// "PipScale".
enum class PipScale : std::uint8_t { None, Ammo, Amberite, Passengers, Power, MindControl };
// "SelfHealGainType" (Pellux).
enum class SelfHealGainType : std::uint8_t { NoHeal, Infantry, Units };
// "TargetZoneScanType" (Pellux).
enum class TargetZoneScanType : std::uint8_t { Same, Any, InRange };
// "VHPScan".
enum class VhpScan : std::uint8_t { None, Normal, Strong };

// Trims, lower-cases: tech, resource (or resoure), power, infrastructure,
// combat; anything else is Absent.
BuildCategory build_category_from_ini(std::string_view text);
// Lower-cases without trimming: ammo, amberite, passengers, power, mindcontrol; else None.
PipScale pip_scale_from_ini(std::string_view text);
// Armour name to index (none 0 ... special_2 10), ASCII case ignored; unknown 0.
std::int32_t armor_index(std::string_view name);
// The land types by name ("Clear" 0 ... "Weeds" 11), ASCII case ignored; else 255.
std::uint8_t land_type_from_name(std::string_view name);

// Jumpjet parameters of a type ("JumpjetTurnRate" ... "JumpjetNoWobbles").
struct JumpjetParams {
    std::int32_t turn_rate = 4;
    std::int32_t speed = 14 * 65536;  // 16.16
    float climb = 5.0f;
    float crash = 5.0f;
    std::int32_t height = 500;
    float accel = 2.0f;
    float wobbles = 0.15f;
    std::int32_t deviation = 40;
    bool no_wobbles = false;
    friend bool operator==(const JumpjetParams&, const JumpjetParams&) = default;
};
// An integer jumpjet speed as 16.16, saturated at 32768 and -32768.
std::int32_t jumpjet_speed_fixed(std::int32_t v);

// Jumpjet values that replace a type's own where present.
struct JumpjetOverride {
    std::optional<std::int32_t> turn_rate;
    std::optional<std::int32_t> speed;  // an integer speed, converted when applied
    std::optional<float> climb, crash;
    std::optional<std::int32_t> height;
    std::optional<float> accel, wobbles;
    std::optional<std::int32_t> deviation;
    std::optional<bool> no_wobbles;
    void apply_to(JumpjetParams& p) const;
};

// Which factories may build a type (the Ozzar extension).
struct OzzarFactoryOwners {
    std::int32_t phase = 0;
    std::vector<std::int32_t> built_at;
    std::vector<std::uint16_t> allowed, forbidden;
    bool permanent = false, has_all_plans = false;
    friend bool operator==(const OzzarFactoryOwners&, const OzzarFactoryOwners&) = default;
};

// The Ozzar EMP behaviour of a type.
struct EmpTypeRules {
    std::uint64_t modifier = 0;
    std::int32_t threshold = 0;
    bool immune = false, veteran_immune = false, elite_immune = false;
    std::optional<std::optional<std::string>> sparkles;  // not given, given as none, or a name
    friend bool operator==(const EmpTypeRules&, const EmpTypeRules&) = default;
};

struct PromotionAbilities {
    std::array<bool, 18> veteran{}, elite{};
    friend bool operator==(const PromotionAbilities&, const PromotionAbilities&) = default;
};

// The processed type's Ozzar techno values that `bind_ozzar_techno_rules` copies.
struct OzzarTechnoBinding {
    std::optional<EmpTypeRules> emp_type;
    std::optional<PromotionAbilities> promotion_abilities;
    bool cloak_allowed = false;
    std::optional<std::int32_t> turret_rot_override;
    std::optional<bool> aircraft_crashable;
    std::pair<std::uint64_t, std::uint64_t> curtain_modifiers{};
};

// The three house bit masks of a type, over house-type indices.
struct HouseMasks {
    std::uint32_t owner_mask = 0;
    std::uint32_t required_mask = 0;
    std::uint32_t forbidden_mask = 0;
    friend bool operator==(const HouseMasks&, const HouseMasks&) = default;
};

// Records of the module that travel with entity state into saves.
struct InfantryPips {
    std::int32_t pip = 0;
    std::int32_t occupy_pip = 0;
    friend bool operator==(const InfantryPips&, const InfantryPips&) = default;
    ZARNIK_SAVED(InfantryPips, pip, occupy_pip)
};

struct InfantryArt {
    bool crawls = false;
    std::array<std::int32_t, 4> discharge_frames{};  // FireUp, FireProne, SecondaryFire, SecondaryProne
    friend bool operator==(const InfantryArt&, const InfantryArt&) = default;
    ZARNIK_SAVED(InfantryArt, crawls, discharge_frames)
};

struct InfantryInfiltration {
    bool infiltrate = false;
    bool c4 = false;
    bool engineer = false;
    bool agent = false;
    std::optional<bool> thief;
    std::optional<bool> vehicle_thief;
    friend bool operator==(const InfantryInfiltration&, const InfantryInfiltration&) = default;
    ZARNIK_SAVED(InfantryInfiltration, infiltrate, c4, engineer, agent, thief, vehicle_thief)
};

using OccupyOffset = std::optional<std::pair<std::int16_t, std::int16_t>>;
struct BuildingHiddenOccupancyProfile {
    bool can_hide_things = false;
    std::int32_t occupy_height = 0;
    std::array<OccupyOffset, 8> add_occupy{};
    std::array<OccupyOffset, 8> remove_occupy{};
    friend bool operator==(const BuildingHiddenOccupancyProfile&, const BuildingHiddenOccupancyProfile&) = default;
    ZARNIK_SAVED(BuildingHiddenOccupancyProfile, can_hide_things, occupy_height, add_occupy, remove_occupy)
};

// One docking pad of a building, from its art's "DockingOffset" list.
struct DockPad {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    friend bool operator==(const DockPad&, const DockPad&) = default;
    ZARNIK_SAVED(DockPad, x, y, z)
};

struct ObjectType {
    std::string id;
    ObjectCategory category = ObjectCategory::Infantry;
    std::string image;                         // the art image name (the id unless "Image" names another)
    std::optional<std::string> alternate_image;  // the id followed by "WO" when "NoSpawnAlt" is set

    // Ownership inputs.
    std::vector<std::string> owner;
    std::vector<std::string> required_houses;
    std::vector<std::string> forbidden_houses;
    bool required_houses_given_empty = false;

    // Values the rules pass processor and the projection fill.
    std::int32_t cost = 0;   // "Cost"
    bool organic = false;    // "Organic"
    bool bib = false;        // "Bib"
    bool construction_yard = false;  // "ConstructionYard", and set for the BuildConst types
    std::optional<std::string> free_unit;
    std::vector<std::string> dock;
    BuildCategory build_cat = BuildCategory::Absent;  // "BuildCat"
    std::optional<std::string> to_overlay;
    std::optional<std::string> undeploys_into;
    std::optional<std::string> custom_palette;  // the building's own palette name
    std::optional<OzzarCustomMissile> ozzar_missile;  // the Ozzar techno extension's own missile

    // Bound by the projection from the processed type.
    SecretLabRules secret_lab;
    OzzarFactoryOwners factory_owners;
    AircraftTrailer aircraft_trailer;
    std::string selection_group;
    std::optional<EmpTypeRules> emp_type;
    std::optional<PromotionAbilities> promotion_abilities;
    bool cloak_allowed = false;
    std::optional<std::int32_t> turret_rot_override;
    std::optional<bool> aircraft_crashable;
    std::pair<std::uint64_t, std::uint64_t> curtain_modifiers{};
    std::vector<Prerequisite> prerequisites;                     // the resolved list
    std::vector<std::vector<Prerequisite>> extra_prerequisites;  // the Ozzar extra lists
    AirstrikeSettings airstrike;
    std::optional<double> factory_plant_multiplier;  // Ozzar "FactoryPlant.Multiplier"
    std::optional<std::int32_t> radial_indicator_radius;  // Ozzar presentation, cells
    std::optional<bool> mass_selectable;  // building extension "MassSelectable"
    std::optional<bool> ai_base_normal;   // building extension "AIBaseNormal"

    // Weapons: names of the primary, secondary and the two slot lists, and
    // their handles once resolved.
    std::optional<std::string> primary;
    std::optional<std::string> secondary;
    std::array<std::optional<std::string>, kWeaponSlots> weapon_slot_names{};
    std::array<std::optional<std::string>, kWeaponSlots> elite_weapon_slot_names{};
    TypeWeapons weapons;
    WeaponOffsets weapon_offsets;                       // bound wholesale by the projection
    std::vector<std::string> additional_super_weapons;  // granted besides the type's own keys

    std::vector<std::string> debris_types;  // "DebrisTypes"
    ResolvedDebris resolved_debris;

    Foundation foundation;
    HouseMasks house_masks;

    // Voices and sounds bound against the sound registry (the type sound
    // binding). A three-state name: not given (nullopt), given as none, or a name.
    using TriName = std::optional<std::optional<std::string>>;
    std::vector<std::string> voice_select, voice_select_enslaved, voice_select_deactivated, voice_move, voice_attack,
        move_sound, voice_comment, voice_feedback, voice_special_attack;
    std::optional<std::string> voice_harvest, voice_deploy, voice_undeploy, voice_enter, voice_capture, voice_repair,
        create_sound, damage_sound, sinking_sound, voice_sinking, voice_falling, turret_rotate_sound, activate_sound,
        deactivate_sound, ambient_sound, buildup_sound, working_sound, not_working_sound, enter_water_sound,
        leave_water_sound, mind_cleared_sound;
    std::optional<std::string> voice_primary_weapon_attack, voice_primary_elite_weapon_attack,
        voice_secondary_weapon_attack, voice_secondary_elite_weapon_attack;
    std::optional<std::string> vehicle_thief_enter_sound, vehicle_thief_leave_sound;
    TriName promote_veteran_sound, promote_elite_sound, cloak_sound, decloak_sound;
    TriName voice_airstrike_attack, voice_airstrike_abort;  // Ozzar presentation
    std::vector<std::string> sequence_sounds;               // bound sounds of the infantry sequences

    // Written when the art data is installed (see art_binding.h).
    std::uint8_t art_metadata_flag = 0;  // flag byte of the entry giving the image metadata
    bool art_can_be_hidden = false;
    BuildingHiddenOccupancyProfile hidden_occupancy_profile;  // buildings
    std::pair<std::int32_t, std::int32_t> queueing_cell{0, 0};  // buildings; (0, 0) is none
    std::vector<DockPad> dock_pads;                             // buildings
    std::optional<std::int32_t> base_reservation_spacing;       // buildings

    // ---- Keys of the type's own section ----
    bool hospital = false;  // "Hospital"
    bool armory = false;  // "Armory"
    bool zaz_barracks = false;  // "ZAZBarracks"
    bool zid_barracks = false;  // "ZIDBarracks"
    bool vashko_barracks = false;  // "VashkoBarracks"
    std::int32_t max_debris = 0;  // "MaxDebris"
    std::int32_t min_debris = 0;  // "MinDebris"
    std::optional<std::string> name;  // "Name"
    std::optional<std::string> ui_name;  // "UIName"
    std::int32_t soylent = 0;  // "Soylent"
    std::int32_t points = 0;  // "Points"
    bool factory_plant = false;  // "FactoryPlant"
    float infantry_cost_bonus = 1.0f;  // "InfantryCostBonus"
    float units_cost_bonus = 1.0f;  // "UnitsCostBonus"
    float aircraft_cost_bonus = 1.0f;  // "AircraftCostBonus"
    float buildings_cost_bonus = 1.0f;  // "BuildingsCostBonus"
    float defenses_cost_bonus = 1.0f;  // "DefensesCostBonus"
    bool trainable = false;  // "Trainable"
    std::array<std::int32_t, 4> burst_delay{-1, -1, -1, -1};  // "BurstDelay0".."BurstDelay3", vehicles
    bool not_human = false;  // "NotHuman"
    std::int32_t strength = 0;  // "Strength"
    bool dont_score = false;  // "DontScore"
    bool nominal = false;  // "Nominal"
    double special_threat_value = 0.0;  // "SpecialThreatValue"
    std::int32_t threat_posed = 0;  // "ThreatPosed"
    std::int32_t leadership_rating = 5;  // "LeadershipRating"
    double threat_avoidance_coefficient = 0.0;  // "ThreatAvoidanceCoefficient"
    bool health_bar_permanent = false;  // "HealthBar.Permanent"
    bool health_bar_hide = false;  // "HealthBar.Hide"
    bool health_bar_hide_pips = false;  // "HealthBar.HidePips"
    bool health_bar_permanent_pip_scale = false;  // "HealthBar.Permanent.PipScale"
    bool digital_display_disable = false;  // "DigitalDisplay.Disable"
    std::int32_t walk_rate = 1;  // "WalkRate"
    std::int32_t idle_rate = 0;  // "IdleRate"
    double acceleration_factor = 0.03;  // "AccelerationFactor"
    double deacceleration_factor = 0.002;  // "DeaccelerationFactor"
    bool accelerates = true;  // "Accelerates"
    bool passive = false;  // "Passive"
    bool is_train = false;  // "IsTrain"
    std::int32_t slowdown_distance = 500;  // "SlowdownDistance"
    std::int32_t flight_level = -1;  // "FlightLevel"
    bool is_dropship = false;  // "IsDropship"
    double pitch_speed = 0.25;  // "PitchSpeed"
    std::optional<std::string> aux_sound1;  // "AuxSound1"
    std::optional<std::string> aux_sound2;  // "AuxSound2"
    std::int32_t sight = 0;  // "Sight"
    float build_time_multiplier = 1.0f;  // "BuildTimeMultiplier"
    bool double_owned = false;  // "DoubleOwned"
    std::int32_t ai_base_planning_side = -1;  // "AIBasePlanningSide"
    bool ai_build_this = false;  // "AIBuildThis"
    bool allowed_to_start_in_multiplayer = true;  // "AllowedToStartInMultiplayer"
    std::int32_t build_limit = 2147483647;  // "BuildLimit"
    bool forbid_parallel_ai_queues = false;  // "ForbidParallelAIQueues"
    bool requires_stolen_allied_tech = false;  // "RequiresStolenAlliedTech"
    bool requires_stolen_ruvure_tech = false;  // "RequiresStolenRuvureTech"
    bool requires_stolen_third_tech = false;  // "RequiresStolenThirdTech"
    std::int32_t power = 0;  // "Power"
    std::int32_t pixel_selection_bracket_delta = 0;  // "PixelSelectionBracketDelta"
    std::int32_t adjacent = 3;  // "Adjacent"
    bool protect_with_wall = false;  // "ProtectWithWall"
    bool wants_extra_space = false;  // "WantsExtraSpace"
    bool base_normal = true;  // "BaseNormal"
    bool eligibile_for_ally_building = false;  // "EligibileForAllyBuilding"
    bool crewed = false;  // "Crewed"
    bool prevent_attack_move = false;  // "PreventAttackMove"
    std::optional<std::string> crashing_sound;  // "CrashingSound"
    std::optional<std::string> voice_crashing;  // "VoiceCrashing"
    std::optional<std::string> impact_water_sound;  // "ImpactWaterSound"
    std::optional<std::string> impact_land_sound;  // "ImpactLandSound"
    std::optional<std::string> deploy_sound;  // "DeploySound"
    std::optional<std::string> undeploy_sound;  // "UndeploySound"
    std::optional<std::string> packup_sound;  // "PackupSound"
    std::optional<std::string> enter_transport_sound;  // "EnterTransportSound"
    std::optional<std::string> leave_transport_sound;  // "LeaveTransportSound"
    std::optional<std::string> chrono_in_sound;  // "ChronoInSound"
    std::optional<std::string> chrono_out_sound;  // "ChronoOutSound"
    bool manual_reload = false;  // "ManualReload"
    bool turret_spins = false;  // "TurretSpins"
    bool tilt_crash_jumpjet = false;  // "TiltCrashJumpjet"
    bool turret = false;  // "Turret"
    std::int32_t rot = 0;  // "ROT"
    bool turret_anim_is_voxel = false;  // "TurretAnimIsVoxel"
    std::int32_t turret_anim_x = 0;  // "TurretAnimX"
    std::int32_t turret_anim_y = 0;  // "TurretAnimY"
    std::int32_t turret_anim_z_adjust = 0;  // "TurretAnimZAdjust"
    std::int32_t turret_anim_y_sort = 0;  // "TurretAnimYSort"
    bool barrel_anim_is_voxel = false;  // "BarrelAnimIsVoxel"
    Coord3 voxel_barrel_offset_to_pitch_pivot_point{};  // "VoxelBarrelOffsetToPitchPivotPoint"
    Coord3 voxel_barrel_offset_to_rotate_pivot_point{};  // "VoxelBarrelOffsetToRotatePivotPoint"
    Coord3 voxel_barrel_offset_to_building_pivot_point{};  // "VoxelBarrelOffsetToBuildingPivotPoint"
    bool opportunity_fire = false;  // "OpportunityFire"
    bool can_retaliate = true;  // "CanRetaliate"
    bool can_approach_target = true;  // "CanApproachTarget"
    bool can_recalc_approach_target = true;  // "CanRecalcApproachTarget"
    bool can_passive_aquire = true;  // "CanPassiveAquire"
    bool spray_attack = false;  // "SprayAttack"
    bool distributed_fire = false;  // "DistributedFire"
    bool explodes = false;  // "Explodes"
    bool self_healing = false;  // "SelfHealing"
    float death_weapon_damage_modifier = 1.0f;  // "DeathWeaponDamageModifier"
    std::optional<std::string> super_weapon;  // "SuperWeapon"
    std::optional<std::string> super_weapon2;  // "SuperWeapon2"
    bool super_weapon_per_building = false;  // "SuperWeaponPerBuilding"
    bool nuke_silo = false;  // "NukeSilo"
    float charged_anim_time = 999.0f;  // "ChargedAnimTime"
    bool spy_sat = false;  // "SpySat"
    bool gap_generator = false;  // "GapGenerator"
    bool radar = false;  // "Radar"
    bool radar_invisible = false;  // "RadarInvisible"
    bool radar_visible = false;  // "RadarVisible"
    bool insignificant = false;  // "Insignificant"
    bool to_protect = false;  // "ToProtect"
    bool harvester = false;  // "Harvester"
    bool crate_goodie = false;  // "CrateGoodie"
    bool carries_crate = false;  // "CarriesCrate"
    bool spawned = false;  // "Spawned"
    bool refinery = false;  // "Refinery"
    bool weeder = false;  // "Weeder"
    bool dock_unload = false;  // "DockUnload"
    bool gate = false;  // "Gate"
    std::int32_t storage = 0;  // "Storage"
    std::int32_t ammo = -1;  // "Ammo"
    std::int32_t initial_ammo = -1;  // "InitialAmmo"
    std::int32_t reload = 0;  // "Reload"
    std::int32_t empty_reload = -1;  // "EmptyReload"
    std::int32_t reload_increment = 0;  // "ReloadIncrement"
    bool damage_reduces_readiness = false;  // "DamageReducesReadiness"
    float readiness_reduction_multiplier = 0.0f;  // "ReadinessReductionMultiplier"
    std::int32_t spawns_number = 0;  // "SpawnsNumber"
    std::int32_t spawn_regen_rate = 0;  // "SpawnRegenRate"
    std::int32_t spawn_reload_rate = 0;  // "SpawnReloadRate"
    bool missile_spawn = false;  // "MissileSpawn"
    bool no_spawn_alt = false;  // "NoSpawnAlt"
    std::int32_t slaves_number = 0;  // "SlavesNumber"
    std::int32_t slave_regen_rate = 0;  // "SlaveRegenRate"
    std::int32_t slave_reload_rate = 0;  // "SlaveReloadRate"
    bool slaved = false;  // "Slaved"
    bool fearless = false;  // "Fearless"
    bool fraidycat = false;  // "Fraidycat"
    std::int32_t harvest_rate = 1;  // "HarvestRate"
    bool resource_gatherer = false;  // "ResourceGatherer"
    bool resource_destination = false;  // "ResourceDestination"
    bool ore_purifier = false;  // "OrePurifier"
    bool considered_aircraft = false;  // "ConsideredAircraft"
    std::int32_t z_fudge_cliff = 10;  // "ZFudgeCliff"
    std::int32_t z_fudge_column = 5;  // "ZFudgeColumn"
    std::int32_t z_fudge_tunnel = 10;  // "ZFudgeTunnel"
    std::int32_t z_fudge_bridge = 0;  // "ZFudgeBridge"
    bool too_big_to_fit_under_bridge = false;  // "TooBigToFitUnderBridge"
    bool crashable = false;  // "Crashable"
    bool teleporter = false;  // "Teleporter"
    bool move_to_shroud = false;  // "MoveToShroud"
    bool hover_attack = false;  // "HoverAttack"
    bool balloon_hover = false;  // "BalloonHover"
    bool target_laser = false;  // "TargetLaser"
    bool is_simple_deployer = false;  // "IsSimpleDeployer"
    bool is_limpet_mine = false;  // "IsLimpetMine"
    bool is_limpet_drone = false;  // "IsLimpetDrone"
    bool small_visceroid = false;  // "SmallVisceroid"
    bool large_visceroid = false;  // "LargeVisceroid"
    bool deploy_to_land = false;  // "DeployToLand"
    bool airport_bound = false;  // "AirportBound"
    bool fighter = false;  // "Fighter"
    bool fly_by = false;  // "FlyBy"
    bool fly_back = false;  // "FlyBack"
    bool landable = false;  // "Landable"
    bool carryall = false;  // "Carryall"
    bool crushable = false;  // "Crushable"
    bool deployed_crushable = true;  // "DeployedCrushable"
    bool crusher = false;  // "Crusher"
    bool tilts_when_crushes = true;  // "TiltsWhenCrushes"
    bool omni_crusher = false;  // "OmniCrusher"
    bool omni_crush_resistant = false;  // "OmniCrushResistant"
    bool immune_to_radiation = false;  // "ImmuneToRadiation"
    bool damage_self = false;  // "DamageSelf"
    bool immune = false;  // "Immune"
    bool type_immune = false;  // "TypeImmune"
    bool immune_to_psionics = false;  // "ImmuneToPsionics"
    bool warpable = true;  // "Warpable"
    bool bombable = true;  // "Bombable"
    std::int32_t bomb_sight = 0;  // "BombSight"
    std::int32_t mind_control_ring_offset = 140;  // "MindControlRingOffset"
    bool immune_to_psionic_weapons = false;  // "ImmuneToPsionicWeapons"
    bool immune_to_poison = false;  // "ImmuneToPoison"
    bool powered_unit = false;  // "PoweredUnit"
    bool is_base_defense = false;  // "IsBaseDefense"
    bool hover_pad = false;  // "HoverPad"
    bool is_temple = false;  // "IsTemple"
    bool is_plug = false;  // "IsPlug"
    std::int32_t anti_air_value = 0;  // "AntiAirValue"
    std::int32_t anti_armor_value = 0;  // "AntiArmorValue"
    std::int32_t anti_infantry_value = 0;  // "AntiInfantryValue"
    bool weapons_factory = false;  // "WeaponsFactory"
    bool cloning = false;  // "Cloning"
    bool engineer = false;  // "Engineer"
    bool rure = false;  // "Rure"
    bool deployer = false;  // "Deployer"
    bool capturable = false;  // "Capturable"
    bool spyable = false;  // "Spyable"
    bool needs_engineer = false;  // "NeedsEngineer"
    std::optional<std::string> capture_eva_event;  // "CaptureEvaEvent"
    bool repairable = true;  // "Repairable"
    bool can_be_occupied = false;  // "CanBeOccupied"
    bool leave_rubble = false;  // "LeaveRubble"
    bool crate_beneath = false;  // "CrateBeneath"
    bool crate_beneath_is_money = false;  // "CrateBeneathIsMoney"
    bool can_occupy_fire = false;  // "CanOccupyFire"
    bool show_occupant_pips = true;  // "ShowOccupantPips"
    bool bridge_repair_hut = false;  // "BridgeRepairHut"
    bool laser_fence = false;  // "LaserFence"
    bool laser_fence_post = false;  // "LaserFencePost"
    bool firestorm_wall = false;  // "FirestormWall"
    std::int32_t passengers = 0;  // "Passengers"
    double size = 1.0;  // "Size"
    double size_limit = 0.0;  // "SizeLimit"
    bool open_topped = false;  // "OpenTopped"
    std::int32_t ifv_mode = 0;  // "IFVMode"
    std::int32_t open_transport_weapon = -1;  // "OpenTransportWeapon"
    bool deploy_fire = false;  // "DeployFire"
    std::int32_t undeploy_delay = -1;  // "UndeployDelay"
    std::int32_t fire_angle = 8;  // "FireAngle"
    std::int32_t deploy_fire_weapon = 1;  // "DeployFireWeapon"
    std::int32_t max_number_occupants = 0;  // "MaxNumberOccupants"
    bool occupier = false;  // "Occupier"
    bool assaulter = false;  // "Assaulter"
    bool thief = false;  // "Thief"
    bool vehicle_thief = false;  // "VehicleThief"
    bool pips_draw_for_all = false;  // "PipsDrawForAll"
    std::int32_t pip_wrap = 0;  // "PipWrap"
    bool unit_absorb = false;  // "UnitAbsorb"
    bool infantry_absorb = false;  // "InfantryAbsorb"
    bool grinding = false;  // "Grinding"
    bool bunkerable = false;  // "Bunkerable"
    std::int32_t naval_targeting = 0;  // "NavalTargeting"
    std::int32_t land_targeting = 0;  // "LandTargeting"
    bool underwater = false;  // "Underwater"
    bool parasiteable = false;  // "Parasiteable"
    std::int32_t suppression_threshold = 0;  // "SuppressionThreshold"
    bool reselect_if_limboed = false;  // "ReselectIfLimboed"
    bool rejoin_team_if_limboed = false;  // "RejoinTeamIfLimboed"
    bool unnatural = false;  // "Unnatural"
    bool natural = false;  // "Natural"
    bool pushy = false;  // "Pushy"
    bool berserk_friendly = false;  // "BerserkFriendly"
    bool mobile_fire = true;  // "MobileFire"
    bool hunter_seeker = false;  // "HunterSeeker"
    bool non_vehicle = false;  // "NonVehicle"
    bool em_pulse_cannon = false;  // "EMPulseCannon"
    bool tick_tank = false;  // "TickTank"
    bool artillary = false;  // "Artillary"
    bool jump_jet_turn = false;  // "JumpJetTurn"
    bool has_turret_tooltips = false;  // "HasTurretTooltips"
    bool drainable = false;  // "Drainable"
    std::int32_t produce_cash_startup = 0;  // "ProduceCashStartup"
    std::int32_t produce_cash_amount = 0;  // "ProduceCashAmount"
    std::int32_t produce_cash_delay = 0;  // "ProduceCashDelay"
    bool overpowerable = false;  // "Overpowerable"
    bool attack_friendlies = false;  // "AttackFriendlies"
    bool attack_cursor_on_friendlies = false;  // "AttackCursorOnFriendlies"
    bool sabotage_cursor = false;  // "SabotageCursor"
    bool c4 = false;  // "C4"
    bool can_c4 = false;  // "CanC4"
    bool eligible_for_delay_kill = false;  // "EligibleForDelayKill"
    bool invisible = false;  // "Invisible"
    bool legal_target = true;  // "LegalTarget"
    bool invisible_in_game = false;  // "InvisibleInGame"
    bool place_anywhere = false;  // "PlaceAnywhere"
    std::optional<std::string> to_tile;  // "ToTile"
    bool unit_repair = false;  // "UnitRepair"
    bool unit_reload = false;  // "UnitReload"
    bool bunker = false;  // "Bunker"
    bool helipad = false;  // "Helipad"
    std::int32_t number_of_docks = 1;  // "NumberOfDocks"
    bool toggle_power = false;  // "TogglePower"
    std::int32_t infantry_gain_self_heal = 0;  // "InfantryGainSelfHeal"
    std::int32_t units_gain_self_heal = 0;  // "UnitsGainSelfHeal"
    bool powered = false;  // "Powered"
    bool powered_special = false;  // "PoweredSpecial"
    bool can_disguise = false;  // "CanDisguise"
    bool perma_disguise = false;  // "PermaDisguise"
    bool detect_disguise = false;  // "DetectDisguise"
    bool disguise_when_still = false;  // "DisguiseWhenStill"
    bool wall = false;  // "Wall"
    bool unsellable = false;  // "Unsellable"
    bool click_repairable = true;  // "ClickRepairable"
    bool selectable = true;  // "Selectable"
    bool is_selectable_combatant = false;  // "IsSelectableCombatant"
    bool reveal_to_all = false;  // "RevealToAll"
    bool water_bound = false;  // "WaterBound"
    bool naval = false;  // "Naval"
    std::int32_t number_impassable_rows = -1;  // "NumberImpassableRows"
    bool has_spotlight = false;  // "HasSpotlight"
    Coord3 natural_particle_location{};  // "NaturalParticleLocation"
    bool close_range = false;  // "CloseRange"
    bool stupid_hunt = false;  // "StupidHunt"
    bool default_to_guard_area = false;  // "DefaultToGuardArea"
    bool cyborg = false;  // "Cyborg"
    bool is_web_immune = false;  // "IsWebImmune"
    bool use_own_name = false;  // "UseOwnName"
    Coord3 damage_smoke_offset{};  // "DamageSmokeOffset"
    bool dam_smk_off_scrn_rel = false;  // "DamSmkOffScrnRel"
    Coord3 destroy_smoke_offset{};  // "DestroySmokeOffset"
    Coord3 refinery_smoke_offset_one{};  // "RefinerySmokeOffsetOne"
    Coord3 refinery_smoke_offset_two{};  // "RefinerySmokeOffsetTwo"
    Coord3 refinery_smoke_offset_three{};  // "RefinerySmokeOffsetThree"
    Coord3 refinery_smoke_offset_four{};  // "RefinerySmokeOffsetFour"
    std::int32_t refinery_smoke_frames = 25;  // "RefinerySmokeFrames"
    bool has_radial_indicator = false;  // "HasRadialIndicator"
    bool concentric_radial_indicator = false;  // "ConcentricRadialIndicator"
    std::int32_t psychic_detection_radius = 0;  // "PsychicDetectionRadius"
    bool sensor_array = false;  // "SensorArray"
    bool sensors = false;  // "Sensors"
    std::int32_t sensors_sight = 0;  // "SensorsSight"
    std::int32_t detect_disguise_range = 0;  // "DetectDisguiseRange"
    bool no_shadow = false;  // "NoShadow"
    bool cloakable = false;  // "Cloakable"
    std::int32_t cloaking_speed = 7;  // "CloakingSpeed"
    bool cloak_stop = false;  // "CloakStop"
    std::int32_t cloak_radius_in_cells = 20;  // "CloakRadiusInCells"
    bool cloak_generator = false;  // "CloakGenerator"

    std::string armor = "none";  // "Armor"
    std::int32_t armor_index = 0;
    std::optional<SelfHealGainType> self_heal_gain_type;  // "SelfHealGainType" (Pellux)
    std::array<bool, kVeteranAbilityCount> veteran_abilities{};  // "VeteranAbilities"
    std::array<bool, kVeteranAbilityCount> elite_abilities{};  // "EliteAbilities"
    std::string alpha_image;  // "AlphaImage"
    std::int32_t techno_category = -1;  // "Category"
    std::optional<std::string> shield_type;  // "ShieldType" (Pellux)
    std::vector<std::string> digital_display_types;  // "DigitalDisplayTypes" (Pellux)
    std::optional<bool> digital_display_health_fake_at_disguise;  // (Pellux)
    std::int32_t speed = 0;  // "Speed", 0..100
    std::int32_t weight = 65536;  // "Weight", 16.16
    std::optional<std::int32_t> laser_target_color;  // (Pellux)
    std::optional<Rgb8> airstrike_line_color;  // (Pellux)
    double roll_angle = 0.5235987755982988;  // "RollAngle", radians
    std::int32_t pitch_angle = 22876;  // "PitchAngle", radians in 16.16
    std::int32_t ai_build_limit = 2147483647;  // (Moltar)
    TargetZoneScanType target_zone_scan_type = TargetZoneScanType::Same;  // (Pellux)
    std::uint8_t ai_planning_count = 0;  // (Moltar), buildings
    std::vector<std::string> voice_die;  // "VoiceDie"
    std::vector<std::string> die_sound;  // "DieSound"
    std::optional<std::string> turret_anim;  // "TurretAnim", upper case
    std::optional<std::string> turret_anim_damaged;  // "TurretAnimDamaged", upper case
    std::optional<std::int32_t> guard_range;  // "GuardRange", leptons << 8
    std::optional<std::int32_t> air_range_bonus;  // "AirRangeBonus", leptons << 8
    bool no_manual_fire = false;  // (Ozzar)
    bool immune_to_abduction = false;  // (Ozzar)
    bool ignores_firestorm = false;  // (Ozzar)
    bool passengers_by_size = true;  // (Ozzar)
    bool saboteur = false;  // (Ozzar)
    std::optional<bool> keep_alive;  // (Ozzar)
    VhpScan vhp_scan = VhpScan::None;  // "VHPScan"
    std::int32_t deploy_time = 0;  // "DeployTime", frames
    std::int32_t gate_close_delay = 0;  // "GateCloseDelay", frames
    LocomotorKind locomotor = LocomotorKind::Teleport;  // "Locomotor"
    SpeedType speed_type = SpeedType::Invalid;  // "SpeedType"
    MovementZone movement_zone = MovementZone::Normal;  // "MovementZone"
    std::uint8_t movement_restricted_to = 255;  // "MovementRestrictedTo", land type
    bool amberite_heal = false;  // (Ozzar)
    bool jump_jet = false;  // "JumpJet"
    JumpjetParams jumpjet;
    std::uint8_t deploy_facing = 128;  // "DeployFacing", 0..7 × 32
    std::int32_t factory = 0;  // "Factory", object kind
    std::optional<Coord3> exit_coord;  // "ExitCoord"
    PipScale pip_scale = PipScale::None;  // "PipScale"
    bool wreck = false;  // (Thrane)
    bool has_stupid_guard_mode = false;  // "HasStupidGuardMode", buildings (default true)
    std::optional<bool> allow_airstrike;  // (Pellux)
    std::optional<std::vector<std::int32_t>> debris_maximums;  // "DebrisMaximums"
    std::int32_t gap_radius_in_cells = 0;  // signed 8 bits outside Ozzar mode
    std::int32_t super_gap_radius_in_cells = 0;
    // House masks against the rule set's house types: `house_index` gives a
    // name's index (-2 for "<random>") or none.
    template <typename Lookup>
    HouseMasks derive_house_masks(Lookup&& house_index) const;
};

// Bit `index mod 32` on the 32-bit wrap: "<random>" (-2) sets bit 30 and no
// index shifts by a negative count.
constexpr std::uint32_t house_bit(std::int32_t index) {
    return std::uint32_t{1} << (static_cast<std::uint32_t>(index) % 32u);
}

template <typename Lookup>
HouseMasks ObjectType::derive_house_masks(Lookup&& house_index) const {
    auto mask_of = [&](const std::vector<std::string>& names) {
        std::uint32_t mask = 0;
        for (const auto& n : names) {
            if (std::optional<std::int32_t> i = house_index(std::string_view(n))) mask |= house_bit(*i);
        }
        return mask;
    };
    HouseMasks m;
    m.owner_mask = mask_of(owner);
    m.required_mask =
        (required_houses.empty() && !required_houses_given_empty) ? 0xFFFFFFFFu : mask_of(required_houses);
    m.forbidden_mask = mask_of(forbidden_houses);
    return m;
}

}  // namespace zarnik::rules::model
