#include "util/platform/android_autofill.h"

#include <utility>

namespace zarnik::util::platform::android_autofill {

GuardedSession& SESSION() {
    static GuardedSession session;
    return session;
}

bool is_editing() noexcept { return false; }

std::vector<FillBatch> take_batches() {
    GuardedSession& s = SESSION();
    std::lock_guard lock(s.mutex);
    return std::exchange(s.session.pending, {});
}

void await_authentication() noexcept {}

void sync(const android_editable::EditableSnapshot&) noexcept {}

void cancel() {
    GuardedSession& s = SESSION();
    std::lock_guard lock(s.mutex);
    s.session = Session{};
}

void commit() noexcept {}

}  // namespace zarnik::util::platform::android_autofill
