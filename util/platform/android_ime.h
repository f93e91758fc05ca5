#pragma once
// On Linux: only the on-screen keyboard's armed flag exists; no keyboard is shown.
// Bridge to a mobile platform's on-screen keyboard.

#include <atomic>

namespace zarnik::util::platform::android_ime {

inline std::atomic<bool> ARMED{false};

void clear_armed() noexcept;

}  // namespace zarnik::util::platform::android_ime
