#include "assets/install/ice_pack.h"

#include <fcntl.h>

#include <algorithm>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "util/platform/file_system.h"
#include "util/platform/platform_dir.h"
#include "zarnik_build_info.h"

namespace zarnik::assets::install::ice_pack {

namespace fs = std::filesystem;
using util::platform::IoError;
using util::platform::IoErrorKind;

namespace {

// Sizes and SHA-256 digests of the ice pack files that ship with this build.
// They describe the release copies of "zarn_ice.mix" and "zarn_ice_tiles.ini"
// and are filled in from those copies when the files are added to the
// release's data/Terrain folder; until then no file verifies and the ice pack
// is reported as not matching this build.
constexpr std::uint64_t kShippedArchiveSize = 0;
constexpr util::codecs::Sha256Digest kShippedArchiveDigest{};
constexpr std::uint64_t kShippedTilesIniSize = 0;
constexpr util::codecs::Sha256Digest kShippedTilesIniDigest{};

constexpr std::array<IcePackFile, 2> kShippedFiles{{
    {kArchiveName, kShippedArchiveSize, kShippedArchiveDigest},
    {kTilesIniName, kShippedTilesIniSize, kShippedTilesIniDigest},
}};

// The file CMake leaves in every build folder.
constexpr std::string_view kBuildMarker = "CMakeCache.txt";

bool regular_file_at(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool lies_inside(const fs::path& path, const fs::path& folder) {
    if (folder.empty()) return false;
    auto [folder_end, path_at] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return folder_end == folder.end();
}

IoError mismatch_error(const IcePackFile& file) {
    return IoError::custom(IoErrorKind::InvalidData,
                           fmt::format("{}/{} does not match this build", kTerrainFolder, file.name));
}

bool matches(std::span<const std::uint8_t> bytes, const IcePackFile& file) {
    return bytes.size() == file.size && util::codecs::sha256_bytes(bytes) == file.digest;
}

}  // namespace

const std::array<IcePackFile, 2>& shipped_files() { return kShippedFiles; }

DevelopmentLayout development_layout() {
    // This tree keeps its code folders directly under the root, so the
    // source folder is the root itself.
    return DevelopmentLayout{fs::path(ZARNIK_SOURCE_ROOT), fs::path(ZARNIK_SOURCE_ROOT), kBuildMarker};
}

std::expected<fs::path, IoError> terrain_directory_for(const fs::path& executable,
                                                       const std::optional<fs::path>& working_folder,
                                                       const DevelopmentLayout& layout) {
    const fs::path exe_folder = executable.parent_path();
    if (exe_folder.empty()) {
        return std::unexpected(IoError::custom(IoErrorKind::Other, "game executable has no directory"));
    }
    if (auto packaged = util::platform::platform_dir::packaged_resource_dir(exe_folder, kTerrainFolder)) return *packaged;

    const fs::path development = layout.root / "data" / kTerrainFolder;
    for (fs::path folder = exe_folder;;) {
        if (regular_file_at(folder / layout.build_marker)) return development;
        fs::path parent = folder.parent_path();
        if (parent.empty() || parent == folder) break;
        folder = std::move(parent);
    }
    if (working_folder &&
        (*working_folder == layout.root || lies_inside(*working_folder, layout.source_folder))) {
        return development;
    }
    return exe_folder / kTerrainFolder;
}

std::expected<fs::path, IoError> terrain_directory() {
    auto executable = util::platform::platform_dir::current_executable();
    if (!executable) return std::unexpected(executable.error());
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    std::optional<fs::path> working_folder;
    if (!ec) working_folder = std::move(cwd);
    return terrain_directory_for(*executable, working_folder, development_layout());
}

std::expected<std::vector<std::uint8_t>, IoError> read_bounded(const fs::path& path, std::uint64_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(IoError::last_os_error());
    util::platform::file_system::OwnedFile file(fd);

    // Never more than the address space allows; the extra byte shows a longer file.
    constexpr std::uint64_t kMax = std::numeric_limits<std::size_t>::max() - 1;
    const std::size_t capped = static_cast<std::size_t>(std::min(limit, kMax));
    const std::size_t wanted = capped + 1;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(capped);
    std::array<std::uint8_t, 64 * 1024> chunk{};
    while (bytes.size() < wanted) {
        const std::size_t room = std::min(chunk.size(), wanted - bytes.size());
        auto got = file.read(std::span(chunk.data(), room));
        if (!got) return std::unexpected(std::move(got.error()));
        if (*got == 0) break;
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(*got));
    }
    return bytes;
}

std::expected<std::vector<std::uint8_t>, IoError> verified_file(const fs::path& folder, const IcePackFile& file) {
    auto bytes = read_bounded(folder / file.name, file.size);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    if (!matches(*bytes, file)) return std::unexpected(mismatch_error(file));
    return bytes;
}

std::expected<IcePack, IoError> load(const fs::path& folder, std::span<const IcePackFile, 2> files) {
    std::array<std::vector<std::uint8_t>, 2> contents;
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto bytes = verified_file(folder, files[i]);
        if (!bytes) {
            return std::unexpected(IoError::custom(
                bytes.error().kind(),
                fmt::format("{}: {}", (folder / files[i].name).native(), bytes.error().display())));
        }
        contents[i] = std::move(*bytes);
    }
    return IcePack{std::move(contents[0]), std::move(contents[1])};
}

std::expected<IcePack, IoError> load() {
    auto folder = terrain_directory();
    if (!folder) return std::unexpected(std::move(folder.error()));
    return load(*folder, kShippedFiles);
}

std::expected<void, IoError> install_editor_files(const fs::path& installation, const fs::path& shipped_folder,
                                                  std::span<const IcePackFile, 2> files) {
    const fs::path target = installation / kTerrainFolder;
    for (const IcePackFile& file : files) {
        if (verified_file(target, file)) continue;
        auto bytes = read_bounded(shipped_folder / file.name, file.size);
        if (!bytes) return std::unexpected(std::move(bytes.error()));
        if (!matches(*bytes, file)) return std::unexpected(mismatch_error(file));
        std::error_code ec;
        fs::create_directories(target, ec);
        if (ec) return std::unexpected(IoError::from_errno(ec.value()));
        const fs::path final_path = target / file.name;
        auto written = util::platform::file_system::write_staged<IoError>(target, *bytes, [&](const fs::path& staged) {
            return util::platform::file_system::persist_replace(staged, final_path);
        });
        if (!written) return written;
    }
    return {};
}

std::expected<void, IoError> install_editor_files(const fs::path& installation) {
    auto shipped = terrain_directory();
    if (!shipped) return std::unexpected(std::move(shipped.error()));
    return install_editor_files(installation, *shipped, kShippedFiles);
}

}  // namespace zarnik::assets::install::ice_pack
