#pragma once
// The image read state of a drawable rule type: which image it draws, the
// art flags that decide its file names, the alternate art for snow and other
// theaters, and the SHP loads the asset side turns into candidate names. The
// rules pass processor fills it layer by layer; saves carry it and rebuild
// the loads from its flags.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/art/image_theater.h"
#include "rules/art/voxel_model_plan.h"
#include "rules/ini/ini_parser.h"
#include "util/save/saved.h"

namespace zarnik::rules::art {

inline constexpr std::size_t kImageNameChars = 24;

enum class ImageOwnerKind : std::uint8_t { Object, Animation, Terrain };

struct ObjectImageLoad {
    std::string image;
    bool theater = false;        // the theater's extension instead of SHP
    bool new_theater = false;    // the second letter becomes the theater letter
    bool generic_retry = false;  // the generic-lettered name follows
    friend bool operator==(const ObjectImageLoad&, const ObjectImageLoad&) = default;
    ZARNIK_SAVED(ObjectImageLoad, image, theater, new_theater, generic_retry)

    // Candidate file names in order.
    std::vector<std::string> shp_names(std::string_view theater_extension, std::string_view theater_name) const;
};

struct ObjectImageState {
    std::string image;
    bool alternate_arctic_art = false;
    bool alternate_theater_art = false;
    bool arctic_applied = false;
    bool theater = false;
    bool new_theater = false;
    bool voxel = false;
    std::vector<ObjectImageLoad> shp_loads;
    std::optional<std::vector<ObjectImageLoad>> anim_bounds_loads;
    std::optional<std::vector<ObjectImageLoad>> anim_theater_bounds_loads;
    std::optional<std::string> voxel_load;
    std::optional<std::string> image_swap;
    ModelSlots model_slots;

    friend bool operator==(const ObjectImageState&, const ObjectImageState&) = default;
    ZARNIK_SAVED(ObjectImageState, image, alternate_arctic_art, alternate_theater_art, arctic_applied, theater,
                 new_theater, voxel, shp_loads, anim_bounds_loads, anim_theater_bounds_loads, voxel_load, image_swap,
                 model_slots)

    // A new state for a type: its ID cut to 24 characters.
    static ObjectImageState for_type(std::string_view id);

    // `image_swap` when set, else `image`.
    const std::string& effective_image() const { return image_swap ? *image_swap : image; }

    void read_input(const ini::IniSection& type_section);
    // The art section of `image` (none when absent or program-only); loads as
    // the owner kind asks (animations without an image only in the classic
    // launch mode).
    const ini::IniSection* read_ini(const ini::IniSection& type_section, const ini::IniFile& art, ImageOwnerKind owner,
                                    ImageTheater theater);
    void load_plain_shp();
    void load_unowned_shp(ImageOwnerKind owner, ImageTheater theater, const ini::IniFile* art);
    void load_anim_shp(std::string_view type_name, ImageTheater theater, bool new_theater_flag);
    void load_saved_anim_theater_shp(std::string_view name);
    void init_anim_theater(std::string_view type_name, ImageTheater theater);
    bool init_overlay_theater();
    void append_saved_overlay_shp();
    void load_iv2_anim_constructor(std::string_view name);
    void apply_pellux_art_image_swap(const ini::IniFile& art);

    // Checks a restored state.
    std::expected<void, std::string> validate_saved_state() const;
};

// The first `count` Unicode scalar values of a UTF-8 text.
std::string cut_chars(std::string_view text, std::size_t count);

}  // namespace zarnik::rules::art
