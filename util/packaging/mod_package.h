#pragma once
// Opening a mod folder: either a plain mod folder, whose game files lie in it
// directly, or a mod package of up to 32 parts (ZIP archives and subfolders)
// plus loose definition files, expanded into one private temporary folder
// that lives as long as its last holder.

#include <atomic>
#include <expected>
#include <filesystem>
#include <memory>
#include <string_view>
#include <variant>

#include "util/platform/io_error.h"
#include "util/platform/temp_folder.h"

namespace zarnik::util::packaging::mod_package {

// An optional stop flag: the requesting side sets it to cancel.
using StopFlag = const std::atomic<bool>*;

class ModFolder {
public:
    struct Plain {
        std::filesystem::path path;
    };
    struct Expanded {
        std::shared_ptr<platform::TempFolder> folder;
    };

    // A plain folder as it is, a package expanded into a temporary folder.
    static std::expected<ModFolder, platform::IoError> open(const std::filesystem::path& folder, StopFlag stop = nullptr);

    // The folder the mod's files are read from.
    const std::filesystem::path& root() const noexcept;
    bool expanded() const noexcept { return std::holds_alternative<Expanded>(value_); }

private:
    explicit ModFolder(std::variant<Plain, Expanded> value) : value_(std::move(value)) {}
    std::variant<Plain, Expanded> value_;
};

// "strings.ini", or "strings.<language tag>.ini" (not the pseudo-locale
// "qps-ploc"), ignoring ASCII letter case.
bool is_mod_strings_file(std::string_view name);

}  // namespace zarnik::util::packaging::mod_package
