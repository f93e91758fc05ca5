#pragma once
// Where the files the asset store hands out come from, and what the copies
// shipped with the classic game look like.
//
// Every resolved file carries a source label: "loose:" and a path for a file
// in a folder, an archive's name for an archive entry, "outer -> inner" for an
// entry of a nested archive, "room" for a bound room INI. Five archives count
// as shipped (searched in this order): langmd.mix, language.mix,
// expandmd01.mix, iv2md.mix, iv2.mix; and two nested ones: localmd.mix inside
// iv2md.mix and local.mix inside iv2.mix.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "assets/archive/mix_archive.h"
#include "assets/store/asset_store.h"
#include "rules/ini/ini_parser.h"
#include "util/platform/ini_roots.h"

namespace zarnik::rules::pipeline {

inline constexpr std::array<std::string_view, 5> kShippedArchives = {"langmd.mix", "language.mix", "expandmd01.mix",
                                                                     "iv2md.mix", "iv2.mix"};

// An INI file's bytes as the pipeline reads them: cut after their last line
// feed (no line feed gives empty text), each byte widened to the character of
// the same code, parsed.
ini::IniFile read_ini_text(std::span<const std::uint8_t> bytes, ini::IniDialect dialect);

// Whether a source label names one of the five shipped archives (a loose file
// never does; a nested label by its outer archive).
bool shipped_source(std::string_view label);

// The file in the game folder that a label points at: a loose file's name, or
// the outer archive of a (nested) archive label.
std::string game_folder_file(std::string_view label);

// The first archive of the store (registered, then the other list) whose label
// names `wanted`; later archives of the same name are never consulted.
const assets::archive::MixArchive* find_archive_by_name(const assets::store::AssetStoreBase& store,
                                                         std::string_view wanted);

// The file in use next to its shipped copy.
struct ShippedUse {
    bool changed = false;
    std::optional<std::vector<std::uint8_t>> shipped;  // meaningful only when changed
    std::string source;
    std::vector<std::uint8_t> bytes;
};

// A short-lived view of the shipped copies, for one selection or one report;
// the two nested local archives are opened on first need and live with it.
class ShippedInis {
public:
    struct Copy {
        std::string_view archive;  // the shipped archive's name as listed above
        std::span<const std::uint8_t> bytes;
    };

    // `theater_inis`: the theater INI names of the store (for the drawing keys).
    ShippedInis(const assets::store::AssetStoreBase& store, util::platform::IniRoots active_roots,
                std::vector<std::string> theater_inis);

    std::optional<Copy> shipped(std::string_view name);
    std::optional<assets::archive::MixArchive> nested_local(std::string_view outer, std::string_view inner) const;
    std::optional<ShippedUse> used(std::string_view name);

private:
    const assets::archive::MixArchive* cell(std::optional<std::optional<assets::archive::MixArchive>>& slot,
                                            std::string_view outer, std::string_view inner);

    const assets::store::AssetStoreBase* store_;
    util::platform::IniRoots roots_;
    std::vector<std::string> theater_inis_;
    std::optional<std::optional<assets::archive::MixArchive>> localmd_cell_;
    std::optional<std::optional<assets::archive::MixArchive>> local_cell_;
};

// The keys of the program's own drawing extensions that a comparison with a
// shipped copy ignores: seven for the art INI of the active roots,
// "PictureFileName" for a theater INI, none otherwise.
std::vector<std::string_view> zarn_drawing_keys(const util::platform::IniRoots& active_roots,
                                                std::span<const std::string> theater_inis, std::string_view name);

// The retail counterpart of a registered archive: the archive itself when it is
// shipped, else a stock archive of the same innermost name nested in a shipped one.
struct RetailArchive {
    std::optional<std::string> nested_label;
    std::variant<const assets::archive::MixArchive*, assets::archive::MixArchive> archive;
    const assets::archive::MixArchive& get() const;
};
std::optional<RetailArchive> retail_archive(const assets::store::AssetStoreBase& store, std::string_view label,
                                            const assets::archive::MixArchive* registered);

struct RetailArchiveEntry {
    std::string label;
    RetailArchive retail;
};
std::vector<RetailArchiveEntry> registered_retail(const assets::store::AssetStoreBase& store);

// Where one physical INI came from.
struct IniSourceIdentity {
    std::string logical_name;
    std::string source_archive;
    std::int32_t entry_id = 0;
    std::uint64_t payload_len = 0;
    std::string source_sha256;
    bool operator==(const IniSourceIdentity&) const = default;
};
IniSourceIdentity source_identity(std::string_view name, const assets::store::AssetResolutionRef& resolved);
// The report form: the five members in field order.
nlohmann::ordered_json to_json(const IniSourceIdentity& identity);

}  // namespace zarnik::rules::pipeline
