#include "util/platform/folder_picker.h"

#include <atomic>
#include <mutex>

namespace zarnik::util::platform::folder_picker {
namespace {

// The cell: written once under the flag, read without a lock afterwards.
struct Cell {
    std::once_flag once;
    std::atomic<bool> filled{false};
    Hooks hooks;
};

Cell& HOOK() {
    static Cell cell;
    return cell;
}

const Hooks* hooks() noexcept {
    Cell& cell = HOOK();
    return cell.filled.load(std::memory_order_acquire) ? &cell.hooks : nullptr;
}

}  // namespace

std::string_view debug_name(Pick pick) noexcept { return pick == Pick::Folder ? "Folder" : "Zip"; }

bool install(Hooks new_hooks) {
    Cell& cell = HOOK();
    bool took = false;
    std::call_once(cell.once, [&] {
        cell.hooks = std::move(new_hooks);
        cell.filled.store(true, std::memory_order_release);
        took = true;
    });
    return took;
}

bool installed() noexcept { return hooks() != nullptr; }

bool request(Pick pick) {
    const Hooks* h = hooks();
    if (h == nullptr) return false;
    const auto& fn = pick == Pick::Folder ? h->pick_folder : h->pick_zip;
    return fn ? fn() : false;
}

bool cancel_import() {
    const Hooks* h = hooks();
    if (h == nullptr || !h->cancel_import) return false;
    return h->cancel_import();
}

}  // namespace zarnik::util::platform::folder_picker
