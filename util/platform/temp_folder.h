#pragma once
// Temporary folders named by a prefix and six random characters, made in a
// given folder or in the system's temporary folder, and deleted with their
// contents when dropped unless kept.

#include <expected>
#include <filesystem>
#include <string_view>

#include "util/platform/io_error.h"

namespace zarnik::util::platform {

class TempFolder {
public:
    TempFolder() = default;
    TempFolder(TempFolder&& other) noexcept;
    TempFolder& operator=(TempFolder&& other) noexcept;
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    // Creates "<folder>/<prefix>XXXXXX" with the permission bits `mode`.
    static std::expected<TempFolder, IoError> create_in(const std::filesystem::path& folder, std::string_view prefix,
                                                        unsigned mode = 0700);
    // The same in the system's temporary folder.
    static std::expected<TempFolder, IoError> create(std::string_view prefix, unsigned mode = 0700);

    const std::filesystem::path& path() const noexcept { return path_; }
    bool active() const noexcept { return !path_.empty(); }
    // Gives the folder up: it stays on disk.
    std::filesystem::path keep() noexcept;
    // Deletes the folder and everything in it now (links are removed, never followed).
    void remove() noexcept;

private:
    std::filesystem::path path_;
};

}  // namespace zarnik::util::platform
