#include "core/sim/entity/voxel_recoil.h"

namespace zarnik::sim::entity {

namespace {

// At least one frame per phase.
std::int32_t frames_of(std::int32_t configured) { return configured < 2 ? 1 : configured; }

// travel / frames in double precision, rounded to single.
float step_of(double travel, std::int32_t frames) { return static_cast<float>(travel / static_cast<double>(frames)); }

}  // namespace

void Recoil::fire() {
    if (control.travel == 0) return;
    state = kCompressing;
    left = frames_of(control.compress_frames);
    step = step_of(control.travel, left);
}

void Recoil::advance() {
    if (state == kIdle) return;
    left -= 1;
    travel = step + travel;
    if (left > 0) return;
    switch (state) {
        case kRecovering:
            travel = 0.0f;
            state = kIdle;
            return;
        case kCompressing:
            state = kHolding;
            left = control.hold_frames;
            step = 0.0f;
            if (control.hold_frames > 1) return;
            [[fallthrough]];
        case kHolding:
            state = kRecovering;
            left = frames_of(control.recover_frames);
            step = step_of(-static_cast<double>(control.travel), left);
            return;
        default:
            return;
    }
}

VoxelRecoil VoxelRecoil::from_config(const rules::model::RecoilConfig& config) {
    VoxelRecoil r;
    r.parts[0].control = config.turret;
    r.parts[1].control = config.barrel;
    return r;
}

void VoxelRecoil::fire(bool fires) {
    if (!fires) return;
    for (Recoil& p : parts) p.fire();
}

void VoxelRecoil::advance() {
    for (Recoil& p : parts) p.advance();
}

}  // namespace zarnik::sim::entity
