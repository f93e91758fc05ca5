#pragma once
// What a test may learn of the run it is part of.

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace zarnik::testsupport {

// True in the sanitizer run (scripts/test sets ZARNIK_SANITIZED=1), where long
// randomised loops run shorter; their checks stay the same.
inline bool sanitized() {
    const char* s = std::getenv("ZARNIK_SANITIZED");
    return s != nullptr && std::string_view(s) == "1";
}

// `n` rounds, or n / `sanitized_divisor` of them in the sanitizer run.
inline std::uint64_t iterations(std::uint64_t n, std::uint64_t sanitized_divisor = 10) {
    return sanitized() ? n / sanitized_divisor : n;
}

}  // namespace zarnik::testsupport
