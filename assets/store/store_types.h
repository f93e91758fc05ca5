#pragma once
// The values the asset store answers with and is opened with: room INI
// answers, resolved files, archive issues, media modes, archive locations and
// presentation candidates.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/archive/mix_archive.h"

namespace zarnik::assets::store {

// What a room INI source answers for a name.
struct RoomIniAnswer {
    enum class Kind { NotRoomFile, Absent, Present };
    Kind kind = Kind::NotRoomFile;
    std::span<const std::uint8_t> bytes;

    static RoomIniAnswer not_room_file() { return {}; }
    static RoomIniAnswer absent() { return {Kind::Absent, {}}; }
    static RoomIniAnswer present(std::span<const std::uint8_t> bytes) { return {Kind::Present, bytes}; }
};

template <typename R>
concept RoomIniSources = requires(const R& r, std::string_view name) {
    { r.raw(name) } -> std::same_as<RoomIniAnswer>;
};

// The room INI source that supplies nothing.
struct NoRoomInis {
    RoomIniAnswer raw(std::string_view) const { return RoomIniAnswer::not_room_file(); }
};

// A resolved file: its bytes, where they come from ("room", a loose file's
// label or an archive's label) and its id. Borrowed from the store: valid while
// the store and the source's place in it last.
struct AssetResolutionRef {
    std::span<const std::uint8_t> bytes;
    std::string_view source;
    std::uint32_t id = 0;
};

// An archive that could not be mounted at start-up.
struct ArchiveIssue {
    std::string name;
    std::string message;
    bool required = false;
    bool operator==(const ArchiveIssue&) const = default;
};
using IssueList = std::vector<ArchiveIssue>;

// Which map and movie media archives start-up mounts.
struct MediaArchiveMode {
    enum class Kind { Numbered, CdWildcard };
    Kind kind = Kind::CdWildcard;
    std::int32_t media_index = 0;  // Numbered: the disc index counted from 0

    static MediaArchiveMode numbered(std::int32_t media_index) { return {Kind::Numbered, media_index}; }
    static MediaArchiveMode cd_wildcard() { return {Kind::CdWildcard, 0}; }
};

// Where an archive of a given name is (`locate_named_archive`).
struct ArchiveLocation {
    enum class Kind { Mounted, Loose, Unmounted, Nested };
    Kind kind = Kind::Mounted;
    std::filesystem::path path;  // Loose
    std::size_t position = 0;    // Unmounted: in the unmounted list; Nested: in the mounted list
    std::uint32_t entry_id = 0;  // Nested
};

// An archive of a theater opened without mounting it.
struct UnmountedArchive {
    std::string label;
    std::optional<archive::MixArchive> owned;
    const archive::MixArchive* borrowed = nullptr;
    const archive::MixArchive* archive() const { return owned ? &*owned : borrowed; }
};

// Which copies of interface art a candidate walk visits: those of the active
// mod folder, or those of the game.
enum class PresentationLayer { Mod, Base };

// One copy of a file: borrowed bytes and where they come from.
struct PresentationCandidate {
    std::span<const std::uint8_t> bytes;
    std::string_view label;
};

}  // namespace zarnik::assets::store
