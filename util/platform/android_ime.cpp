#include "util/platform/android_ime.h"

namespace zarnik::util::platform::android_ime {

void clear_armed() noexcept { ARMED.store(false, std::memory_order_relaxed); }

}  // namespace zarnik::util::platform::android_ime
