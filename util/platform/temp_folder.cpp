#include "util/platform/temp_folder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

namespace zarnik::util::platform {

TempFolder::TempFolder(TempFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}

TempFolder& TempFolder::operator=(TempFolder&& other) noexcept {
    if (this != &other) {
        remove();
        path_ = std::exchange(other.path_, {});
    }
    return *this;
}

TempFolder::~TempFolder() { remove(); }

std::expected<TempFolder, IoError> TempFolder::create_in(const std::filesystem::path& folder, std::string_view prefix,
                                                         unsigned mode) {
    std::string pattern = (folder / (std::string(prefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return std::unexpected(IoError::last_os_error());
    TempFolder made;
    made.path_ = pattern;
    if (mode != 0700 && ::chmod(pattern.c_str(), mode & 07777 & ~[] {
            mode_t mask = ::umask(0);
            ::umask(mask);
            return mask;
        }()) != 0) {
        return std::unexpected(IoError::last_os_error());
    }
    return made;
}

std::expected<TempFolder, IoError> TempFolder::create(std::string_view prefix, unsigned mode) {
    std::error_code ec;
    std::filesystem::path system = std::filesystem::temp_directory_path(ec);
    if (ec) return std::unexpected(IoError::from_errno(ec.value()));
    return create_in(system, prefix, mode);
}

std::filesystem::path TempFolder::keep() noexcept { return std::exchange(path_, {}); }

void TempFolder::remove() noexcept {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    path_.clear();
}

}  // namespace zarnik::util::platform
