#pragma once
// A device name to tell default player names apart. No platform supplies one
// on this system.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zarnik::util::platform::device_identity {

std::optional<std::string> handle_suffix();

// The handle, "-" and the trimmed suffix, cut to `max_bytes` on a character
// boundary; the handle alone when there is no suffix or not even "-" fits.
std::string suffixed_handle(std::string_view handle, std::optional<std::string_view> suffix, std::size_t max_bytes);

}  // namespace zarnik::util::platform::device_identity
