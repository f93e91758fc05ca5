#pragma once
// Bridge to a platform's on-screen keyboard; only its armed flag exists here.

#include <atomic>

namespace zarnik::util::platform::android_ime {

inline std::atomic<bool> ARMED{false};

void clear_armed() noexcept;

}  // namespace zarnik::util::platform::android_ime
