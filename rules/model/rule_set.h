#pragma once
// The projected rules of one match: every object type, weapon, warhead,
// projectile, super weapon and the smaller rule records, looked up by name,
// category, position and handle.
//
// The projection of the stacked rule layers fills the tables, assigns the
// serial and resolves the handle caches last; from then on the rule set is
// read-only and shared by every thread. Lookups never fail: an unknown or
// empty name gives none. Keys of the upper-case maps hold no ASCII lower-case
// letter; the weapon, warhead, projectile and super weapon maps keep names as
// the rules spell them and find a name exactly first, then with ASCII letters
// folded. Handle maps hash with the deterministic lookup hasher, so their
// iteration order is the same in every run of one build.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "rules/extensions/switches.h"
#include "rules/model/country_rules.h"
#include "rules/model/general_rules.h"
#include "rules/model/handles.h"
#include "rules/model/object_type.h"
#include "rules/model/sound_names.h"
#include "rules/model/type_records.h"
#include "rules/model/type_reference_values.h"
#include "util/save/lookup_hash.h"

namespace zarnik::rules::model {

template <typename V>
using NameMap = std::unordered_map<std::string, V, util::save::lookup_hash::Hash<std::string>, std::equal_to<>>;

// Four maps, one per object category in category order, from an upper-case
// type name to a value.
template <typename V>
struct CategoryIndex {
    std::array<NameMap<V>, 4> maps;
    NameMap<V>& operator[](ObjectCategory c) { return maps[static_cast<std::size_t>(c)]; }
    const NameMap<V>& operator[](ObjectCategory c) const { return maps[static_cast<std::size_t>(c)]; }
};

// One entry of the native techno list: a name as spelled and its type, if any.
struct NativeTechnoEntry {
    std::string name;
    std::optional<TypeHandle> handle;
};

// A list borrowed from a cache or built for the call.
using DebrisIds = std::variant<const std::vector<std::optional<VoxelAnimTypeId>>*,
                               std::vector<std::optional<VoxelAnimTypeId>>>;
const std::vector<std::optional<VoxelAnimTypeId>>& debris_ids(const DebrisIds& ids);

// Iteration over a handle map's (name, record) pairs, in the map's order.
template <typename Handle, typename Record>
class EntryRange {
public:
    using MapIt = typename NameMap<Handle>::const_iterator;
    class iterator {
    public:
        using value_type = std::pair<std::string_view, const Record&>;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        iterator(MapIt it, const std::vector<Record>* records) : it_(it), records_(records) {}
        value_type operator*() const { return {it_->first, (*records_)[index_of(it_->second)]}; }
        iterator& operator++() {
            ++it_;
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++it_;
            return old;
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.it_ == b.it_; }

    private:
        MapIt it_{};
        const std::vector<Record>* records_ = nullptr;
    };
    EntryRange(const NameMap<Handle>& map, const std::vector<Record>& records) : map_(map), records_(records) {}
    iterator begin() const { return {map_.begin(), &records_}; }
    iterator end() const { return {map_.end(), &records_}; }

private:
    const NameMap<Handle>& map_;
    const std::vector<Record>& records_;
};

// The sorted entry view of the configuration hash: (upper-cased name, value)
// ordered by the upper-cased name, then by the name as spelled.
template <typename Range, typename Project>
auto by_upper_id(const Range& entries, Project project) {
    using Value = std::invoke_result_t<Project&, decltype((*entries.begin()).second)>;
    struct Row {
        std::string upper;
        std::string_view name;
        Value value;
    };
    std::vector<Row> rows;
    for (auto [name, record] : entries) {
        std::string upper(name);
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        rows.push_back(Row{std::move(upper), name, project(record)});
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.upper != b.upper) return a.upper < b.upper;  // std::string compares bytes as unsigned
        return a.name < b.name;
    });
    std::vector<std::pair<std::string, Value>> out;
    out.reserve(rows.size());
    for (auto& r : rows) out.emplace_back(std::move(r.upper), std::move(r.value));
    return out;
}

// A house's cost factors: the cost multipliers of the five cost kinds, then
// the factory-plant multipliers of the five kinds. Kinds: 0 infantry,
// 1 vehicle, 2 aircraft, 3 building, 4 defense.
struct HouseCostFactors {
    std::array<float, 5> cost{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    std::array<float, 5> plant{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

    // c × plant[k] × cost[k] in the masked chop arithmetic, truncated to i32
    // (0 when not finite or out of range).
    std::int32_t adjust(std::int32_t c, std::size_t kind) const;
    // The same with the plant factor 1 − (1 − plant[k]) × m, narrowed to a float first.
    std::int32_t ozzar_adjust(std::int32_t c, std::size_t kind, double plant_multiplier) const;
};

// The cost kind of a type: its category, defenses (BuildCat Combat) apart.
std::size_t cost_kind(const ObjectType& t);

struct BuildingDimensions {
    std::int32_t width = 0, depth = 0, height = 0;  // leptons
    friend bool operator==(const BuildingDimensions&, const BuildingDimensions&) = default;
};

// One animation type of the rules as the projection lists it.
struct AnimTypeReadState {
    std::string name;
    bool flag = false;
    friend bool operator==(const AnimTypeReadState&, const AnimTypeReadState&) = default;
};

struct RuleSet {
    // ---- Tables ----
    std::vector<ObjectType> object_types;
    NameMap<TypeHandle> type_handles;
    CategoryIndex<TypeHandle> category_handles;
    CategoryIndex<std::int32_t> category_positions;
    std::array<std::vector<std::string>, 4> type_lists;  // InfantryTypes, VehicleTypes, AircraftTypes, BuildingTypes

    std::vector<WeaponType> weapon_records;
    std::vector<WarheadType> warhead_records;
    std::vector<ProjectileType> projectile_records;
    NameMap<WeaponHandle> weapon_handles;
    NameMap<WarheadHandle> warhead_handles;
    NameMap<ProjectileHandle> projectile_handles;
    std::vector<WeaponArraySlot> weapon_array;

    NameMap<SuperWeaponType> super_weapons;
    std::vector<std::string> super_weapon_names;
    std::map<std::string, OzzarSuperWeaponMetadata, std::less<>> ozzar_super_weapon_metadata;

    NameMap<VoxelAnimTypeId> voxel_anim_type_ids;
    NameMap<ParticleSystemTypeId> particle_system_ids;
    std::vector<ParticleType> particle_types;
    NameMap<TerrainObjectType> terrain_object_types;

    std::vector<NativeTechnoEntry> native_techno_types;
    NameMap<std::uint32_t> native_techno_positions;

    TypeReferenceValues refs;
    GeneralRules general;
    std::optional<std::string> prism_type;  // "PrismType"
    double c4_delay = 0.03;                 // "C4Delay", minutes
    MissileSpawnRules missile_spawn;
    std::set<TypeHandle> ozzar_prerequisite_alternates;
    // The art heights ("Height") of the art registry, by upper-case image name.
    NameMap<std::int32_t> art_heights;
    // Switches of the projection: Ozzar rules in force; Moltar costs in force.
    bool ozzar_rules = false;
    bool moltar_costs = false;
    // The extension switches this projection decided, the classic launch
    // flag, and the content hash of the processed layers it was built from.
    extensions::ExtensionPlays extension_plays;
    bool classic_launch = false;
    std::uint64_t layer_content_hash = 0;

    std::uint64_t serial = 0;

    // Sound names: the table, and the sources it is built from besides the
    // records (the mind-control sounds, two further names of the projection,
    // the overlay sounds by overlay index).
    SoundNames sound_names;
    std::array<std::optional<std::string>, 3> mind_control_sounds;
    std::array<std::optional<std::string>, 2> further_sounds;
    std::vector<std::optional<std::string>> overlay_sounds;

    // Countries and sides.
    std::vector<std::string> country_names;  // registry order; a CountryIdx indexes it
    std::unordered_map<std::string, CountryRules> country_rules_by_name;
    NameMap<CountryIdx> country_index_map;     // upper-case names
    NameMap<CountryIdx> house_name_index_map;  // upper-case names
    std::vector<std::optional<SideIdx>> country_sides;
    NameMap<SideIdx> side_index_map;  // upper-case names
    std::vector<SideRules> sides;
    SideFallbacks side_fallbacks;
    // Power plants by side kind: ZAZPowerPlant; ZidRegularPower, ZidAdvancedPower; ThirdPowerPlant.
    std::optional<std::string> zaz_power_plant, zid_regular_power, zid_advanced_power, third_power_plant;
    CommanderFeedback commander_feedback_settings;

    // ---- Object types ----
    std::optional<TypeHandle> type_handle(std::string_view name) const;
    const ObjectType* object(std::string_view name) const;
    const ObjectType& object_at(TypeHandle h) const;
    std::optional<TypeHandle> type_handle_in_category(ObjectCategory c, std::string_view name) const;
    const ObjectType* object_in_category(ObjectCategory c, std::string_view name) const;
    std::optional<std::int32_t> type_array_index(ObjectCategory c, std::string_view name) const;
    const ObjectType* type_array_at(ObjectCategory c, std::int32_t index) const;
    std::optional<std::int32_t> building_type_index(std::string_view name) const {
        return type_array_index(ObjectCategory::Building, name);
    }
    const ObjectType* building_type_at(std::int32_t index) const {
        return type_array_at(ObjectCategory::Building, index);
    }
    const ObjectType* native_techno_type_exact(std::string_view name) const;
    const ObjectType* ozzar_find_techno_type(std::string_view name) const;
    std::optional<std::int32_t> ozzar_find_building(std::string_view name) const;
    const ObjectType* ai_trigger_object(std::string_view name) const;
    const ObjectType* task_force_member_object(std::string_view name) const;

    // ---- Weapons, warheads, projectiles ----
    std::optional<WeaponHandle> weapon_handle(std::string_view name) const;
    std::optional<WeaponHandle> weapon_index(std::string_view name) const { return weapon_handle(name); }
    const WeaponType* weapon(std::string_view name) const;
    const WeaponType& weapon_at(WeaponHandle h) const;
    std::optional<WarheadHandle> warhead_handle(std::string_view name) const;
    std::optional<WarheadHandle> warhead_index(std::string_view name) const { return warhead_handle(name); }
    const WarheadType* warhead(std::string_view name) const;
    const WarheadType& warhead_at(WarheadHandle h) const;
    std::optional<ProjectileHandle> projectile_handle(std::string_view name) const;
    std::optional<ProjectileHandle> projectile_index(std::string_view name) const { return projectile_handle(name); }
    const ProjectileType* projectile(std::string_view name) const;
    const ProjectileType& projectile_at(ProjectileHandle h) const;
    const WeaponType* weapon_by_array_index(std::int32_t index) const;
    const WarheadType* weapon_warhead(const WeaponType& w) const;
    const ProjectileType* weapon_projectile(const WeaponType& w) const;

    // ---- Super weapons and smaller records ----
    const SuperWeaponType* super_weapon(std::string_view name) const;
    std::optional<std::size_t> super_weapon_index(std::string_view name) const;
    const OzzarSuperWeaponMetadata* super_weapon_metadata(std::string_view name) const;
    std::optional<VoxelAnimTypeId> voxel_anim_type_id_by_name(std::string_view name) const;
    std::optional<ParticleSystemTypeId> ps_type_id_by_name(std::string_view name) const;
    std::optional<ParticleTypeId> p_type_id_by_name(std::string_view name) const;
    const TerrainObjectType* terrain_object_type_case_insensitive(std::string_view name) const;
    // Adds a terrain object type that only a map defines (before the match starts).
    void install_map_terrain_type(TerrainObjectType record);

    // ---- Costs and building facts ----
    // The two pad aircraft that come with an airfield, when aircraft are not separate.
    std::optional<std::pair<const ObjectType*, const ObjectType*>> bundled_pad_aircraft(std::string_view building) const;
    std::int32_t type_cost(const ObjectType& t) const;
    std::int32_t building_actual_cost(const ObjectType& t) const;
    std::int32_t adjusted_cost(const ObjectType& t, const HouseCostFactors* factors) const;
    std::int32_t cost_of(const ObjectType& t, const HouseCostFactors* factors) const;
    std::optional<std::string> building_free_unit(std::string_view building) const;
    bool is_build_tech(std::string_view name) const;
    bool harvester_can_dock_at(std::string_view harvester, std::string_view building) const;
    bool is_prism_type(const ObjectType& t) const;
    BuildingDimensions building_dimensions(const ObjectType& t) const;
    std::int32_t building_launch_height(const ObjectType& t) const;
    const ObjectType* first_building_type_for_overlay(std::uint8_t index,
                                                      const std::vector<std::string>& overlay_names) const;

    // ---- C4, super weapons and prerequisites ----
    // The missile parameters a rocket flies with, and whether they are the cruise missile's.
    std::pair<const MissileSpawnParams*, bool> rocket_block(std::string_view rocket) const;
    RocketTypeExt rocket_type_ext(std::string_view rocket) const;
    std::optional<std::int32_t> spawn_missile_wait_frames(std::string_view missile) const;
    std::int32_t c4_delay_frames() const;
    std::int32_t c4_flash_frames() const;
    const SuperWeaponTargetPolicy* super_weapon_target_policy(std::string_view name) const;
    bool super_weapon_uses_ai_targeting(std::string_view name) const;
    bool is_ozzar_prerequisite_alternate(ObjectCategory c, std::string_view name) const;

    // ---- Countries and sides ----
    std::optional<CountryIdx> country_index(std::string_view name) const;
    const CountryRules* country_rules(std::string_view name) const;
    std::optional<CountryIdx> country_index_of_name(std::string_view name) const;
    std::optional<CountryIdx> ozzar_find_country(std::string_view name) const;
    std::optional<std::string> scenario_country_name(std::optional<std::string_view> name) const;
    std::optional<CountryIdx> trigger_house_type_index(std::string_view name) const;
    std::optional<SideIdx> country_side_index(std::string_view name) const;
    std::optional<std::int32_t> country_side_index_raw(std::string_view name) const;
    std::optional<SideIdx> side_index(std::string_view name) const;
    // The house type index of a name: -2 for "<random>", -1 for no country.
    std::int32_t house_type_index(std::string_view name) const;

    bool country_multiplay(std::string_view name) const;
    bool country_multiplay_passive(std::string_view name) const;
    bool country_wall_owner(std::string_view name) const;
    float country_income_mult(std::string_view name) const;
    std::array<float, 5> country_cost_mults(std::string_view name) const;
    std::array<float, 3> country_speed_mults(std::string_view name) const;
    float country_armor_mult_for_type(std::string_view name, const ObjectType& t) const;
    float country_build_time_mult_for_type(std::string_view name, const ObjectType& t) const;
    std::array<double, 7> country_difficulty_biases(std::string_view name) const;
    std::int32_t country_color_scheme(std::string_view name) const;
    std::pair<std::optional<std::string>, std::optional<std::string>> country_display_name_sources(
        std::string_view name) const;
    std::optional<std::string> country_parent_name(std::string_view name) const;
    std::uint32_t country_owner_mask(std::string_view name) const;
    bool country_gives_bounty(std::string_view name) const;
    std::uint8_t country_degrades(std::string_view name) const;
    bool country_can_be_driven(std::string_view name) const;
    std::optional<std::vector<std::string>> country_start_in_multiplayer_types(std::string_view name) const;
    bool country_start_in_multiplayer_with_const(std::string_view name) const;
    bool country_starts_veteran(std::string_view name, const ObjectType& t) const;

    std::optional<std::string> country_flag_surface(std::string_view name) const;
    std::optional<std::string> country_insignia_pcx(CountryIdx index) const;
    std::optional<std::string> country_taunt_pattern_by_index(CountryIdx index) const;
    std::optional<std::string> country_status_key(std::string_view name) const;
    std::int32_t country_list_index(std::string_view name) const;
    std::int32_t country_random_weight(std::string_view name) const;
    std::int32_t country_ai_random_weight(std::string_view name) const;
    std::optional<std::string> country_parachute_anim(std::string_view name) const;
    std::optional<std::string> country_paradrop_aircraft(std::string_view name) const;
    std::optional<std::pair<std::vector<std::string>, std::vector<std::int32_t>>> country_paradrop_lists(
        std::string_view name) const;
    std::vector<std::int32_t> ozzar_power_plants(std::string_view country, std::int32_t side_kind) const;

    std::optional<std::string> side_disguise(std::int32_t side) const;
    std::optional<std::string> side_crew(std::int32_t side) const;
    std::optional<std::string> side_engineer(std::int32_t side) const;
    std::optional<std::string> side_technician(std::int32_t side) const;
    std::optional<std::pair<std::vector<std::string>, std::vector<std::int32_t>>> side_paradrop(std::int32_t side) const;
    std::optional<std::string> side_paradrop_aircraft(std::int32_t side) const;
    std::optional<std::optional<std::string>> side_parachute_override(std::int32_t side) const;
    std::optional<std::string> side_hunter_seeker(std::int32_t side) const;
    std::optional<std::pair<std::optional<std::string>, std::optional<std::string>>> side_graphical_text(
        std::int32_t side) const;
    std::optional<Rgb8> side_tooltip_color(std::int32_t side) const;
    std::optional<std::int32_t> side_message_text_color_index(std::int32_t side) const;
    std::optional<std::int32_t> side_eva_voice_index(std::int32_t side) const;
    std::optional<std::int32_t> side_survivor_divisor(std::int32_t side) const;
    std::optional<std::vector<std::int32_t>> side_base_defense_counts(std::int32_t side) const;
    std::vector<std::string> base_defense_types(std::int32_t side) const;

    bool structure_type_selectable(std::string_view name) const;
    CommanderFeedback commander_feedback() const { return commander_feedback_settings; }

    // ---- Animation types and art ----
    // The animation types in rules order (the position is the animation type
    // index) with their read flag, and the names of the rules' Animations list.
    std::vector<AnimTypeReadState> anim_type_read_states;
    std::set<std::string, std::less<>> animation_type_names;
    // [AI] AIBaseSpacing, clamped to -16..16 when the rule set is built.
    std::int32_t ai_base_spacing = 1;

    // ---- Sound names ----
    SoundName sound_name(std::string_view name) const { return sound_names.name(name); }
    // Builds a new table from the sources, in their fixed order, under a new serial.
    void rebuild_sound_names();

    // ---- Handle caches ----
    DebrisIds object_debris_types(const ObjectType& t) const;
    DebrisIds warhead_debris_types(const WarheadType& w) const;
    // Fills every cache of the records with this rule set's handles and serial.
    void resolve_handles();

    // ---- Iteration ----
    EntryRange<WeaponHandle, WeaponType> weapon_entries() const { return {weapon_handles, weapon_records}; }
    EntryRange<WarheadHandle, WarheadType> warhead_entries() const { return {warhead_handles, warhead_records}; }
    EntryRange<ProjectileHandle, ProjectileType> projectile_entries() const {
        return {projectile_handles, projectile_records};
    }

    // ---- Projection steps that the type references use ----
    // Stores the construction yards (registered buildings only) and marks them.
    void set_build_const_types(const std::vector<std::string>& names);
    // The names that the category index knows under the category, in order.
    std::vector<std::string> registered_only(ObjectCategory c, const std::vector<std::string>& names) const;

private:
    const std::int32_t* find_upper_art_height(std::string_view image) const;
    const ParadropList& general_paradrop(std::int32_t side) const;
};

}  // namespace zarnik::rules::model
