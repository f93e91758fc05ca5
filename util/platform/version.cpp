#include "util/platform/version.h"

#include <fcntl.h>
#include <unistd.h>

#include "util/text/utf8.h"
#include "util/error.h"

namespace zarnik::util::platform::version {

std::expected<std::string, IoError> read_version_txt(const platform::file_system::OwnedFile& file) {
    std::array<std::uint8_t, 16> buffer{};
    ZARNIK_TRY(file.read(buffer));  // the buffer starts zeroed: a short file ends the text early
    buffer[15] = 0;
    std::size_t len = 0;
    while (len < buffer.size() && buffer[len] != 0) ++len;
    while (len > 0 && buffer[len - 1] == '\r') --len;
    std::string text;
    for (std::size_t i = 0; i < len; ++i) text::utf8::append(text, buffer[i]);
    return text;
}

VersionCache version_cache(const std::expected<std::string, IoError>& read) {
    return VersionCache{read ? *read : std::string(), std::string(kInternalVersion)};
}

const VersionCache& cached() {
    static const VersionCache cache = [] {
        int fd = ::open("VERSION.TXT", O_RDONLY | O_CLOEXEC);
        if (fd < 0) return version_cache(std::unexpected(IoError::last_os_error()));
        platform::file_system::OwnedFile file(fd);
        return version_cache(read_version_txt(file));
    }();
    return cache;
}

const std::string& retail_internal_version() { return cached().internal_version; }

std::optional<std::array<std::uint32_t, 3>> version_parts(std::string_view text) {
    text = text::utf8::trim(text);
    std::array<std::uint32_t, 3> parts{};
    std::size_t index = 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = text.find('.', start);
        std::string_view piece = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (index >= 3 || piece.empty() || piece.size() > 9) return std::nullopt;
        std::uint32_t value = 0;
        for (char c : piece) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
        }
        parts[index++] = value;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (index != 3) return std::nullopt;
    return parts;
}

bool version_serves(std::string_view available, std::string_view required) {
    auto have = version_parts(available);
    if (!have) return true;
    auto need = version_parts(required);
    if (!need) return false;
    return *have >= *need;
}

}  // namespace zarnik::util::platform::version
