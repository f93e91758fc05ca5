#pragma once
// The geometry of firing of a techno type: recoil of turret and barrel,
// where each weapon slot fires from at normal and elite rank, and which
// turret each weapon of a gunner uses. The field orders are save formats.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "util/save/saved.h"

namespace zarnik::rules::model {

using Flh = std::array<std::int32_t, 3>;  // forward, lateral, height

struct RecoilControl {
    std::int32_t travel = 0;
    std::int32_t compress_frames = 0;
    std::int32_t recover_frames = 0;
    std::int32_t hold_frames = 0;
    friend bool operator==(const RecoilControl&, const RecoilControl&) = default;
    ZARNIK_SAVED(RecoilControl, travel, compress_frames, recover_frames, hold_frames)
};

struct RecoilConfig {
    bool enabled = false;
    RecoilControl turret;
    RecoilControl barrel;
    friend bool operator==(const RecoilConfig&, const RecoilConfig&) = default;
    ZARNIK_SAVED(RecoilConfig, enabled, turret, barrel)
};

struct WeaponSlotGeometry {
    Flh flh{};
    std::int32_t barrel_length = 0;
    std::int32_t barrel_thickness = 0;
    friend bool operator==(const WeaponSlotGeometry&, const WeaponSlotGeometry&) = default;
    ZARNIK_SAVED(WeaponSlotGeometry, flh, barrel_length, barrel_thickness)
};

struct WeaponOffsets {
    std::array<WeaponSlotGeometry, 18> base{};
    std::array<WeaponSlotGeometry, 18> elite{};
    std::array<Flh, 5> alternate{};
    std::optional<Flh> alternate5;
    std::int32_t extra_turret_count = 0;
    // Sorted by turret number, one entry per number.
    std::vector<std::pair<std::uint64_t, Flh>> extra_turret_offsets;
    std::int32_t burst_per_turret = 0;
    std::optional<bool> alternate_flh_on_turret;
    std::optional<bool> alternate_flh_apply_vehicle;
    std::vector<WeaponSlotGeometry> extra_base;   // slots from 18 on
    std::vector<WeaponSlotGeometry> extra_elite;  // slots from 18 on
    std::array<Flh, 4> crawling{};
    std::array<Flh, 4> elite_crawling{};
    friend bool operator==(const WeaponOffsets&, const WeaponOffsets&) = default;
    ZARNIK_SAVED(WeaponOffsets, base, elite, alternate, alternate5, extra_turret_count, extra_turret_offsets,
                 burst_per_turret, alternate_flh_on_turret, alternate_flh_apply_vehicle, extra_base, extra_elite,
                 crawling, elite_crawling)

    // The firing offset of a slot (0 primary, 1 secondary); (0, 0, 0) for a
    // negative slot or one past the lists.
    Flh weapon_flh(std::int32_t slot, bool elite_rank) const;
    // Alternate offsets 0 to 4, then "AlternateFLH5"; (0, 0, 0) past them.
    Flh alternate_fire_flh(std::uint32_t index) const;
    std::optional<Flh> extra_turret_offset(std::uint64_t turret) const;
};

struct GunnerTurrets {
    bool gunner = false;
    bool charge_turret = false;
    std::array<std::int32_t, 18> turrets{};
    std::vector<std::int32_t> extra_turrets;
    std::vector<std::optional<std::string>> ui_names;
    friend bool operator==(const GunnerTurrets&, const GunnerTurrets&) = default;
    ZARNIK_SAVED(GunnerTurrets, gunner, charge_turret, turrets, extra_turrets, ui_names)
};

}  // namespace zarnik::rules::model
