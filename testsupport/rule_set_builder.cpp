#include "testsupport/rule_set_builder.h"

#include "util/classic/string_routines.h"

namespace zarnik::testsupport {

using namespace rules::model;

namespace {
std::string upper(std::string s) {
    util::classic::detail::ascii_uppercase_in_place(s.data(), s.size());
    return s;
}
}  // namespace

RuleSetBuilder& RuleSetBuilder::type(ObjectCategory c, std::string name, TypeEdit edit) {
    ObjectType t;
    t.id = name;
    t.image = name;
    t.category = c;
    if (edit) edit(t);
    const TypeHandle h{static_cast<std::uint32_t>(rs_.object_types.size())};
    rs_.object_types.push_back(std::move(t));
    const std::string key = upper(name);
    rs_.type_handles.insert_or_assign(key, h);
    rs_.category_handles[c].insert_or_assign(key, h);
    auto& list = rs_.type_lists[static_cast<std::size_t>(c)];
    rs_.category_positions[c].insert_or_assign(key, static_cast<std::int32_t>(list.size()));
    list.push_back(name);
    rs_.native_techno_positions.insert_or_assign(key, static_cast<std::uint32_t>(rs_.native_techno_types.size()));
    rs_.native_techno_types.push_back({std::move(name), h});
    return *this;
}

RuleSetBuilder& RuleSetBuilder::listed_only(ObjectCategory c, std::string name) {
    rs_.type_lists[static_cast<std::size_t>(c)].push_back(std::move(name));
    return *this;
}

RuleSetBuilder& RuleSetBuilder::native_without_type(std::string name) {
    rs_.native_techno_positions.insert_or_assign(upper(name),
                                                 static_cast<std::uint32_t>(rs_.native_techno_types.size()));
    rs_.native_techno_types.push_back({std::move(name), std::nullopt});
    return *this;
}

RuleSetBuilder& RuleSetBuilder::weapon(std::string name, std::optional<std::string> warhead,
                                       std::optional<std::string> projectile) {
    rs_.weapon_handles.insert_or_assign(name, WeaponHandle{static_cast<std::uint32_t>(rs_.weapon_records.size())});
    rs_.weapon_array.push_back({name, true});
    WeaponType w;
    w.name = std::move(name);
    w.warhead = std::move(warhead);
    w.projectile = std::move(projectile);
    rs_.weapon_records.push_back(std::move(w));
    return *this;
}

RuleSetBuilder& RuleSetBuilder::warhead(std::string name, std::vector<std::string> debris) {
    rs_.warhead_handles.insert_or_assign(name,
                                         WarheadHandle{static_cast<std::uint32_t>(rs_.warhead_records.size())});
    WarheadType w;
    w.name = std::move(name);
    w.debris_types = std::move(debris);
    rs_.warhead_records.push_back(std::move(w));
    return *this;
}

RuleSetBuilder& RuleSetBuilder::projectile(std::string name) {
    rs_.projectile_handles.insert_or_assign(
        name, ProjectileHandle{static_cast<std::uint32_t>(rs_.projectile_records.size())});
    ProjectileType p;
    p.name = std::move(name);
    rs_.projectile_records.push_back(std::move(p));
    return *this;
}

RuleSetBuilder& RuleSetBuilder::super_weapon(std::string name, std::uint8_t kind) {
    rs_.super_weapon_names.push_back(name);
    SuperWeaponType sw;
    sw.name = name;
    if (kind < kSuperWeaponKindCount) sw.kind = static_cast<SuperWeaponKind>(kind);
    rs_.super_weapons.insert_or_assign(name, std::move(sw));
    return *this;
}

RuleSetBuilder& RuleSetBuilder::voxel_anim(std::string name) {
    const auto id = VoxelAnimTypeId{static_cast<std::uint32_t>(rs_.voxel_anim_type_ids.size())};
    rs_.voxel_anim_type_ids.insert_or_assign(upper(std::move(name)), id);
    return *this;
}

RuleSetBuilder& RuleSetBuilder::particle_system(std::string name) {
    const auto id = ParticleSystemTypeId{static_cast<std::uint32_t>(rs_.particle_system_ids.size())};
    rs_.particle_system_ids.insert_or_assign(upper(std::move(name)), id);
    return *this;
}

RuleSetBuilder& RuleSetBuilder::particle(std::string name) {
    rs_.particle_types.push_back(ParticleType{std::move(name)});
    return *this;
}

RuleSetBuilder& RuleSetBuilder::edit(std::function<void(RuleSet&)> f) {
    edits_.push_back(std::move(f));
    return *this;
}

RuleSet RuleSetBuilder::build_unresolved() {
    RuleSet out = rs_;
    for (auto& e : edits_) e(out);
    return out;
}

RuleSet RuleSetBuilder::build() {
    RuleSet out = build_unresolved();
    out.serial = next_rule_set_serial();
    out.resolve_handles();
    return out;
}

}  // namespace zarnik::testsupport
