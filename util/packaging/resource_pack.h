#pragma once
// Installing the classic game's data from a ZIP pack the player chose: find
// the one folder holding the master archives, check the disk has room, unpack
// it (and the HD art folder, when present) into a staging folder beside the
// destination, swap the new folders into place with a rollback, and point
// config.toml at the new game folder. Nothing of the old installation changes
// before the whole archive is unpacked.

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "util/platform/io_error.h"
#include "util/packaging/zip_archive.h"

namespace zarnik::util::packaging {

struct Installed {
    std::filesystem::path game;
    std::optional<std::filesystem::path> hd;
    bool operator==(const Installed&) const = default;
};
// `Installed { game: "...", hd: Some("...") }`
std::string debug_string(const Installed& installed);

class PackError {
public:
    enum class Kind { Cancelled, NoSpace, NoGameFolder, Unreadable, Io };

    PackError(platform::IoError error) : kind_(Kind::Io), io_(std::move(error)) {}  // NOLINT: implicit by design
    static PackError cancelled() { return PackError(Kind::Cancelled); }
    static PackError no_space(std::uint64_t needed, std::uint64_t free) {
        PackError e(Kind::NoSpace);
        e.needed_ = needed;
        e.free_ = free;
        return e;
    }
    static PackError no_game_folder() { return PackError(Kind::NoGameFolder); }
    static PackError unreadable(std::string text) {
        PackError e(Kind::Unreadable);
        e.text_ = std::move(text);
        return e;
    }
    // The reader's I/O error stays one; its other complaints make the archive unreadable.
    static PackError from_zip(const packaging::zip_archive::ZipError& error);

    Kind kind() const noexcept { return kind_; }
    bool is(Kind kind) const noexcept { return kind_ == kind; }
    std::uint64_t needed() const noexcept { return needed_; }
    std::uint64_t free() const noexcept { return free_; }
    const std::string& text() const noexcept { return text_; }
    const platform::IoError& io() const noexcept { return io_; }
    std::string display() const;

private:
    explicit PackError(Kind kind) : kind_(kind) {}
    Kind kind_;
    std::uint64_t needed_ = 0;
    std::uint64_t free_ = 0;
    std::string text_;
    platform::IoError io_;
};

namespace resource_pack {

inline constexpr const char* kTarget = "zarnik_util::util::resource_pack";
inline constexpr std::string_view kStagingPrefix = ".iv2-pack-";
inline constexpr std::string_view kHdFolder = "ZARN HD";
inline constexpr std::string_view kModsFolder = "Mods";
inline constexpr std::uint64_t kHeadroom = 64ULL << 20;
inline constexpr std::size_t kChunk = 1 << 20;

struct Plan {
    std::string game;  // the game folder's name
    bool hd = false;
    std::uint64_t total = 0;
    bool operator==(const Plan&) const = default;
};

using SpaceProbe = std::function<std::expected<std::uint64_t, platform::IoError>(const std::filesystem::path&)>;
using Progress = std::function<void(std::uint64_t done, std::uint64_t total)>;

std::expected<Plan, PackError> plan(const packaging::zip_archive::Archive& archive);
std::expected<void, PackError> unpack(const packaging::zip_archive::Archive& archive, const Plan& plan,
                                      const std::filesystem::path& staging, const std::atomic<bool>& stop,
                                      const Progress& progress);
std::expected<Installed, PackError> install(const std::filesystem::path& zip, const std::filesystem::path& root,
                                            const std::atomic<bool>& stop, const SpaceProbe& probe,
                                            const Progress& progress);

std::expected<std::uint64_t, platform::IoError> free_space(const std::filesystem::path& path);
// Sets [paths] iv2_dir in root/config.toml when that file exists; written
// through a synced staging file and a rename, so it is never torn.
std::expected<void, platform::IoError> point_config_at(const std::filesystem::path& root, const std::filesystem::path& game);
std::expected<void, platform::IoError> replace(const std::filesystem::path& source, const std::filesystem::path& destination,
                                     const std::filesystem::path& backup);
void restore(const std::filesystem::path& destination, const std::filesystem::path& backup) noexcept;
bool ignored(std::span<const std::string> components) noexcept;

// True when `name` is a folder of the settings root that holds the player's
// own files (downloaded maps, previews, music, storage, logs, mods).
bool user_folder(std::string_view name) noexcept;

}  // namespace resource_pack
}  // namespace zarnik::util::packaging
