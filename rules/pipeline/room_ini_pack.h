#pragma once
// Room INI packs: the gameplay INIs a network room's host plays with, written
// as one compact JSON document so that every peer plays with byte-identical
// rules. Each file is carried in the most compact form a peer with the stock
// shipped files can rebuild exactly: a reference to the shipped copy, a small
// edit of it, or the whole file. Includes of the Ozzar syntax are captured too,
// within fixed limits. Every read is bounded in advance.

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "assets/store/asset_store.h"
#include "rules/pipeline/ini_selection.h"
#include "rules/pipeline/shipped_inis.h"

namespace zarnik::rules::pipeline {

inline constexpr std::size_t kPackSizeLimit = 8'388'608;
inline constexpr std::size_t kRoomIniBudget = 16'777'216;
inline constexpr std::size_t kIncludeAllowance = 16'777'216;
inline constexpr std::size_t kShippedCopyLimit = 16'777'216;
inline constexpr std::size_t kMaxIncludes = 1024;
inline constexpr std::size_t kMaxDependencyName = 240;
inline constexpr std::size_t kEditThreshold = 128;

// A failure of capture or reading; another component's message is passed on unchanged.
struct RoomIniError {
    std::string message;
    std::string display() const { return message; }
    bool operator==(const RoomIniError&) const = default;
};

// Whether a pack may name this file.
bool dependency_name(std::string_view name);
// At least 4 bytes, ending in ".ini" (lower case, exactly), and a dependency name.
bool ini_name(std::string_view name);
// The five slot names: rules, art, AI and mode names ASCII-lowercased, then "langrule.ini".
std::array<std::string, 5> slot_names(std::string_view rules, std::string_view art, std::string_view ai,
                                      std::string_view mode);

struct RoomIniManifest {
    std::string source_sha256;
    std::uint64_t byte_length = 0;

    bool valid() const;
    std::expected<void, RoomIniError> verify(std::span<const std::uint8_t> bytes) const;
    std::string to_json() const;
    static std::expected<RoomIniManifest, RoomIniError> from_json(std::string_view text);
    bool operator==(const RoomIniManifest&) const = default;
};

// How one file's bytes are carried.
struct Content {
    struct Retail {
        std::string sha256;
        bool operator==(const Retail&) const = default;
    };
    struct Edit {
        std::string base;
        std::uint64_t prefix = 0;
        std::uint64_t suffix = 0;
        std::string data;  // base64
        bool operator==(const Edit&) const = default;
    };
    struct File {
        std::string base64;
        bool operator==(const File&) const = default;
    };
    struct Installed {
        std::string sha256;
        bool operator==(const Installed&) const = default;
    };
    std::variant<Retail, Edit, File, Installed> value;

    // The content that carries `bytes`, given the shipped copy of the same name.
    static Content capture(std::span<const std::uint8_t> bytes,
                           std::optional<std::span<const std::uint8_t>> shipped);
    // The file's bytes; `budget` (the caller's remaining room INI budget) drops by their length.
    std::expected<std::vector<std::uint8_t>, RoomIniError> read(std::string_view name, ShippedInis& shipped,
                                                                std::uint64_t& budget) const;
    std::expected<std::vector<std::uint8_t>, RoomIniError> read_include(std::string_view name, ShippedInis& shipped,
                                                                        const assets::store::AssetStoreBase& store,
                                                                        std::uint64_t& budget) const;
    bool operator==(const Content&) const = default;
};

// The document of a pack.
struct Sources {
    std::uint8_t version = 1;
    std::array<std::string, 5> names;
    std::array<std::optional<Content>, 5> roots;
    std::map<std::string, Content> includes;  // byte order of the names
    bool mod_rules = false;

    // The compact JSON text the manifest describes.
    std::string to_json() const;
    static std::expected<Sources, RoomIniError> from_json(std::string_view text);
    bool operator==(const Sources&) const = default;
};

// A captured pack: its manifest and its JSON text, shared read-only.
struct RoomIniPack {
    RoomIniManifest manifest;
    std::shared_ptr<const std::string> bytes;

    static RoomIniPack from_text(std::string text);
};

namespace detail {

// Capture state of one pack: the budget, the include map and the error slot of
// the root being expanded.
struct PackCapture {
    std::uint64_t budget = kRoomIniBudget;
    std::map<std::string, Content> includes;
};

// Collects the includes of one root (read the Ozzar way) into the capture.
std::expected<void, RoomIniError> collect_includes(const assets::store::AssetStoreBase& store, ShippedInis& shipped,
                                                   std::span<const std::uint8_t> root, std::string_view root_name,
                                                   PackCapture& capture);

// Capture for a store whose bound room carries `room_roots` (if any).
std::expected<RoomIniPack, RoomIniError> capture_pack(const assets::store::AssetStoreBase& store,
                                                      const util::platform::IniRoots& current_roots,
                                                      std::string_view mode_name, bool installed_ai);

}  // namespace detail

// Captures the host's pack for a mode INI name (empty: none).
template <typename R>
std::expected<RoomIniPack, RoomIniError> capture_room_ini_pack(const assets::store::AssetStore<R>& store,
                                                               std::string_view mode_name, bool installed_ai) {
    return detail::capture_pack(store, active_roots(store), mode_name, installed_ai);
}

}  // namespace zarnik::rules::pipeline
