#pragma once
// Whether this run plays the classic game without its expansion ("-iv2").

#include <atomic>
#include <span>
#include <string>

namespace zarnik::util::platform::iv2_launch {

inline std::atomic<bool> IV2_REQUESTED{false};

// Sets the flag when any argument is "-iv2" in any ASCII letter case, clears it otherwise.
void configure(std::span<const std::string> args);

inline bool enabled() noexcept { return IV2_REQUESTED.load(std::memory_order_relaxed); }
inline void request() noexcept { IV2_REQUESTED.store(true, std::memory_order_relaxed); }

}  // namespace zarnik::util::platform::iv2_launch
