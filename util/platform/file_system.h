#pragma once
// Writing files so that no reader ever sees a torn one: the bytes go to a
// staging file beside the target, reach stable storage, and only then does a
// commit step chosen by the caller move the staging file into place.

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <utility>

#include "util/platform/io_error.h"

namespace zarnik::util::platform::file_system {

// Source of staging numbers for this process; never reused.
inline std::atomic<std::uint64_t> NEXT_STAGE{0};

// An open file descriptor, closed when dropped.
class OwnedFile {
public:
    OwnedFile() = default;
    explicit OwnedFile(int fd) noexcept : fd_(fd) {}
    OwnedFile(OwnedFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    OwnedFile& operator=(OwnedFile&& other) noexcept;
    OwnedFile(const OwnedFile&) = delete;
    OwnedFile& operator=(const OwnedFile&) = delete;
    ~OwnedFile();

    int fd() const noexcept { return fd_; }
    bool is_open() const noexcept { return fd_ >= 0; }
    // Closes now and reports the close error.
    std::expected<void, IoError> close();

    // Reads up to buffer.size() bytes; 0 at the end of the file.
    std::expected<std::size_t, IoError> read(std::span<std::uint8_t> buffer) const;
    // Writes every byte, repeating interrupted and short writes.
    std::expected<void, IoError> write_all(std::span<const std::uint8_t> bytes) const;

private:
    int fd_ = -1;
};

namespace detail {

struct StagingFile {
    std::filesystem::path path;
    OwnedFile file;
};

// Creates a fresh staging file ".map-<pid>-<n>.tmp" in the folder.
std::expected<StagingFile, IoError> create_staging(const std::filesystem::path& folder);
// Writes, fully syncs and closes; on failure the file is closed.
std::expected<void, IoError> fill_and_close(OwnedFile& file, std::span<const std::uint8_t> bytes);
void remove_quietly(const std::filesystem::path& path) noexcept;

}  // namespace detail

// Writes `bytes` to a staging file in `folder`, syncs it to stable storage,
// closes it and hands its path to `commit`. On any failure the staging file is
// removed; an I/O error becomes `E`, the commit step's own error is returned
// as it came.
template <typename E, typename Commit>
    requires std::constructible_from<E, IoError> &&
             std::convertible_to<std::invoke_result_t<Commit, const std::filesystem::path&>,
                                 std::expected<void, E>>
std::expected<void, E> write_staged(const std::filesystem::path& folder, std::span<const std::uint8_t> bytes,
                                    Commit&& commit) {
    auto staging = detail::create_staging(folder);
    if (!staging) return std::unexpected(E(std::move(staging.error())));
    if (auto filled = detail::fill_and_close(staging->file, bytes); !filled) {
        detail::remove_quietly(staging->path);
        return std::unexpected(E(std::move(filled.error())));
    }
    std::expected<void, E> committed = std::forward<Commit>(commit)(std::as_const(staging->path));
    if (!committed) {
        detail::remove_quietly(staging->path);
        return committed;
    }
    return {};
}

// Creates `target` with `bytes`; fails with kind AlreadyExists, touching
// nothing, when the target exists.
std::expected<void, IoError> write_new(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// Moves `source` to `target` without ever replacing an existing target. On
// failure the source stays where it was.
std::expected<void, IoError> persist_noclobber(const std::filesystem::path& source,
                                               const std::filesystem::path& target);

// Swaps two existing entries (files or folders) in one atomic step: each name
// then holds what the other held. Fails, changing nothing, when the file
// system cannot exchange.
std::expected<void, IoError> exchange(const std::filesystem::path& a, const std::filesystem::path& b);

// Moves `source` over `target`, replacing it (a plain rename).
std::expected<void, IoError> persist_replace(const std::filesystem::path& source,
                                             const std::filesystem::path& target);

// Opens a plain file for reading; links, folders, devices and pipes are refused
// with kind InvalidData ("<path> is not a regular file").
std::expected<OwnedFile, IoError> regular_file(const std::filesystem::path& path);

// True when the path's metadata can be read, following links.
bool exists(const std::filesystem::path& path) noexcept;

}  // namespace zarnik::util::platform::file_system
