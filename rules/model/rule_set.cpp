#include "rules/model/rule_set.h"

#include <limits>

#include "util/fatal.h"
#include "util/classic/string_routines.h"

namespace zarnik::rules::model {

namespace {

std::atomic<std::uint64_t> g_serials{0};

bool is_none_name(std::string_view name) {
    return util::classic::eq_ignore_ascii_case(name, "none") || util::classic::eq_ignore_ascii_case(name, "<none>");
}

// Upper-cased exact lookup in a map whose keys are upper case.
template <typename V>
const V* find_upper(const NameMap<V>& map, std::string_view name) {
    return util::classic::with_ascii_uppercase(name, [&](std::string_view key) -> const V* {
        auto it = map.find(key);
        return it == map.end() ? nullptr : &it->second;
    });
}

// Exact first, then the first key (in the map's order) equal with ASCII
// letters folded.
template <typename V>
const V* find_folded(const NameMap<V>& map, std::string_view name) {
    if (auto it = map.find(name); it != map.end()) return &it->second;
    for (const auto& [key, value] : map) {
        if (util::classic::eq_ignore_ascii_case(key, name)) return &value;
    }
    return nullptr;
}

template <typename T>
std::optional<std::size_t> scan_folded(const std::vector<T>& list, std::string_view name, auto&& name_of) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (util::classic::eq_ignore_ascii_case(name_of(list[i]), name)) return i;
    }
    return std::nullopt;
}

template <typename H>
std::optional<H> copy_of(const H* h) {
    if (!h) return std::nullopt;
    return *h;
}

}  // namespace

std::uint64_t next_rule_set_serial() { return g_serials.fetch_add(1, std::memory_order_relaxed) + 1; }

const std::vector<std::optional<VoxelAnimTypeId>>& debris_ids(const DebrisIds& ids) {
    if (const auto* borrowed = std::get_if<0>(&ids)) return **borrowed;
    return std::get<1>(ids);
}

// ---- Object types ----

std::optional<TypeHandle> RuleSet::type_handle(std::string_view name) const {
    return copy_of(find_upper(type_handles, name));
}

const ObjectType& RuleSet::object_at(TypeHandle h) const {
    ZARNIK_ASSERT(index_of(h) < object_types.size(), "type handle within the object type list");
    return object_types[index_of(h)];
}

const ObjectType* RuleSet::object(std::string_view name) const {
    auto h = type_handle(name);
    return h ? &object_at(*h) : nullptr;
}

std::optional<TypeHandle> RuleSet::type_handle_in_category(ObjectCategory c, std::string_view name) const {
    return copy_of(find_upper(category_handles[c], name));
}

const ObjectType* RuleSet::object_in_category(ObjectCategory c, std::string_view name) const {
    auto h = type_handle_in_category(c, name);
    return h ? &object_at(*h) : nullptr;
}

std::optional<std::int32_t> RuleSet::type_array_index(ObjectCategory c, std::string_view name) const {
    return copy_of(find_upper(category_positions[c], name));
}

const ObjectType* RuleSet::type_array_at(ObjectCategory c, std::int32_t index) const {
    const auto& list = type_lists[static_cast<std::size_t>(c)];
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
    return object_in_category(c, list[static_cast<std::size_t>(index)]);
}

const ObjectType* RuleSet::native_techno_type_exact(std::string_view name) const {
    for (auto it = native_techno_types.rbegin(); it != native_techno_types.rend(); ++it) {
        if (it->name == name) return it->handle ? &object_at(*it->handle) : nullptr;
    }
    return nullptr;
}

const ObjectType* RuleSet::ozzar_find_techno_type(std::string_view name) const {
    if (is_none_name(name)) return nullptr;
    const std::uint32_t* pos = find_upper(native_techno_positions, name);
    if (!pos) return nullptr;
    ZARNIK_ASSERT(*pos < native_techno_types.size(), "native techno position within the native techno list");
    const auto& entry = native_techno_types[*pos];
    return entry.handle ? &object_at(*entry.handle) : nullptr;
}

std::optional<std::int32_t> RuleSet::ozzar_find_building(std::string_view name) const {
    if (is_none_name(name)) return std::nullopt;
    auto pos = scan_folded(type_lists[3], name, [](const std::string& s) -> std::string_view { return s; });
    if (!pos) return std::nullopt;
    if (*pos > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        util::fatal("BuildingTypes exceeds native i32 index space");
    return static_cast<std::int32_t>(*pos);
}

const ObjectType* RuleSet::ai_trigger_object(std::string_view name) const {
    return util::classic::with_ascii_uppercase(name, [&](std::string_view key) -> const ObjectType* {
        for (ObjectCategory c : kObjectCategories) {
            const auto& map = category_handles[c];
            if (auto it = map.find(key); it != map.end()) return &object_at(it->second);
        }
        return nullptr;
    });
}

const ObjectType* RuleSet::task_force_member_object(std::string_view name) const {
    return util::classic::with_ascii_uppercase(name, [&](std::string_view key) -> const ObjectType* {
        for (ObjectCategory c : {ObjectCategory::Infantry, ObjectCategory::Vehicle, ObjectCategory::Aircraft}) {
            const auto& map = category_handles[c];
            if (auto it = map.find(key); it != map.end()) return &object_at(it->second);
        }
        return nullptr;
    });
}

// ---- Weapons, warheads, projectiles ----

std::optional<WeaponHandle> RuleSet::weapon_handle(std::string_view name) const {
    return copy_of(find_folded(weapon_handles, name));
}

const WeaponType& RuleSet::weapon_at(WeaponHandle h) const {
    ZARNIK_ASSERT(index_of(h) < weapon_records.size(), "weapon handle within the weapon list");
    return weapon_records[index_of(h)];
}

const WeaponType* RuleSet::weapon(std::string_view name) const {
    auto h = weapon_handle(name);
    return h ? &weapon_at(*h) : nullptr;
}

std::optional<WarheadHandle> RuleSet::warhead_handle(std::string_view name) const {
    return copy_of(find_folded(warhead_handles, name));
}

const WarheadType& RuleSet::warhead_at(WarheadHandle h) const {
    ZARNIK_ASSERT(index_of(h) < warhead_records.size(), "warhead handle within the warhead list");
    return warhead_records[index_of(h)];
}

const WarheadType* RuleSet::warhead(std::string_view name) const {
    auto h = warhead_handle(name);
    return h ? &warhead_at(*h) : nullptr;
}

std::optional<ProjectileHandle> RuleSet::projectile_handle(std::string_view name) const {
    return copy_of(find_folded(projectile_handles, name));
}

const ProjectileType& RuleSet::projectile_at(ProjectileHandle h) const {
    ZARNIK_ASSERT(index_of(h) < projectile_records.size(), "projectile handle within the projectile list");
    return projectile_records[index_of(h)];
}

const ProjectileType* RuleSet::projectile(std::string_view name) const {
    auto h = projectile_handle(name);
    return h ? &projectile_at(*h) : nullptr;
}

const WeaponType* RuleSet::weapon_by_array_index(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= weapon_array.size()) return nullptr;
    const auto& slot = weapon_array[static_cast<std::size_t>(index)];
    if (!slot.present) return nullptr;
    return weapon(slot.name);
}

const WarheadType* RuleSet::weapon_warhead(const WeaponType& w) const {
    if (w.parts.serial == serial) return w.parts.warhead ? &warhead_at(*w.parts.warhead) : nullptr;
    return w.warhead ? warhead(*w.warhead) : nullptr;
}

const ProjectileType* RuleSet::weapon_projectile(const WeaponType& w) const {
    if (w.parts.serial == serial) return w.parts.projectile ? &projectile_at(*w.parts.projectile) : nullptr;
    return w.projectile ? projectile(*w.projectile) : nullptr;
}

// ---- Super weapons and smaller records ----

const SuperWeaponType* RuleSet::super_weapon(std::string_view name) const { return find_folded(super_weapons, name); }

std::optional<std::size_t> RuleSet::super_weapon_index(std::string_view name) const {
    return scan_folded(super_weapon_names, name, [](const std::string& s) -> std::string_view { return s; });
}

const OzzarSuperWeaponMetadata* RuleSet::super_weapon_metadata(std::string_view name) const {
    return util::classic::with_ascii_uppercase(name, [&](std::string_view key) -> const OzzarSuperWeaponMetadata* {
        auto it = ozzar_super_weapon_metadata.find(key);
        return it == ozzar_super_weapon_metadata.end() ? nullptr : &it->second;
    });
}

std::optional<VoxelAnimTypeId> RuleSet::voxel_anim_type_id_by_name(std::string_view name) const {
    return copy_of(find_upper(voxel_anim_type_ids, name));
}

std::optional<ParticleSystemTypeId> RuleSet::ps_type_id_by_name(std::string_view name) const {
    return copy_of(find_upper(particle_system_ids, name));
}

std::optional<ParticleTypeId> RuleSet::p_type_id_by_name(std::string_view name) const {
    auto pos = scan_folded(particle_types, name, [](const ParticleType& p) -> std::string_view { return p.name; });
    if (!pos) return std::nullopt;
    return ParticleTypeId{static_cast<std::uint32_t>(*pos)};
}

const TerrainObjectType* RuleSet::terrain_object_type_case_insensitive(std::string_view name) const {
    return find_upper(terrain_object_types, name);
}

void RuleSet::install_map_terrain_type(TerrainObjectType record) {
    std::string key = record.name;
    util::classic::detail::ascii_uppercase_in_place(key.data(), key.size());
    terrain_object_types.insert_or_assign(std::move(key), std::move(record));
}

// ---- Handle caches ----

namespace {

ResolvedDebris resolve_debris(const RuleSet& rs, const std::vector<std::string>& names) {
    ResolvedDebris out;
    out.ids.reserve(names.size());
    for (const auto& n : names) out.ids.push_back(rs.voxel_anim_type_id_by_name(n));
    out.serial = rs.serial;
    return out;
}

std::optional<WeaponHandle> resolve_weapon(const RuleSet& rs, const std::optional<std::string>& name) {
    return name ? rs.weapon_handle(*name) : std::nullopt;
}

}  // namespace

DebrisIds RuleSet::object_debris_types(const ObjectType& t) const {
    if (t.resolved_debris.serial == serial) return &t.resolved_debris.ids;
    return std::move(resolve_debris(*this, t.debris_types).ids);
}

DebrisIds RuleSet::warhead_debris_types(const WarheadType& w) const {
    if (w.resolved_debris.serial == serial) return &w.resolved_debris.ids;
    return std::move(resolve_debris(*this, w.debris_types).ids);
}

void RuleSet::resolve_handles() {
    for (auto& t : object_types) {
        TypeWeapons w;
        w.primary = resolve_weapon(*this, t.primary);
        w.secondary = resolve_weapon(*this, t.secondary);
        for (const auto& n : t.weapon_slot_names) w.weapon_slots.push_back(resolve_weapon(*this, n));
        for (const auto& n : t.elite_weapon_slot_names) w.elite_weapon_slots.push_back(resolve_weapon(*this, n));
        w.serial = serial;
        t.weapons = std::move(w);
    }
    for (auto& w : weapon_records) {
        WeaponParts p;
        p.warhead = w.warhead ? warhead_handle(*w.warhead) : std::nullopt;
        p.projectile = w.projectile ? projectile_handle(*w.projectile) : std::nullopt;
        p.serial = serial;
        w.parts = p;
    }
    for (auto& t : object_types) t.resolved_debris = resolve_debris(*this, t.debris_types);
    for (auto& w : warhead_records) w.resolved_debris = resolve_debris(*this, w.debris_types);
}

// ---- Projection steps ----

std::vector<std::string> RuleSet::registered_only(ObjectCategory c, const std::vector<std::string>& names) const {
    std::vector<std::string> out;
    for (const auto& n : names) {
        if (type_handle_in_category(c, n)) out.push_back(n);
    }
    return out;
}

void RuleSet::set_build_const_types(const std::vector<std::string>& names) {
    refs.build_const = registered_only(ObjectCategory::Building, names);
    for (auto& t : object_types) t.construction_yard = false;
    for (const auto& n : refs.build_const) {
        if (auto h = type_handle_in_category(ObjectCategory::Building, n)) {
            object_types[index_of(*h)].construction_yard = true;
        }
    }
}

}  // namespace zarnik::rules::model
