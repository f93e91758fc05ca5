#pragma once
// The program's own ice tile set for snow maps: the archive "zarn_ice.mix" and
// its tile-set INI "zarn_ice_tiles.ini", looked for in a resource folder named
// "Terrain" (the packaged resources, data/Terrain in a development tree, or
// beside the executable). Both are verified against the size and SHA-256
// digest this build records for them before anyone uses them. The release
// files are not in the tree yet and the recorded descriptors are empty, so
// for now no file verifies and `load` reports the pack as not matching this
// build.

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "util/platform/io_error.h"
#include "util/codecs/sha256.h"

namespace zarnik::assets::install::ice_pack {

// One shipped ice pack file: its name, exact size and SHA-256 digest.
struct IcePackFile {
    std::string_view name;
    std::uint64_t size = 0;
    util::codecs::Sha256Digest digest{};
};

inline constexpr std::string_view kArchiveName = "zarn_ice.mix";
inline constexpr std::string_view kTilesIniName = "zarn_ice_tiles.ini";
inline constexpr std::string_view kTerrainFolder = "Terrain";

// The built-in descriptors, archive first, INI second.
const std::array<IcePackFile, 2>& shipped_files();

// The ice pack: both files' bytes, verified.
struct IcePack {
    std::vector<std::uint8_t> archive;
    std::vector<std::uint8_t> tiles_ini;
};

// Where a development build looks for its data: the source folder, the source
// tree's root and the name of the file the build tool leaves in its output
// folder.
struct DevelopmentLayout {
    std::filesystem::path source_folder;
    std::filesystem::path root;
    std::string_view build_marker;
};

// This build's development layout.
DevelopmentLayout development_layout();

// The folder that holds the shipped ice pack, found from the executable's
// path, the working folder (none when it cannot be read) and a development
// layout.
std::expected<std::filesystem::path, util::platform::IoError> terrain_directory_for(
    const std::filesystem::path& executable, const std::optional<std::filesystem::path>& working_folder,
    const DevelopmentLayout& layout);

// The same for the running program.
std::expected<std::filesystem::path, util::platform::IoError> terrain_directory();

// Reads at most limit + 1 bytes of the file, so a file longer than the limit
// shows by its size.
std::expected<std::vector<std::uint8_t>, util::platform::IoError> read_bounded(const std::filesystem::path& path,
                                                                     std::uint64_t limit);

// The bytes of the described file in the folder, when they match its size and
// digest.
std::expected<std::vector<std::uint8_t>, util::platform::IoError> verified_file(const std::filesystem::path& folder,
                                                                      const IcePackFile& file);

// Reads and verifies the archive, then the INI, from the folder.
std::expected<IcePack, util::platform::IoError> load(const std::filesystem::path& folder,
                                           std::span<const IcePackFile, 2> files);
// The shipped ice pack of this build.
std::expected<IcePack, util::platform::IoError> load();

// Copies the files from the shipped folder into <installation>/Terrain so the
// classic map editor finds the same tiles. Files already there and correct are
// left alone; the first error ends the copy.
std::expected<void, util::platform::IoError> install_editor_files(const std::filesystem::path& installation,
                                                        const std::filesystem::path& shipped_folder,
                                                        std::span<const IcePackFile, 2> files);
// The same with this build's shipped folder and descriptors.
std::expected<void, util::platform::IoError> install_editor_files(const std::filesystem::path& installation);

}  // namespace zarnik::assets::install::ice_pack
