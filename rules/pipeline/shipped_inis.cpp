#include "rules/pipeline/shipped_inis.h"

#include <filesystem>

#include "assets/archive/mix_hash.h"
#include "rules/ini/ini_parser.h"
#include "util/classic/string_routines.h"
#include "util/codecs/sha256.h"
#include "util/text/ascii.h"
#include "util/text/utf8.h"

namespace zarnik::rules::pipeline {

namespace {

using assets::archive::MixArchive;
namespace ascii = util::text::ascii;

constexpr std::string_view kLoosePrefix = "loose:";
constexpr std::string_view kNestedSeparator = " -> ";

std::string_view outer_part(std::string_view label) {
    auto at = label.find(kNestedSeparator);
    return util::text::utf8::trim(at == std::string_view::npos ? label : label.substr(0, at));
}

std::string digest_without(const ini::IniFile& ini, std::span<const std::string_view> keys) {
    return util::codecs::sha256_hex(ini.save_to_pipe_without(std::nullopt, keys));
}

}  // namespace

ini::IniFile read_ini_text(std::span<const std::uint8_t> bytes, ini::IniDialect dialect) {
    std::size_t end = 0;
    for (std::size_t i = bytes.size(); i > 0; --i) {
        if (bytes[i - 1] == '\n') {
            end = i;
            break;
        }
    }
    return ini::IniFile::from_str(util::classic::widen_bytes(bytes.first(end)), dialect);
}

bool shipped_source(std::string_view label) {
    if (label.starts_with(kLoosePrefix)) return false;
    std::string_view outer = outer_part(label);
    for (std::string_view name : kShippedArchives) {
        if (ascii::iequals(outer, name)) return true;
    }
    return false;
}

std::string game_folder_file(std::string_view label) {
    if (label.starts_with(kLoosePrefix)) {
        std::string_view rest = label.substr(kLoosePrefix.size());
        std::filesystem::path path{std::string(rest)};
        if (path.has_filename()) return util::text::utf8::lossy(path.filename().native());
        return std::string(rest);
    }
    return std::string(outer_part(label));
}

const MixArchive* find_archive_by_name(const assets::store::AssetStoreBase& store, std::string_view wanted) {
    for (const auto* list : {&store.mounted_archives(), &store.unmounted_archives()}) {
        for (const auto& named : *list) {
            if (assets::store::asset_manager::archive_name_matches(named.name, wanted)) return &named.archive;
        }
    }
    return nullptr;
}

ShippedInis::ShippedInis(const assets::store::AssetStoreBase& store, util::platform::IniRoots active_roots,
                         std::vector<std::string> theater_inis)
    : store_(&store), roots_(std::move(active_roots)), theater_inis_(std::move(theater_inis)) {}

std::optional<MixArchive> ShippedInis::nested_local(std::string_view outer, std::string_view inner) const {
    const MixArchive* parent = find_archive_by_name(*store_, outer);
    if (!parent) return std::nullopt;
    auto nested = parent->nested_archive_by_id(assets::archive::mix_hash::mix_hash(inner));
    if (!nested || !*nested) return std::nullopt;  // missing entry or an archive that does not open
    return std::move(**nested);
}

const MixArchive* ShippedInis::cell(std::optional<std::optional<MixArchive>>& slot, std::string_view outer,
                                    std::string_view inner) {
    if (!slot) slot.emplace(nested_local(outer, inner));
    return *slot ? &**slot : nullptr;
}

std::optional<ShippedInis::Copy> ShippedInis::shipped(std::string_view name) {
    for (std::string_view archive_name : kShippedArchives) {
        const MixArchive* archive = find_archive_by_name(*store_, archive_name);
        if (!archive) continue;
        if (auto bytes = archive->get_by_name(name)) return Copy{archive_name, *bytes};
    }
    if (const MixArchive* localmd = cell(localmd_cell_, "iv2md.mix", "localmd.mix")) {
        if (auto bytes = localmd->get_by_name(name)) return Copy{"iv2md.mix", *bytes};
    }
    if (const MixArchive* local = cell(local_cell_, "iv2.mix", "local.mix")) {
        if (auto bytes = local->get_by_name(name)) return Copy{"iv2.mix", *bytes};
    }
    return std::nullopt;
}

std::optional<ShippedUse> ShippedInis::used(std::string_view raw_name) {
    std::string_view name = util::text::utf8::trim(raw_name);
    if (name.empty()) return std::nullopt;

    ShippedUse use;
    if (const auto* loose = store_->installed_loose_asset(name)) {
        auto bytes = loose->bytes();
        if (!bytes) return std::nullopt;
        use.source = loose->label();
        use.bytes.assign(bytes->begin(), bytes->end());
    } else {
        auto [named, id] = store_->lookup_registered_entry(name);
        if (!named) return std::nullopt;
        auto bytes = named->archive.get_by_id(id);
        if (!bytes) return std::nullopt;
        use.source = named->name;
        use.bytes.assign(bytes->begin(), bytes->end());
    }

    if (shipped_source(use.source)) return use;
    auto copy = shipped(name);
    if (!copy) {
        use.changed = true;
        return use;
    }
    if (std::equal(copy->bytes.begin(), copy->bytes.end(), use.bytes.begin(), use.bytes.end())) return use;

    use.shipped.emplace(copy->bytes.begin(), copy->bytes.end());
    ini::IniFile shipped_ini = read_ini_text(copy->bytes, ini::IniDialect::Classic);
    ini::IniFile used_ini = read_ini_text(use.bytes, ini::IniDialect::Classic);
    auto keys = zarn_drawing_keys(roots_, theater_inis_, name);
    use.changed = digest_without(shipped_ini, keys) != digest_without(used_ini, keys);
    return use;
}

std::vector<std::string_view> zarn_drawing_keys(const util::platform::IniRoots& active_roots,
                                                std::span<const std::string> theater_inis, std::string_view raw_name) {
    std::string_view name = util::text::utf8::trim(raw_name);
    if (ascii::iequals(name, active_roots.art)) {
        return {"Picture", "PictureSize", "CameoPicture", "AltCameoPicture", "Model", "ModelSize", "ModelVoxels"};
    }
    for (const auto& theater : theater_inis) {
        if (ascii::iequals(name, theater)) return {"PictureFileName"};
    }
    return {};
}

const MixArchive& RetailArchive::get() const {
    if (const auto* borrowed = std::get_if<const MixArchive*>(&archive)) return **borrowed;
    return std::get<MixArchive>(archive);
}

std::optional<RetailArchive> retail_archive(const assets::store::AssetStoreBase& store, std::string_view label,
                                            const MixArchive* registered) {
    if (registered && shipped_source(label)) return RetailArchive{std::nullopt, registered};
    std::string_view inner = label;
    if (auto at = label.rfind("->"); at != std::string_view::npos) inner = label.substr(at + 2);
    inner = util::text::utf8::trim(inner);
    const std::uint32_t id = assets::archive::mix_hash::mix_hash(inner);
    for (std::string_view shipped_name : kShippedArchives) {
        const MixArchive* parent = find_archive_by_name(store, shipped_name);
        if (!parent) continue;
        auto nested = parent->nested_archive_by_id(id);
        if (nested && *nested) return RetailArchive{std::string(label), std::move(**nested)};
    }
    return std::nullopt;
}

std::vector<RetailArchiveEntry> registered_retail(const assets::store::AssetStoreBase& store) {
    std::vector<RetailArchiveEntry> out;
    for (const auto& named : store.mounted_archives()) {
        if (auto retail = retail_archive(store, named.name, &named.archive)) {
            out.push_back(RetailArchiveEntry{named.name, std::move(*retail)});
        }
    }
    return out;
}

IniSourceIdentity source_identity(std::string_view name, const assets::store::AssetResolutionRef& resolved) {
    return IniSourceIdentity{
        .logical_name = std::string(name),
        .source_archive = std::string(resolved.source),
        .entry_id = static_cast<std::int32_t>(resolved.id),
        .payload_len = resolved.bytes.size(),
        .source_sha256 = util::codecs::sha256_hex(resolved.bytes),
    };
}

nlohmann::ordered_json to_json(const IniSourceIdentity& identity) {
    nlohmann::ordered_json out;
    out["logical_name"] = identity.logical_name;
    out["source_archive"] = identity.source_archive;
    out["entry_id"] = identity.entry_id;
    out["payload_len"] = identity.payload_len;
    out["source_sha256"] = identity.source_sha256;
    return out;
}

}  // namespace zarnik::rules::pipeline
