#include "rules/art/art_registry.h"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "rules/art/art_problems.h"
#include "rules/art/art_sections.h"
#include "rules/art/object_image.h"
#include "rules/ini/classic_readers.h"
#include "rules/ini/ini_value.h"
#include "rules/ini/ozzar_readers.h"
#include "rules/model/foundation.h"
#include "rules/rules_log.h"
#include "util/text/ascii.h"
#include "util/text/unicode_case.h"
#include "util/text/utf8.h"

namespace zarnik::rules::art {

namespace {

namespace ascii = util::text::ascii;
using ini::SectionReader;

constexpr IntPair kUnsetPair{65535, 65535};

std::optional<std::string> name_of(SectionReader in, std::string_view key, std::size_t size) {
    auto v = ini::read_name(in, key, size);
    if (!v) return std::nullopt;
    return std::string(*v);
}

IntTriple three_ints(std::string_view text) {
    IntTriple out{};
    ini::ini_value::scan_int_fields(text, out);
    return out;
}

std::optional<DeclaredModelDecl> read_model(SectionReader in) {
    auto model = name_of(in, "Model", 260);
    if (!model) return std::nullopt;
    const std::string& section = in.section().name();
    const auto size = ini::read_int_value(in, "ModelSize");
    if (!size || *size < 1 || *size > kMaxModelSize) {
        rules_log::warn(kArtDataTarget, fmt::format("[{}] Model={} needs ModelSize= from 1 to {} leptons; the model "
                                                    "is not used",
                                                    section, *model, kMaxModelSize));
        art_problems::report(section, "ModelSize=",
                             fmt::format("must be 1 to {} leptons with Model={}", kMaxModelSize, *model),
                             "the VXL is used");
        return std::nullopt;
    }
    DeclaredModelDecl decl{std::move(*model), *size, std::nullopt};
    if (auto voxels = ini::read_name(in, "ModelVoxels", 64)) {
        std::array<std::int32_t, 2> v{};
        if (ini::ini_value::scan_int_fields(*voxels, v) == 2 && v[0] >= 1 && v[0] <= 255 && v[1] >= 1 && v[1] <= 255) {
            decl.voxels = std::array<std::uint8_t, 2>{static_cast<std::uint8_t>(v[0]), static_cast<std::uint8_t>(v[1])};
        } else {
            rules_log::warn(kArtDataTarget,
                            fmt::format("[{}] ModelVoxels= needs two sizes from 1 to 255; the tilt follows ModelSize=",
                                        section));
            art_problems::report(section, "ModelVoxels=", "needs two sizes from 1 to 255",
                                 "the tilt follows ModelSize=");
        }
    }
    return decl;
}

// A sequence entry of the sequence section, when its value reads as one.
std::optional<InfantrySequenceEntry> sequence_entry(const ini::IniSection& section, ini::ReadContext context,
                                                    std::string_view key) {
    return ini::read_string_with(SectionReader(section, context), key, 32, std::optional<InfantrySequenceEntry>{},
                                 [](std::size_t, std::optional<InfantrySequenceEntry> current, std::string_view v) {
                                     const InfantrySequenceEntry blank{};
                                     const auto parsed = infantry_sequence::parse_sequence_value(v, blank);
                                     if (parsed == blank && !v.empty() && !ascii::is_digit(v.front()) &&
                                         v.front() != '-' && v.front() != '+') {
                                         return current;
                                     }
                                     return std::optional<InfantrySequenceEntry>(parsed);
                                 });
}

std::uint16_t frame_value(std::int32_t v) { return static_cast<std::uint16_t>(std::max(v, 0)); }

}  // namespace

std::string fold_art_name(std::string_view name) {
    if (std::ranges::all_of(name, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return ascii::upper(name);
    }
    return util::text::unicode_upper(name);
}

NumberedCells parse_numbered_cell_offsets(SectionReader section, std::string_view prefix) {
    NumberedCells out{};
    for (std::size_t n = 1; n <= 8; ++n) {
        const IntPair v = ini::read_minmax(section, std::string(prefix) + std::to_string(n), kUnsetPair);
        if (v == kUnsetPair) continue;
        out[n - 1] = CellOffset16{static_cast<std::int16_t>(v[0]), static_cast<std::int16_t>(v[1])};
    }
    return out;
}

ArtEntry ArtEntry::read(SectionReader in, const ini::IniFile& art) {
    ArtEntry e;
    e.image = name_of(in, "Image", 64);
    e.picture = name_of(in, "Picture", 260);
    e.model = read_model(in);
    e.cameo = name_of(in, "Cameo", 256);
    e.alt_cameo = name_of(in, "AltCameo", 256);
    e.cameo_pcx = ini::read_ozzar_pcx_filename(in, "CameoPCX");
    e.alt_cameo_pcx = ini::read_ozzar_pcx_filename(in, "AltCameoPCX");
    e.cameo_picture = name_of(in, "CameoPicture", 260);
    e.alt_cameo_picture = name_of(in, "AltCameoPicture", 260);
    e.cameo_palette = ini::ozzar_read(in.recorder(), [&] { return name_of(in, "CameoPalette", 2048); });
    e.new_theater = ini::read_bool(in, "NewTheater", false);
    e.theater = ini::read_bool(in, "Theater", false);
    e.scorch = ini::read_bool(in, "Scorch", false);
    e.crater = ini::read_bool(in, "Crater", false);
    e.force_big_craters = ini::read_bool(in, "ForceBigCraters", false);
    e.voxel = ini::read_bool(in, "Voxel", false);
    e.y_draw_offset = ini::read_int(in, "YDrawOffset", 0);
    e.x_draw_offset = ini::read_int(in, "XDrawOffset", 0);
    e.building_anims = read_building_anims(in, art);
    if (in.is_present("Foundation")) {
        const std::string f = ini::read_string(in, "Foundation", "1x1", 32);
        e.foundation = f.size() <= 15 ? model::stock_row_by_name(f) : std::uint8_t{0};
    }
    e.bib_shape = name_of(in, "BibShape", 64);
    if (auto p = ini::read_name(in, "Palette", 32)) e.palette = ascii::lower(*p);
    e.sequence = name_of(in, "Sequence", 32);
    if (e.sequence) {
        if (const ini::IniSection* seq = art.section(*e.sequence)) {
            e.deploy = sequence_entry(*seq, in.context(), "Deploy");
            e.undeploy = sequence_entry(*seq, in.context(), "Undeploy");
            e.deployed_fire = sequence_entry(*seq, in.context(), "DeployedFire");
        }
    }
    if (auto s = ini::read_name(in, "SecondSpawnOffset", 64)) e.second_spawn_offset = three_ints(*s);
    if (in.is_present("PrimaryFirePixelOffset")) {
        e.primary_fire_pixel_offset = ini::read_minmax(in, "PrimaryFirePixelOffset", {0, 0});
    }
    if (in.is_present("SecondaryFirePixelOffset")) {
        e.secondary_fire_pixel_offset = ini::read_minmax(in, "SecondaryFirePixelOffset", {0, 0});
    }
    e.primary_fire_dual_offset = ini::read_bool(in, "PrimaryFireDualOffset", false);
    e.is_anim_delayed_fire = ini::read_bool(in, "IsAnimDelayedFire", false);
    e.delayed_fire_delay = ini::read_int(in, "DelayedFireDelay", 0);
    if (auto v = ini::read_int_value(in, "WalkFrames")) e.walk_frames = frame_value(*v);
    if (auto v = ini::read_int_value(in, "FiringFrames")) e.firing_frames = frame_value(*v);
    if (auto v = ini::read_int_value(in, "StandingFrames")) e.standing_frames = frame_value(*v);
    e.facings = std::clamp(ini::read_int(in, "Facings", 8), 1, 32);
    e.extra_light = ini::read_int(in, "ExtraLight", 0);
    e.queueing_cell = ini::read_minmax(in, "QueueingCell", {0, 0});
    std::array<std::optional<IntTriple>, 8> docking{};
    for (std::size_t n = 0; n < 8; ++n) {
        if (auto v = ini::read_name(in, "DockingOffset" + std::to_string(n), 64)) docking[n] = three_ints(*v);
    }
    if (auto last = std::ranges::find_if(docking.rbegin(), docking.rend(), [](const auto& d) { return d.has_value(); });
        last != docking.rend()) {
        const auto count = static_cast<std::size_t>(docking.rend() - last);
        for (std::size_t n = 0; n < count; ++n) e.docking_offsets.push_back(docking[n].value_or(IntTriple{}));
    }
    for (std::size_t n = 0; n < 8; ++n) {
        const IntPair v = ini::read_minmax(in, "DamageFireOffset" + std::to_string(n), kUnsetPair);
        if (v == kUnsetPair) break;
        const std::int64_t x = v[0], y = v[1];
        e.damage_fire_offsets.push_back({v[0], v[1], static_cast<std::int32_t>((x + 2 * y) * 4473959 / 1048576),
                                         static_cast<std::int32_t>((2 * y - x) * 4473959 / 1048576)});
    }
    e.height = ini::read_int(in, "Height", 2);
    e.can_hide_things = ini::read_bool(in, "CanHideThings", true);
    e.occupy_height = ini::read_int(in, "OccupyHeight", e.height);
    for (std::size_t n = 0; n < 10; ++n) {
        const IntPair v = ini::read_minmax(in, "MuzzleFlash" + std::to_string(n), kUnsetPair);
        e.muzzle_flashes[n] = v == kUnsetPair ? IntPair{0, 0} : v;
    }
    e.add_occupy = parse_numbered_cell_offsets(in, "AddOccupy");
    e.remove_occupy = parse_numbered_cell_offsets(in, "RemoveOccupy");
    e.z_shape_point_move = ini::read_minmax(in, "ZShapePointMove", {0, 0});
    e.normal_z_adjust = ini::read_int(in, "NormalZAdjust", 0);
    read_building_anim_power(in, e.building_anim_power);
    e.gate_stages = ini::read_int(in, "GateStages", 9);
    const auto anim_frames = [&](std::string_view key, IntTriple def) {
        return ini::read_int_fields_present(in, key, 64, std::optional<IntTriple>(def), def).value_or(def);
    };
    e.anim_idle = anim_frames("AnimIdle", e.anim_idle);
    e.anim_active = anim_frames("AnimActive", e.anim_active);
    e.anim_aux1 = anim_frames("AnimAux1", e.anim_aux1);
    e.anim_aux2 = anim_frames("AnimAux2", e.anim_aux2);
    if (std::string b = ini::read_string(in, "Buildup", "", 16); !b.empty()) e.buildup = std::move(b);
    e.factory_doors = {name_of(in, "DeployingAnim", 64), name_of(in, "RoofDeployingAnim", 64),
                       name_of(in, "UnderDoorAnim", 64), name_of(in, "UnderRoofDoorAnim", 64)};
    e.silo_damage = ini::read_bool(in, "SiloDamage", false);
    e.terrain_palette = ini::read_bool(in, "TerrainPalette", false);
    e.use_buffer = ini::read_bool(in, "UseBuffer", false);
    e.disable_voxel_cache = ini::read_bool(in, "DisableVoxelCache", false);
    e.disable_shadow_cache = ini::read_bool(in, "DisableShadowCache", false);
    e.can_be_hidden = ini::read_bool(in, "CanBeHidden", true);
    e.double_thick = ini::read_bool(in, "DoubleThick", false);
    return e;
}

ArtRegistry ArtRegistry::from_ini(const ini::IniFile& art, ini::ReadContext context) {
    ArtRegistry r;
    for (std::string_view name : art.section_names()) {
        const ini::IniSection* section = art.section(name);
        if (!section) continue;
        SectionReader in(*section, context);
        ArtEntry entry = ArtEntry::read(in, art);
        std::string upper = util::text::unicode_upper(name);
        if (zarn_only_section(*section)) {
            r.own_entry_names_.insert_or_assign(std::move(upper), std::string(name));
            r.own_entries_.insert_or_assign(std::string(name), std::move(entry));
            continue;
        }
        // The theater flags as an animation's image state reads them.
        ObjectImageState state = ObjectImageState::for_type(name);
        state.read_ini(*section, art, ImageOwnerKind::Animation, ImageTheater{});
        std::pair<bool, bool> flags{state.theater, state.new_theater};
        if (!state.image.empty()) {
            flags = {ini::read_bool(in, "Theater", state.theater), ini::read_bool(in, "NewTheater", state.new_theater)};
        }
        r.anim_configs_.insert(ascii::upper(name), parse_anim_runtime_config(in));
        r.hide_permission_.insert_or_assign(upper, entry.can_hide_things);
        r.occupancy_heights_.insert_or_assign(upper, entry.occupy_height);
        r.theater_flags_.insert_or_assign(upper, flags);
        r.entry_names_.insert_or_assign(std::move(upper), std::string(name));
        r.entries_.insert_or_assign(std::string(name), std::move(entry));
    }
    rules_log::info(kArtDataTarget, fmt::format("ArtRegistry: {} entries loaded from art.ini", r.entries_.size()));
    return r;
}

const ArtEntry* ArtRegistry::exact_entry(std::string_view section) const {
    auto it = entries_.find(std::string(section));
    return it == entries_.end() ? nullptr : &it->second;
}

const ArtEntry* ArtRegistry::get(std::string_view image) const {
    auto it = entry_names_.find(fold_art_name(image));
    return it == entry_names_.end() ? nullptr : exact_entry(it->second);
}

std::optional<std::pair<std::string_view, const ArtEntry*>> ArtRegistry::declared_entry(std::string_view name) const {
    const std::string folded = fold_art_name(name);
    if (auto it = entry_names_.find(folded); it != entry_names_.end()) {
        if (const ArtEntry* e = exact_entry(it->second)) return std::pair{std::string_view(it->second), e};
    }
    if (auto it = own_entry_names_.find(folded); it != own_entry_names_.end()) {
        if (auto e = own_entries_.find(it->second); e != own_entries_.end()) {
            return std::pair{std::string_view(it->second), &e->second};
        }
    }
    return std::nullopt;
}

bool ArtRegistry::use_buffer(std::string_view section) const {
    const ArtEntry* e = exact_entry(section);
    return e && e->use_buffer;
}

bool ArtRegistry::can_be_hidden(std::string_view section) const {
    const ArtEntry* e = exact_entry(section);
    return !e || e->can_be_hidden;
}

IntPair ArtRegistry::draw_offsets(std::string_view image) const {
    const ArtEntry* e = get(image);
    return e ? IntPair{e->x_draw_offset, e->y_draw_offset} : IntPair{0, 0};
}

std::int32_t ArtRegistry::occupy_height(std::string_view name) const {
    auto it = occupancy_heights_.find(util::text::unicode_upper(name));
    return it == occupancy_heights_.end() ? 2 : it->second;
}

bool ArtRegistry::can_hide_things(std::string_view name) const {
    auto it = hide_permission_.find(util::text::unicode_upper(name));
    return it == hide_permission_.end() || it->second;
}

std::optional<std::pair<bool, bool>> ArtRegistry::theater_flags(std::string_view upper_name) const {
    auto it = theater_flags_.find(std::string(upper_name));
    if (it == theater_flags_.end()) return std::nullopt;
    return it->second;
}

BuildingHiddenOccupancyProfile ArtRegistry::building_hidden_occupancy_profile(std::string_view type_name,
                                                                              std::string_view image) const {
    BuildingHiddenOccupancyProfile p;
    if (const ArtEntry* e = get(image)) {
        p.add_cells = e->add_occupy;
        p.remove_cells = e->remove_occupy;
    }
    p.can_hide_things = can_hide_things(type_name);
    p.occupy_height = occupy_height(image);
    return p;
}

ResolvedObjectArt ArtRegistry::resolve_object_art(std::string_view type_id, std::string_view image) const {
    ResolvedObjectArt out;
    std::string id = util::text::unicode_upper(type_id);
    const std::string_view trimmed = util::text::utf8::trim(image);
    out.art_key = trimmed.empty() ? id : util::text::unicode_upper(trimmed);
    const ArtEntry* by_key = get(out.art_key);
    const std::string_view own_image = by_key && by_key->image ? util::text::utf8::trim(*by_key->image) : "";
    out.image_id = own_image.empty() ? out.art_key : util::text::unicode_upper(own_image);
    out.entry = by_key ? by_key : get(id);
    return out;
}

std::string ArtRegistry::resolve_effective_image_id(std::string_view type_id, std::string_view image) const {
    return resolve_object_art(type_id, image).image_id;
}

const ArtEntry* ArtRegistry::resolve_metadata_entry(std::string_view type_id, std::string_view image) const {
    const std::string_view trimmed = util::text::utf8::trim(image);
    if (const ArtEntry* e = get(trimmed.empty() ? type_id : trimmed)) return e;
    return get(type_id);
}

std::optional<AnimConfigHandle> ArtRegistry::anim_config_handle(std::string_view name) const {
    if (std::ranges::none_of(name, ascii::is_lower)) return anim_configs_.handle(name);
    return anim_configs_.handle(ascii::upper(name));
}

const AnimTypeRuntimeConfig* ArtRegistry::anim_runtime_config(std::string_view name) const {
    if (std::ranges::none_of(name, ascii::is_lower)) return anim_configs_.get(name);
    return anim_configs_.get(ascii::upper(name));
}

const std::vector<ObjectImageLoad>* ArtRegistry::anim_image_loads(std::string_view name) const {
    auto it = anim_image_states_.find(ascii::upper(name));
    return it == anim_image_states_.end() ? nullptr : &it->second.shp_loads;
}

void ArtRegistry::set_anim_image_state(std::string_view name, ObjectImageState state) {
    anim_image_states_.insert_or_assign(ascii::upper(name), std::move(state));
}

namespace {

// A cameo id: the value trimmed of white space and upper-cased, when not empty.
std::optional<std::string> cameo_id(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    const std::string_view t = util::text::utf8::trim(*value);
    if (t.empty()) return std::nullopt;
    return util::text::unicode_upper(t);
}

constexpr std::optional<std::string> kNoName;

}  // namespace

std::optional<std::string> ArtRegistry::resolve_declared_cameo_id(std::string_view type_id,
                                                                  std::string_view image) const {
    if (const ArtEntry* e = get(resolve_object_art(type_id, image).art_key)) {
        if (auto id = cameo_id(e->cameo)) return id;
    }
    if (const ArtEntry* e = get(util::text::unicode_upper(type_id))) return cameo_id(e->cameo);
    return std::nullopt;
}

std::optional<std::string> ArtRegistry::resolve_declared_alt_cameo_id(std::string_view type_id,
                                                                      std::string_view image) const {
    const ArtEntry* e = get(resolve_object_art(type_id, image).art_key);
    return e ? cameo_id(e->alt_cameo) : std::nullopt;
}

std::pair<const std::optional<std::string>*, const std::optional<std::string>*> ArtRegistry::resolve_declared_pcx_cameos(
    std::string_view type_id, std::string_view image) const {
    const ArtEntry* e = get(resolve_object_art(type_id, image).art_key);
    if (!e) return {&kNoName, &kNoName};
    return {&e->cameo_pcx, &e->alt_cameo_pcx};
}

const std::optional<std::string>* ArtRegistry::resolve_declared_cameo_palette(std::string_view type_id,
                                                                               std::string_view image) const {
    const ArtEntry* e = get(resolve_object_art(type_id, image).art_key);
    return e ? &e->cameo_palette : &kNoName;
}

std::pair<const std::optional<std::string>*, const std::optional<std::string>*>
ArtRegistry::resolve_declared_cameo_pictures(std::string_view type_id, std::string_view image) const {
    const auto declared = declared_entry(resolve_object_art(type_id, image).art_key);
    if (!declared) return {&kNoName, &kNoName};
    return {&declared->second->cameo_picture, &declared->second->alt_cameo_picture};
}

std::vector<std::string> ArtRegistry::building_anim_roots() const {
    std::set<std::string> names;
    for (const auto& [upper, name] : entry_names_) {
        const ArtEntry* e = exact_entry(name);
        if (!e) continue;
        for (const auto& c : e->building_anims) {
            if (!c.name.empty()) names.insert(ascii::upper(c.name));
            for (const auto* v : {&c.damaged, &c.garrisoned}) {
                if (*v && !(*v)->name.empty()) names.insert(ascii::upper((*v)->name));
            }
        }
    }
    return {names.begin(), names.end()};
}

std::vector<std::pair<std::string_view, const ArtEntry*>> ArtRegistry::iter_entries() const {
    std::vector<std::pair<std::string_view, const ArtEntry*>> out;
    out.reserve(entry_names_.size());
    for (const auto& [upper, name] : entry_names_) out.emplace_back(upper, exact_entry(name));
    return out;
}

}  // namespace zarnik::rules::art
