#pragma once
// On Linux: there is no device name, so default player names carry no suffix.
// A device name to tell default player names apart, where a platform supplies one.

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
