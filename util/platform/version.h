#pragma once
// The retail version texts for the crash report, and the three-part version
// numbers mods and extension modules state as requirements.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "util/platform/file_system.h"
#include "util/platform/io_error.h"

namespace zarnik::util::platform {

struct VersionCache {
    std::string version_text;       // from "VERSION.TXT"; empty when unreadable
    std::string internal_version;   // always "1.001TUC"
};

namespace version {

inline constexpr std::string_view kInternalVersion = "1.001TUC";

// Reads at most the first 15 bytes: up to the first zero byte, trailing
// carriage returns removed, each byte taken as the Latin-1 character.
std::expected<std::string, IoError> read_version_txt(const platform::file_system::OwnedFile& file);

VersionCache version_cache(const std::expected<std::string, IoError>& read);

// The internal version text; reads "VERSION.TXT" of the working folder once.
const std::string& retail_internal_version();
// The whole cache, initialised on first use.
const VersionCache& cached();

// Major, minor and patch of "a.b.c" (1 to 9 digits each), or nothing.
std::optional<std::array<std::uint32_t, 3>> version_parts(std::string_view text);

// True when `available` is at least `required`; an unparsable available
// version serves anything, an unparsable requirement is never served.
bool version_serves(std::string_view available, std::string_view required);

}  // namespace version

}  // namespace zarnik::util::platform
