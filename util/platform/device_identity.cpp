#include "util/platform/device_identity.h"

namespace zarnik::util::platform::device_identity {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::optional<std::string> handle_suffix() { return std::nullopt; }

std::string suffixed_handle(std::string_view handle, std::optional<std::string_view> suffix, std::size_t max_bytes) {
    if (!suffix) return std::string(handle);
    std::string_view s = *suffix;
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    if (s.empty()) return std::string(handle);
    std::string built = std::string(handle) + "-" + std::string(s);
    if (built.size() > max_bytes) {
        std::size_t cut = max_bytes;
        // Never end inside a multi-byte character.
        while (cut > 0 && (static_cast<unsigned char>(built[cut]) & 0xC0) == 0x80) --cut;
        built.resize(cut);
    }
    if (built.size() > handle.size()) return built;
    return std::string(handle);
}

}  // namespace zarnik::util::platform::device_identity
