#include "util/packaging/pack_import.h"

#include <memory>

#include "util/platform/logging.h"
#include "util/text/utf8.h"

namespace zarnik::util::packaging::pack_import {

packaging::resource_pack::Progress progress_notes() {
    struct State {
        bool started = false;
        std::uint64_t last = 0;
    };
    auto state = std::make_shared<State>();
    return [state](std::uint64_t done, std::uint64_t total) {
        if (!state->started) {
            state->started = true;
            packaging::import_status::note(ImportEvent::total(total));
        }
        if (done == total || done - state->last >= kProgressStep) {
            state->last = done;
            packaging::import_status::note(ImportEvent::progress(done));
        }
    };
}

ImportEvent install(const std::filesystem::path& zip, const std::filesystem::path& root,
                    const std::atomic<bool>& stop, const packaging::resource_pack::SpaceProbe& probe,
                    const Completion& completion) {
    ZARNIK_LOG_INFO(kTarget, "pack import: unpacking {} into {}", text::utf8::lossy(zip.native()),
                    text::utf8::lossy(root.native()));
    auto installed = packaging::resource_pack::install(zip, root, stop, probe, progress_notes());
    std::optional<PackError> error;
    if (installed) {
        auto completed = completion ? completion(*installed) : std::expected<void, platform::IoError>();
        if (completed) {
            ZARNIK_LOG_INFO(kTarget, "pack import: installed {}", debug_string(*installed));
            return ImportEvent::finished(text::utf8::lossy(installed->game.native()));
        }
        error = PackError(completed.error());
    } else {
        error = installed.error();
    }
    if (error->is(PackError::Kind::Cancelled)) return ImportEvent::cancelled();
    if (error->is(PackError::Kind::NoSpace)) {
        ZARNIK_LOG_ERROR(kTarget, "pack import: {} bytes needed, {} free", error->needed(), error->free());
        return ImportEvent::no_space(error->needed(), error->free());
    }
    std::string text = error->display();
    ZARNIK_LOG_ERROR(kTarget, "pack import: {}", text);
    return ImportEvent::failed(std::move(text));
}

}  // namespace zarnik::util::packaging::pack_import
