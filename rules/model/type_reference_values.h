#pragma once
// The values that the general sections' type references set in a rule set:
// single types by role (the flame warhead, the parachute animation, the
// engineer...) and lists of types by role (construction yards, harvesters,
// pad aircraft...). An unset "name" reference is the empty string; an unset
// "optional name" reference is none.

#include <optional>
#include <string>
#include <vector>

namespace zarnik::rules::model {

struct TypeReferenceValues {
    using OptName = std::optional<std::string>;
    using Names = std::vector<std::string>;

    // Single types.
    OptName emp_pulse_sparkles, flame_damage, flame_damage2;
    std::string c4_warhead, crush_warhead;
    OptName rure_warhead, drain_animation_type, controlled_animation_type, perma_controlled_animation_type;
    std::string rad_site_warhead, mutate_warhead, mutate_explosion_warhead;
    OptName emp_pulse_warhead, ore_twinkle, barrel_explode, barrel_particle;
    std::string nuke_take_off, wake, dominator_warhead, dominator_first_anim, dominator_second_anim;
    std::string chrono_placement, chrono_blast, chrono_blast_dest;
    OptName dig, webbed_infantry;
    std::string warp_in, warp_out, warp_away, chrono_sparkle1, iron_curtain_invoke_anim, force_shield_invoke_anim;
    OptName infantry_explode, flaming_infantry, infantry_head_pop, infantry_nuked, infantry_virus, infantry_mutate,
        infantry_brute;
    std::string move_flash;
    OptName parachute;  // upper case
    OptName engineer, technician, allied_crew, ruvure_crew, third_crew;

    // Default particle systems.
    OptName default_large_grey_smoke_system, default_small_grey_smoke_system, default_spark_system,
        default_large_red_smoke_system, default_small_red_smoke_system, default_debris_smoke_system,
        default_fire_stream_system, default_test_particle_system, default_repair_particle_system;

    // Ozzar and Moltar references.
    OptName large_visceroid, small_visceroid;
    OptName vehicle_parachute;  // upper case

    // Lists.
    Names on_fire, barrel_debris, repair_bay, damage_fire_types, dead_bodies, shipyard, base_unit, harvester_unit,
        pad_aircraft, build_const, build_power, build_refinery, build_barracks, build_tech, build_weapons,
        allied_base_defenses, ruvure_base_defenses, third_base_defenses, build_radar, concrete_walls, ns_gates,
        ew_gates;
};

}  // namespace zarnik::rules::model
