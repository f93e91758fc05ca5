#pragma once
// Names of the classic archives that differ between the expansion and the game
// without it, and the checks a mod's own set must pass.

#include <expected>
#include <string>
#include <string_view>

namespace zarnik::assets::archive {

struct ArchiveNames {
    std::string expansion_prefix;
    std::string map_prefix;
    std::string multiplayer;
    std::string theme;
    std::string movie_prefix;

    // The expansion's set.
    static ArchiveNames defaults();
    // The set of the game without the expansion.
    static ArchiveNames iv2();

    // Success, or the text naming the first field that breaks the rules.
    std::expected<void, std::string> validate() const;

    bool operator==(const ArchiveNames&) const = default;
};

namespace archive_names {

// Not empty and only ASCII letters, digits, "-" and "_".
bool plain_stem(std::string_view text) noexcept;

// CON, PRN, AUX, NUL, COM0-COM9 or LPT0-LPT9, ignoring ASCII case.
bool reserved_device(std::string_view stem) noexcept;

}  // namespace archive_names

}  // namespace zarnik::assets::archive
