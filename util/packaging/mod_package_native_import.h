#pragma once
// Bringing a mod that the player picked (ZIP archives and extracted folders)
// into the Mods folder: as a new plain mod folder, or as an addition to an
// installed mod. Preparation merges the parts into a hidden staging folder
// inside the Mods folder (on a worker thread, with a stop flag); installing
// and publishing then change the Mods folder by one rename or one atomic
// exchange, under an advisory lock that serialises imports across processes.

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/platform/file_system.h"
#include "util/platform/io_error.h"
#include "util/packaging/mod_package_native.h"
#include "util/platform/temp_folder.h"

namespace zarnik::util::packaging::mod_package::native::import {

inline constexpr std::string_view kStagingPrefix = ".zarnik-import-";
inline constexpr std::string_view kCheckingPrefix = "zarnik-mod-";
inline constexpr std::string_view kLockFile = ".zarnik-import.lock";
inline constexpr std::string_view kDefaultName = "Imported Mod";
inline constexpr std::string_view kPartSuffix = " + Parts";
inline constexpr std::string_view kManifest = "mod.ini";
inline constexpr std::size_t kMaxNameBytes = 245;
inline constexpr int kLastNumber = 999;
inline constexpr std::size_t kMaxSnapshotDepth = 15;

// A modification time to the nanosecond.
struct ModTime {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    bool operator==(const ModTime&) const = default;
};

struct WatchedEntry {
    std::filesystem::path path;
    ModTime modified;
};

// A new mod, merged and waiting to be installed; the staging folder is
// deleted when the value is dropped without being installed.
class PreparedModImport {
public:
    // Gives the name of the mod folder that now holds the mod.
    std::expected<std::string, platform::IoError> install() &&;

    std::string name;
    platform::TempFolder staging;
};

// An addition to an installed mod, waiting to be published. Holds the import
// lock of the Mods folder until dropped.
class PreparedModAppend {
public:
    // Gives the number of files added or replaced.
    std::expected<std::uint64_t, platform::IoError> publish() &&;

    std::filesystem::path target;
    std::optional<std::string> new_part;
    ModTime target_modified;
    platform::TempFolder staging;
    std::uint64_t files = 0;
    platform::file_system::OwnedFile lock;
};

class ModImport {
public:
    static std::expected<ModImport, platform::IoError> plan(std::span<const std::filesystem::path> paths);
    // True when parts were added; on failure nothing changes.
    std::expected<bool, platform::IoError> add_paths(std::span<const std::filesystem::path> paths);
    bool move_part(std::size_t from, std::size_t to);
    // The folder name to try first.
    std::string name() const;

    std::expected<PreparedModImport, platform::IoError> prepare(const std::filesystem::path& mods,
                                                      const std::atomic<bool>& stop) &&;
    std::expected<PreparedModAppend, platform::IoError> prepare_append(const std::filesystem::path& mods,
                                                             std::string_view target_name,
                                                             const std::atomic<bool>& stop) &&;
    std::expected<std::pair<std::string, platform::TempFolder>, platform::IoError> stage(const std::filesystem::path& mods,
                                                                     const std::atomic<bool>& stop,
                                                                     bool game_root_required) &&;

    const std::vector<Part>& parts() const noexcept { return parts_; }
    bool reordered() const noexcept { return reordered_; }

private:
    std::vector<Part> parts_;
    bool reordered_ = false;
};

std::expected<Part, platform::IoError> read_part(const std::filesystem::path& path);
// One atomic rename that never replaces; already-exists when `to` exists.
std::expected<void, platform::IoError> rename_new(const std::filesystem::path& from, const std::filesystem::path& to);
// Opens the lock file and takes its exclusive lock without waiting.
std::expected<platform::file_system::OwnedFile, platform::IoError> install_lock(const std::filesystem::path& mods);
std::expected<void, platform::IoError> check_original(const std::filesystem::path& path, ModTime modified);
std::expected<void, platform::IoError> plain_directory(const std::filesystem::path& path);
std::expected<void, platform::IoError> preserve_manifest(const std::filesystem::path& folder);
std::expected<std::uint64_t, platform::IoError> overlay(const std::filesystem::path& source,
                                              const std::filesystem::path& destination,
                                              const std::atomic<bool>& stop);
std::expected<void, platform::IoError> snapshot(const std::filesystem::path& source, const std::filesystem::path& destination,
                                      std::size_t depth, const std::atomic<bool>& stop,
                                      std::vector<WatchedEntry>& watched);

}  // namespace zarnik::util::packaging::mod_package::native::import
