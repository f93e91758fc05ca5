// Random bytes read as a saved voxel model plan with the slots of one type,
// as a restored game hands them over: no crash. A plan that passes the
// structural checks compacts without a fatal error, keeps passing them, and
// every slot still resolves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <utility>

#include "rules/art/voxel_model_plan.h"
#include "util/save/save_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace sc = zarnik::util::save::save_codec;
    using zarnik::rules::art::ModelSlots;
    using zarnik::rules::art::ResolvedPlan;
    using zarnik::rules::art::VoxelModelPlan;
    auto restored = sc::deserialize<std::pair<VoxelModelPlan, ModelSlots>>(std::span<const std::uint8_t>(data, size));
    if (!restored) return 0;
    auto& [plan, slots] = *restored;
    if (!plan.validate() || !plan.valid_slots(slots)) return 0;
    ModelSlots* list[] = {&slots};
    plan.compact(list);
    if (!plan.validate() || !plan.valid_slots(slots)) std::abort();
    ResolvedPlan resolved{&plan, std::vector<bool>(plan.conditions.size(), false)};
    for (auto id : slots.references()) (void)resolved.library(id);
    return 0;
}
