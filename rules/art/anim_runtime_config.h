#pragma once
// The runtime configuration of an animation, from its art section: which
// frames it plays and how fast, how it is drawn, and its effects on play.
// `AnimConfigs` keeps one registry's configurations by upper-cased name and
// by handle; the configuration hash folds each configuration.

#include <atomic>
#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "rules/ini/section_reader.h"
#include "util/save/lookup_hash.h"
#include "util/save/saved.h"
#include "util/save/state_hasher.h"

namespace zarnik::rules::art {

// The house an Ozzar key chooses relative to an event.
enum class HouseSelector : std::uint8_t { Default, Invoker, Killer, Victim, Civilian, Special, Neutral, Random };
ZARNIK_SAVED_ENUM(HouseSelector, Default, Invoker, Killer, Victim, Civilian, Special, Neutral, Random)

// The variant named by the text, ASCII case ignored; none for other texts.
std::optional<HouseSelector> house_selector_from_name(std::string_view text);

// The draw layer of an animation: ground, top, or a classic layer number
// (0 underground, 1 surface, 3 air, -1 none).
struct AnimLayer {
    enum Kind : std::uint8_t { Ground, Top, Number };
    Kind kind = Number;
    std::int32_t number = 3;
    // "Layer" (default "Air"): ground, top, air, surface, underground; -1 else.
    static AnimLayer from_ini(ini::SectionReader section);
    friend bool operator==(const AnimLayer&, const AnimLayer&) = default;
};

struct AnimTypeRuntimeConfig {
    bool art_read = false;
    std::string image;
    std::string alpha_image;
    std::int32_t start = 0, loop_start = 0, loop_end = 0, end = 0;
    std::optional<std::int32_t> end_key, loop_end_key, frame_count, shadow_frame_offset, shape_height;
    std::int32_t loop_count = 0;
    std::uint16_t frame_delay = 1;
    bool normalized = false, amberite_chain_reaction = false, is_amberite = false, hide_if_no_ore = false,
         is_animated_amberite = false;
    std::int32_t amberite_spread_radius = 0;
    std::optional<std::string> amberite_spawn_type;
    std::int32_t make_infantry = -1;
    bool bouncer = false;
    std::optional<std::string> spawns;
    std::int32_t spawn_count = 0, running_frames = 0;
    double damage = 0.0;
    std::optional<std::string> warhead;
    std::int32_t damage_radius = 0;
    double elasticity = static_cast<double>(0.8f), min_z_vel = 3.5, max_xy_vel = 15.0;
    bool is_meteor = false, is_veins = false, is_flaming_guy = false, scorch = false, crater = false,
         force_big_craters = false, sticky = false, psi_warning = false, double_thick = false, flamer = false;
    std::optional<std::string> spawns_particle;
    std::int32_t num_particles = 0;
    bool should_fog_remove = true, should_use_cell_drawer = true;
    std::int32_t detail_level = 0;
    std::optional<std::string> next, bounce_anim, expire_anim, trailer_anim;
    std::int32_t trailer_seperation = 0;
    std::optional<std::pair<std::int32_t, std::int32_t>> random_loop_delay;
    std::optional<std::pair<std::uint16_t, std::uint16_t>> random_rate;  // low, high
    std::int32_t y_draw_offset = 0, z_adjust = 0, y_sort_adjust = 0;
    AnimLayer layer;
    bool flat = false, tiled = false;
    std::int32_t translucency = 0, translucency_detail_level = 0;
    bool translucent = false, alt_palette = false, use_normal_light = false, shadow = false, ping_pong = false,
         reverse = false;
    std::optional<std::string> start_sound, stop_sound, bounce_sound, expire_sound;
    HouseSelector make_infantry_owner = HouseSelector::Invoker;
    std::optional<std::string> custom_palette;
    std::pair<std::int32_t, std::int32_t> spawns_particle_range{0, 0};  // leptons
    std::int32_t damage_delay = 0;
    std::optional<std::string> weapon;

    friend bool operator==(const AnimTypeRuntimeConfig&, const AnimTypeRuntimeConfig&) = default;
    // The configuration-hash fold.
    void hash(util::save::StateHasher& h) const;
};

// Reads an art section; the Ozzar keys only when the reader reads the Ozzar way.
AnimTypeRuntimeConfig parse_anim_runtime_config(ini::SectionReader section);
// The configuration of an animation whose art section was never read.
AnimTypeRuntimeConfig unread_anim_type_config(std::string_view name);

using AnimConfigHandle = std::uint32_t;

class AnimConfigs {
public:
    AnimConfigs();
    AnimConfigHandle add(std::string name, AnimTypeRuntimeConfig config);
    // Replaces in place (same handle and serial) or adds.
    void insert(std::string name, AnimTypeRuntimeConfig config);
    const AnimTypeRuntimeConfig* get(std::string_view name) const;
    AnimTypeRuntimeConfig* get_mut(std::string_view name);
    std::optional<AnimConfigHandle> handle(std::string_view name) const;
    const AnimTypeRuntimeConfig& at(AnimConfigHandle handle) const { return configs_.at(handle); }
    std::size_t size() const { return configs_.size(); }
    std::uint64_t serial() const { return serial_; }

private:
    std::vector<AnimTypeRuntimeConfig> configs_;
    std::unordered_map<std::string, AnimConfigHandle, util::save::lookup_hash::Hash<std::string>, std::equal_to<>>
        index_;
    std::uint64_t serial_;
};

namespace next_anim_configs_serial {
// The first serial drawn in a process is 1.
std::uint64_t draw();
}  // namespace next_anim_configs_serial

}  // namespace zarnik::rules::art
