#pragma once
// The voxel model plan: which VXL and HVA files the rule types would draw,
// decided while the rule layers are read and without opening any file.
//
// The plan is a small symbolic program. Conditions are boolean formulas over
// file facts (a VXL is present, a VXL or HVA was read and is valid);
// references say which planned file a model slot names, possibly chosen by a
// condition; allocations are the planned file loads, each retired under the
// condition that makes it unused. Every node is interned, so ids are handed
// out in a fixed order: the plan is saved and folded into the configuration
// hash, and the same reads must give the same ids on every machine.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "rules/ini/section_reader.h"
#include "util/save/saved.h"
#include "util/save/state_hasher.h"

namespace zarnik::rules::art {

using PlanId = std::uint32_t;

enum class LibraryKind : std::uint8_t { Vxl, Hva };
ZARNIK_SAVED_ENUM(LibraryKind, Vxl, Hva)

// One model library file to load; `image` is the model name in ASCII upper case.
struct LibraryRequest {
    LibraryKind kind = LibraryKind::Vxl;
    std::string image;
    friend auto operator<=>(const LibraryRequest&, const LibraryRequest&) = default;
    ZARNIK_SAVED(LibraryRequest, kind, image)
};

namespace condition_variant {
struct False {
    friend auto operator<=>(const False&, const False&) = default;
    ZARNIK_SAVED_UNIT(False)
};
struct True {
    friend auto operator<=>(const True&, const True&) = default;
    ZARNIK_SAVED_UNIT(True)
};
struct Present {
    LibraryRequest request;
    friend auto operator<=>(const Present&, const Present&) = default;
    ZARNIK_SAVED_NEWTYPE(Present, request)
};
struct Valid {
    LibraryRequest request;
    friend auto operator<=>(const Valid&, const Valid&) = default;
    ZARNIK_SAVED_NEWTYPE(Valid, request)
};
struct Not {
    PlanId operand = 0;
    friend auto operator<=>(const Not&, const Not&) = default;
    ZARNIK_SAVED_NEWTYPE(Not, operand)
};
struct And {
    PlanId left = 0;
    PlanId right = 0;
    friend auto operator<=>(const And&, const And&) = default;
    ZARNIK_SAVED_TUPLE(And, left, right)
};
struct Or {
    PlanId left = 0;
    PlanId right = 0;
    friend auto operator<=>(const Or&, const Or&) = default;
    ZARNIK_SAVED_TUPLE(Or, left, right)
};
}  // namespace condition_variant

// One node of a boolean formula; operand ids are smaller than the node's own.
struct Condition
    : std::variant<condition_variant::False, condition_variant::True, condition_variant::Present,
                   condition_variant::Valid, condition_variant::Not, condition_variant::And, condition_variant::Or> {
    using variant::variant;
    ZARNIK_SAVED_ONEOF(Condition)
};

namespace reference_variant {
struct Null {
    friend auto operator<=>(const Null&, const Null&) = default;
    ZARNIK_SAVED_UNIT(Null)
};
struct Allocation {
    PlanId id = 0;
    friend auto operator<=>(const Allocation&, const Allocation&) = default;
    ZARNIK_SAVED_NEWTYPE(Allocation, id)
};
struct Select {
    PlanId condition = 0;
    PlanId then = 0;
    PlanId otherwise = 0;
    friend auto operator<=>(const Select&, const Select&) = default;
    ZARNIK_SAVED_TUPLE(Select, condition, then, otherwise)
};
}  // namespace reference_variant

// The value of one model slot.
struct Reference : std::variant<reference_variant::Null, reference_variant::Allocation, reference_variant::Select> {
    using variant::variant;
    ZARNIK_SAVED_ONEOF(Reference)
};

struct Allocation {
    LibraryRequest request;
    PlanId retired = 0;  // condition under which the allocation is unused
    friend bool operator==(const Allocation&, const Allocation&) = default;
    ZARNIK_SAVED(Allocation, request, retired)
};

// The VXL and the HVA reference of one model part.
struct ModelPair {
    PlanId vxl = 0;
    PlanId hva = 0;
    friend bool operator==(const ModelPair&, const ModelPair&) = default;
    ZARNIK_SAVED(ModelPair, vxl, hva)
};

// One gun of a multi-turret vehicle.
struct ModelGunSlots {
    ModelPair turret;
    ModelPair barrel;
    friend bool operator==(const ModelGunSlots&, const ModelGunSlots&) = default;
    ZARNIK_SAVED(ModelGunSlots, turret, barrel)
};

inline constexpr std::size_t kMaxIndexedGuns = 18;

// The voxel model slots of one rule type.
struct ModelSlots {
    ModelPair main;       // the body
    ModelPair auxiliary;  // the single turret, or an alternate body
    ModelPair barrel;     // the single barrel
    std::vector<ModelGunSlots> indexed;

    // Slot ids in their fixed order: main, auxiliary, barrel (vxl then hva
    // each), then per gun turret.vxl, turret.hva, barrel.vxl, barrel.hva.
    std::vector<PlanId> references() const;
    std::vector<PlanId*> references_mut();

    friend bool operator==(const ModelSlots&, const ModelSlots&) = default;
    ZARNIK_SAVED(ModelSlots, main, auxiliary, barrel, indexed)
};

// What `VoxelModelPlan::load_generic` plans from one techno type.
struct GenericModelSource {
    std::string image;              // as written; upper-cased where requests are built
    std::int32_t turret_count = 0;  // "TurretCount"
    bool vehicle = false;
    bool apc = false;               // the rules name is exactly "APC"
    bool turret = false;            // "Turret"
    bool gattling = false;          // "IsGattling"
    bool no_spawn_alt = false;      // "NoSpawnAlt"
};

class VoxelModelPlan {
public:
    static constexpr PlanId kFalse = 0;
    static constexpr PlanId kTrue = 1;
    static constexpr PlanId kNull = 0;

    VoxelModelPlan();

    // Interning and algebra.
    PlanId condition(const Condition& c);
    PlanId reference(const Reference& r);
    PlanId negate(PlanId c);
    PlanId combine(PlanId a, PlanId b, bool is_and);
    void terms(PlanId c, bool is_and, std::set<PlanId>& out) const;
    PlanId assuming(PlanId r, PlanId c, bool value);
    PlanId select(PlanId c, PlanId then, PlanId otherwise);

    // Planning.
    PlanId allocate(LibraryKind kind, std::string_view image);
    void retire(PlanId r, PlanId c);
    void clear(ModelPair& pair, PlanId c);
    PlanId replace_pair(ModelPair& pair, std::string_view image, PlanId when, bool retire_old);
    PlanId optional_pair(ModelPair& pair, std::string_view image, PlanId when, bool retire_old);
    // The generic techno model policy; `ozzar_way` is the thread's Ozzar
    // reading mode, decided by the caller.
    void load_generic(ModelSlots& slots, const GenericModelSource& source, bool ozzar_way);

    // Every requested file: allocations in id order (retired included), then
    // the requests of `Present` and `Valid` conditions in id order.
    std::vector<const LibraryRequest*> requests() const;

    // Keeps only what the slots reach and rewrites their ids; the order of the
    // slots decides the new ids.
    void compact(std::span<ModelSlots* const> slots);

    // Structural checks of a restored plan. They run in time linear in the
    // plan and without recursion. A plan whose formulas nest deeper than
    // `kMaxNesting`, or whose references branch into more than `kMaxPaths`
    // paths, is refused, so that the algebra stays shallow and bounded when
    // it works on a restored plan again.
    static constexpr std::size_t kMaxNesting = 4096;
    static constexpr std::uint32_t kMaxPaths = 1u << 16;
    bool validate() const;
    bool valid_slots(const ModelSlots& slots) const;

    void hash(util::save::StateHasher& h) const;

    friend bool operator==(const VoxelModelPlan& a, const VoxelModelPlan& b) {
        return a.conditions == b.conditions && a.references == b.references && a.allocations == b.allocations;
    }

    // Saved fields; the indexes are caches rebuilt on the next interning.
    std::vector<Condition> conditions;
    std::vector<Reference> references;
    std::vector<Allocation> allocations;
    ZARNIK_SAVED(VoxelModelPlan, conditions, references, allocations)

private:
    const Condition& condition_at(PlanId c) const;
    const Reference& reference_at(PlanId r) const;

    std::map<Condition, PlanId> condition_index_;
    std::map<Reference, PlanId> reference_index_;
};

// A plan with the truth of each condition, as the voxel catalog decided it.
struct ResolvedPlan {
    const VoxelModelPlan* plan = nullptr;
    std::vector<bool> truth;

    // The allocation a slot resolves to, or none.
    std::optional<Allocation> library(PlanId r) const;
};

namespace voxel_frame_catalog {

struct BuildingVoxelNames {
    std::optional<std::string> turret;
    std::string barrel;
    friend bool operator==(const BuildingVoxelNames&, const BuildingVoxelNames&) = default;
};

// A building's voxel turret and barrel names from its "TurretAnim" and,
// when given, its barrel file.
BuildingVoxelNames building_voxel_pair_names(std::string_view turret_anim,
                                             std::optional<std::string_view> barrel_file);
// The same read from a building's rules section; none when neither
// "TurretAnimIsVoxel" nor "BarrelAnimIsVoxel" is set.
std::optional<BuildingVoxelNames> building_voxel_read_names(ini::SectionReader section);

}  // namespace voxel_frame_catalog

}  // namespace zarnik::rules::art
