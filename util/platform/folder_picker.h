#pragma once
// On Linux: no chooser is installed; requests answer false and the pack import starts otherwise.
// The platform's folder and ZIP choosers, installed once at start-up by the
// application when the platform has them.

#include <functional>
#include <string_view>

namespace zarnik::util::platform::folder_picker {

enum class Pick { Folder, Zip };
std::string_view debug_name(Pick pick) noexcept;

// Each returns true when it took the request.
struct Hooks {
    std::function<bool()> pick_folder;
    std::function<bool()> pick_zip;
    std::function<bool()> cancel_import;
};

// Fills the set-once cell; false (the new hooks dropped) when it was filled.
bool install(Hooks hooks);
bool installed() noexcept;
// False without hooks; otherwise what the chosen hook answers.
bool request(Pick pick);
bool cancel_import();

}  // namespace zarnik::util::platform::folder_picker
