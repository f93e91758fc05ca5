#pragma once
// The network map cache: received maps, seeds, pictures and gameplay INI packs
// stored under the SHA-256 of their content, within a byte quota and an entry
// limit. Processes share the folder through advisory whole-file locks (flock):
// an exclusive lock on ".zarnik-cache.lock" serialises writers, and a shared
// lock on an entry's pin file keeps a map in use from being evicted.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "map/files/map_source.h"
#include "util/platform/file_system.h"

namespace zarnik::map::files {

enum class CacheKind : std::uint8_t { Map = 0, Seed = 1, Picture = 2, RoomRules = 3 };
std::string_view cache_extension(CacheKind kind);
std::uint64_t cache_size_limit(CacheKind kind);

inline constexpr std::uint64_t kCacheQuota = 268435456;
inline constexpr std::uint64_t kCacheMaxEntries = 128;
inline constexpr std::string_view kCacheLockName = ".zarnik-cache.lock";

struct CacheError {
    std::string message;
    std::string display() const { return message; }
    CacheError() = default;
    explicit CacheError(std::string m) : message(std::move(m)) {}
    explicit CacheError(const util::platform::IoError& e) : message(e.display()) {}
    friend bool operator==(const CacheError&, const CacheError&) = default;
};

// A held shared lock on an entry's pin file; released with the last holder.
class CachePin {
public:
    explicit CachePin(util::platform::file_system::OwnedFile file) : file_(std::move(file)) {}
    int fd() const noexcept { return file_.fd(); }

private:
    util::platform::file_system::OwnedFile file_;
};

std::optional<std::pair<std::string, CacheKind>> entry_name(std::string_view file_name);
std::expected<std::filesystem::path, CacheError> entry_path(const std::filesystem::path& dir, std::string_view digest,
                                                            CacheKind kind);
std::filesystem::path pin_path(const std::filesystem::path& entry);
// Opens a cache file without following a final symbolic link; refuses anything
// but a regular file with "map storage entry is not a regular file".
std::expected<util::platform::file_system::OwnedFile, CacheError> open_regular(const std::filesystem::path& path, bool create,
                                                                  bool write);

struct BoundedReadError {
    bool opening = false;  // true: the file could not be opened
    CacheError error;
};
std::expected<std::vector<std::uint8_t>, BoundedReadError> read_bounded_entry(const std::filesystem::path& path,
                                                                              std::uint64_t bound);
std::shared_ptr<const std::vector<std::uint8_t>> read_bytes(const std::filesystem::path& dir, std::string_view digest,
                                                            std::uint64_t expected_size, CacheKind kind);

class Cache {
public:
    static std::expected<Cache, CacheError> prepare(const std::filesystem::path& dir, bool create, std::uint64_t quota,
                                                    std::uint64_t max_entries);
    // Prepares and waits for the exclusive lock.
    static std::expected<Cache, CacheError> open(const std::filesystem::path& dir, bool create, std::uint64_t quota,
                                                 std::uint64_t max_entries);
    // Takes the exclusive lock without waiting; false when another holder has it.
    std::expected<bool, CacheError> try_lock();

    const std::filesystem::path& dir() const { return dir_; }
    std::expected<PinHandle, CacheError> pin(const std::filesystem::path& entry) const;
    std::expected<void, CacheError> make_room(const std::filesystem::path& destination, std::uint64_t incoming) const;
    std::expected<void, CacheError> publish(const std::filesystem::path& entry, std::span<const std::uint8_t> bytes) const;

private:
    Cache() = default;
    std::filesystem::path dir_;
    std::uint64_t quota_ = 0;
    std::uint64_t max_entries_ = 0;
    util::platform::file_system::OwnedFile lock_;
};

}  // namespace zarnik::map::files
