#include "util/classic/file_name.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fmt/format.h>

#include "util/platform/file_system.h"
#include "util/classic/string_routines.h"
#include "util/error.h"

namespace zarnik::util::classic {

NativeFileName NativeFileName::from_bytes(std::span<const std::uint8_t> bytes) {
    NativeFileName name;
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    name.bytes_.assign(bytes.begin(), end);
    return name;
}

NativeFileName NativeFileName::from_text(std::string_view text) {
    const std::vector<std::uint8_t> encoded = acp_encode(text);
    return from_bytes(encoded);
}

std::string NativeFileName::display() const { return acp_decode(std::span<const std::uint8_t>(bytes_)); }

bool NativeFileName::is_ascii_name(std::string_view other) const noexcept {
    if (other.size() != bytes_.size()) return false;
    const auto fold = [](std::uint8_t b) -> std::uint8_t { return (b >= 0x41 && b <= 0x5A) ? b + 0x20 : b; };
    for (std::size_t i = 0; i < bytes_.size(); ++i)
        if (fold(bytes_[i]) != fold(static_cast<std::uint8_t>(other[i]))) return false;
    return true;
}

NativeFileName NativeFileName::truncated(std::size_t n) const {
    NativeFileName name;
    name.bytes_.assign(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(std::min(n, bytes_.size())));
    return name;
}

namespace native_file_name {

std::expected<std::filesystem::path, platform::IoError> path_in(const std::filesystem::path& folder,
                                                      const NativeFileName& name) {
    const std::string component = name.display();
    const bool separator = component.find_first_of("/\\") != std::string::npos;
    if (component.empty() || component == "." || component == ".." || separator) {
        return std::unexpected(platform::IoError::custom(
            platform::IoErrorKind::InvalidInput, fmt::format("\"{}\" is not a plain file name inside the folder", component)));
    }
    return folder / component;
}

std::expected<std::vector<std::uint8_t>, platform::IoError> read_limited(const std::filesystem::path& folder,
                                                               const NativeFileName& name, std::uint64_t limit) {
    auto path = path_in(folder, name);
    if (!path) return std::unexpected(std::move(path.error()));
    const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(platform::IoError::last_os_error());
    platform::file_system::OwnedFile file(fd);  // closed on every path

    const auto too_long = [] { return platform::IoError::custom(platform::IoErrorKind::InvalidData, "file exceeds size limit"); };
    struct stat info {};
    if (::fstat(file.fd(), &info) != 0) return std::unexpected(platform::IoError::last_os_error());
    const auto length = static_cast<std::uint64_t>(info.st_size);
    if (length > limit) return std::unexpected(too_long());

    // Read at most limit + 1 bytes, so that growth past the limit is seen
    // without reading an unbounded file.
    const std::uint64_t cap = limit == UINT64_MAX ? UINT64_MAX : limit + 1;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(length, 1u << 26)));
    std::uint8_t chunk[65536];
    while (bytes.size() < cap) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof chunk, cap - bytes.size()));
        ZARNIK_TRY_ASSIGN(auto got, file.read(std::span(chunk, want)));
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    file = platform::file_system::OwnedFile();
    if (bytes.size() > limit) return std::unexpected(too_long());
    return bytes;
}

std::expected<void, platform::IoError> write(const std::filesystem::path& folder, const NativeFileName& name,
                                   std::span<const std::uint8_t> bytes, bool replace) {
    ZARNIK_TRY_ASSIGN(auto path, path_in(folder, name));
    if (!replace) return platform::file_system::write_new(path, bytes);
    return platform::file_system::write_staged<platform::IoError>(folder, bytes, [&](const std::filesystem::path& staged) {
        return platform::file_system::persist_replace(staged, path);
    });
}

std::expected<void, platform::IoError> delete_file(const std::filesystem::path& folder, const NativeFileName& name) {
    ZARNIK_TRY_ASSIGN(auto path, path_in(folder, name));
    if (::unlink(path.c_str()) != 0) return std::unexpected(platform::IoError::last_os_error());
    return {};
}

bool available(const std::filesystem::path& folder, const NativeFileName& name) noexcept {
    try {
        auto path = path_in(folder, name);
        if (!path) return false;
        struct stat info {};
        return ::stat(path->c_str(), &info) == 0;
    } catch (...) {
        return false;  // a path that cannot be formed holds nothing
    }
}

}  // namespace native_file_name
}  // namespace zarnik::util::classic
