#pragma once
// Syntax check of a SHA-256 digest that arrives from outside (map transfers,
// replay headers, cache entry names, manifests, command-line arguments).

#include <string_view>

namespace zarnik::util::codecs {

// True exactly for 64 characters, each "0"-"9" or "a"-"f".
bool valid_source_sha256(std::string_view text) noexcept;

}  // namespace zarnik::util::codecs
