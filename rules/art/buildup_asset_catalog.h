#pragma once
// Build-up timing of buildings: the frame steps and step rate of the build-up
// animation played when a building is placed or sold, and, under the Ozzar
// extension, a separate sell rate. Part of the simulation: the values decide
// how long construction and selling take.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zarnik::rules::art {

struct BuildupControl {
    std::int32_t start = 0;
    std::int32_t frames = 0;  // build-up steps
    std::int32_t rate = 0;    // build-up time × 900 / steps
    friend bool operator==(const BuildupControl&, const BuildupControl&) = default;
};

// One building type as the bind reads it, with its resolved art entry.
struct BuildupBuilding {
    std::string id;
    std::string image;
    bool gate = false;                         // "Gate"
    std::optional<double> ozzar_buildup_time;  // the building's Ozzar "BuildupTime"
    std::optional<double> ozzar_sell_time;     // "SellTime"
    // From the art entry resolved for the ID and image; none without one.
    std::optional<std::string> buildup;  // "Buildup"
    std::int32_t gate_stages = 9;        // "GateStages"
    bool declares_picture = false;
};

// Where the bind gets its files: the asset store with game-folder noting and
// the declared HD pictures of the art registry.
class BuildupArtSource {
public:
    virtual ~BuildupArtSource() = default;
    // A file's bytes through the game-folder noting; none when missing.
    virtual std::optional<std::vector<std::uint8_t>> read_noting(std::string_view name) = 0;
    // The frame count of the build-up picture `picture` (declared without a
    // size under the declared entry of the trimmed image, of the ID when the
    // image is empty, else of the ID), noted as the replacement of
    // `replaced`. Outer none: that entry declares no picture. Inner none: the
    // header could not be read.
    virtual std::optional<std::optional<std::uint32_t>> buildup_picture_frames(
        std::string_view image, std::string_view id, std::string_view picture,
        std::span<const std::string> replaced) = 0;
    // The game-folder file names noted so far; the set is left empty.
    virtual std::set<std::string> take_noted() = 0;
};

struct BuildupAssetCatalog {
    std::map<std::string, BuildupControl> controls;  // by ASCII-upper-cased type ID
    std::map<std::string, std::int32_t> sell_rates;  // Ozzar only
    std::set<std::string> folder_files;              // game-folder files noted while reading

    // {0, 1, 0} for a name without a control.
    BuildupControl control(std::string_view name) const;
    bool has_buildup(std::string_view name) const;
    // The sell rate, else the control's rate.
    std::int32_t sell_rate(std::string_view name) const;

    // Binds every building in type order. `ozzar` is the thread's Ozzar
    // reading mode, decided by the caller.
    static BuildupAssetCatalog bind(std::span<const BuildupBuilding> buildings, BuildupArtSource& source,
                                    std::string_view theater_name, double general_buildup_time, bool ozzar);

    // Stores the control (and, under Ozzar, the sell rate) of one building,
    // replacing an earlier one under the same key.
    void store(std::string_view type_id, BuildupControl control, std::optional<std::int32_t> sell_rate);
};

namespace buildup_asset_catalog {

// The classic control from the build-up's frame count.
BuildupControl buildup_control(std::int32_t frame_count, bool gate, std::int32_t gate_stages, double buildup_time);
// The Ozzar step rate: time / steps × 900, truncated; -2147483648 for no
// steps, a non-finite time or a result out of range.
std::int32_t ozzar_buildup_frames(std::int32_t steps, double time);
// The step count: "GateStages" + 1 for a gate, else half the frames.
std::int32_t buildup_steps(std::int32_t frame_count, bool gate, std::int32_t gate_stages);
// The frame count of a build-up SHP file: the signed 16-bit value at byte
// offset 6; none for a file shorter than 8 bytes.
std::optional<std::int32_t> shp_header_frame_count(std::span<const std::uint8_t> bytes);

}  // namespace buildup_asset_catalog

}  // namespace zarnik::rules::art
