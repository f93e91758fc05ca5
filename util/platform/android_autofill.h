#pragma once
// On Linux: nothing is ever being edited and there is nothing to fill.
// Bridge to a mobile platform's credential autofill; no platform fills its
// hooks on this system, so every operation takes the path without one.

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zarnik::util::platform {

namespace android_editable {
// The page's editable fields as the text-input synchronisation sees them.
struct EditableField {
    std::string id;
    std::string text;
    bool secret = false;
};
struct EditableSnapshot {
    std::vector<EditableField> fields;
};
}  // namespace android_editable

namespace android_autofill {

// Values the platform offers for fields, by field id.
struct FillBatch {
    std::vector<std::pair<std::string, std::string>> values;
};

struct Session {
    bool editing = false;
    std::vector<android_editable::EditableField> fields;
    std::vector<FillBatch> pending;
    bool awaiting_authentication = false;
};

struct GuardedSession {
    std::mutex mutex;
    Session session;
};
GuardedSession& SESSION();

bool is_editing() noexcept;
std::vector<FillBatch> take_batches();
void await_authentication() noexcept;
void sync(const android_editable::EditableSnapshot& snapshot) noexcept;
void cancel();
void commit() noexcept;

}  // namespace android_autofill
}  // namespace zarnik::util::platform
