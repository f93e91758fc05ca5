#include "rules/pipeline/bound_room_inis.h"

#include <limits>

#include "assets/archive/mix_hash.h"
#include "rules/ini/directives.h"
#include "util/codecs/sha256.h"
#include "util/error.h"
#include "util/text/ascii.h"

namespace zarnik::rules::pipeline {

namespace {

std::unexpected<RoomIniError> fail(std::string message) { return std::unexpected(RoomIniError{std::move(message)}); }

constexpr std::string_view kIncludesExceed = "room INI includes exceed limit";

bool ini_key(std::string_view key) { return key.ends_with(".ini") && dependency_name(key); }

}  // namespace

std::expected<BoundRoomInis, RoomIniError> BoundRoomInis::bind_for_room(const assets::store::AssetStoreBase& store,
                                                                        const RoomIniManifest& manifest,
                                                                        std::span<const std::uint8_t> bytes,
                                                                        std::string_view mode_name, bool official) {
    std::optional<util::platform::IniRoots> roots;
    if (official) roots = store.ini_roots().with_official_gameplay_files();
    return bind_with_roots(store, manifest, bytes, mode_name, std::move(roots));
}

std::expected<BoundRoomInis, RoomIniError> BoundRoomInis::bind_with_roots(
    const assets::store::AssetStoreBase& store, const RoomIniManifest& manifest, std::span<const std::uint8_t> bytes,
    std::string_view mode_name, std::optional<util::platform::IniRoots> roots) {
    const util::platform::IniRoots& in_force = roots ? *roots : store.ini_roots();
    const auto expected_names = slot_names(in_force.rules, in_force.art, in_force.ai, mode_name);

    ZARNIK_TRY(manifest.verify(bytes));
    ZARNIK_TRY_ASSIGN(Sources sources,
                      Sources::from_json(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    if (sources.version != 1 || sources.names != expected_names || sources.includes.size() > kMaxIncludes) {
        return fail("room rules require different gameplay INI roots");
    }

    const bool ozzar = ozzar_flag(store);
    ShippedInis shipped(store, in_force, {});
    std::uint64_t budget = kRoomIniBudget;
    BoundRoomInis bound;
    std::map<std::string, SharedFile> includes_read;

    for (std::size_t slot = 0; slot < 5; ++slot) {
        const std::string& name = sources.names[slot];
        const auto& root = sources.roots[slot];
        const bool empty_mode = slot == 3 && name.empty();
        if (!empty_mode && !ini_name(name)) return fail("invalid room INI root");
        if (!root) {
            if (slot <= 2) return fail("missing required room INI");
            bound.files_[name] = std::nullopt;
            bound.inis_[name] = std::nullopt;
            continue;
        }
        ZARNIK_TRY_ASSIGN(auto read, root->read(name, shipped, budget));
        auto file = std::make_shared<const std::vector<std::uint8_t>>(std::move(read));

        ini::IniFile parsed = read_ini_text(*file, dialect_of(ozzar));
        SelectedIni selected{
            .ini = parsed,
            .physical = parsed,
            .identity = IniSourceIdentity{name, "room",
                                          static_cast<std::int32_t>(assets::archive::mix_hash::mix_hash(name)),
                                          file->size(), util::codecs::sha256_hex(*file)},
            .included = {},
            .diagnostics = {},
        };

        if (ozzar) {
            std::uint64_t allowance_used = 0;
            std::optional<RoomIniError> error_slot;
            ini::directives::IncludeReader reader = [&](std::string_view key) -> ini::directives::IncludeAnswer {
                const std::optional<std::vector<std::uint8_t>> missing;
                auto content = sources.includes.find(std::string(key));
                if (content == sources.includes.end()) {
                    if (ini_key(key)) bound.files_.try_emplace(std::string(key), std::nullopt);
                    return missing;
                }
                SharedFile include;
                if (auto it = includes_read.find(content->first); it != includes_read.end()) {
                    include = it->second;
                } else {
                    auto rebuilt = content->second.read_include(content->first, shipped, store, budget);
                    if (!rebuilt) {
                        error_slot = std::move(rebuilt.error());
                        return missing;
                    }
                    include = std::make_shared<const std::vector<std::uint8_t>>(std::move(*rebuilt));
                    includes_read.emplace(content->first, include);
                }
                const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - allowance_used;
                allowance_used += std::min<std::uint64_t>(include->size(), room);
                if (allowance_used > kIncludeAllowance) return std::unexpected(std::string(kIncludesExceed));
                return std::optional<std::vector<std::uint8_t>>(*include);
            };
            ini::directives::DirectiveOptions options;
            options.max_depth = 64;
            options.hash_includes = true;
            options.dialect = ini::IniDialect::Ozzar;
            auto expanded = ini::directives::process_directives(std::move(parsed), name, reader, options);
            if (!expanded) return fail(expanded.error().display());
            if (error_slot) return std::unexpected(std::move(*error_slot));
            if (allowance_used > kIncludeAllowance) return fail(std::string(kIncludesExceed));
            selected.ini = std::move(expanded->ini);
            selected.diagnostics = std::move(expanded->diagnostics);
        }
        bound.files_[name] = file;
        bound.inis_[name] = std::move(selected);
    }

    if (includes_read.size() != sources.includes.size()) {
        return fail("the pack contains unused INIs or needs a different INI reader");
    }
    for (const auto& [key, file] : includes_read) {
        if (ini_key(key)) bound.files_.try_emplace(key, file);
    }
    for (const auto& [name, file] : bound.files_) {
        if (!name.empty()) bound.covered_names_.insert(util::text::ascii::upper(name));
    }
    bound.mod_rules_ = sources.mod_rules;
    bound.roots_ = std::move(roots);
    return bound;
}

RoomSelection BoundRoomInis::selected(std::string_view name) const {
    auto it = inis_.find(util::text::ascii::lower(name));
    if (it == inis_.end()) return {};
    if (!it->second) return {RoomSelection::Kind::Absent, nullptr};
    return {RoomSelection::Kind::Present, &*it->second};
}

assets::store::RoomIniAnswer BoundRoomInis::raw(std::string_view name) const {
    if (!util::text::ascii::iends_with(name, ".ini")) return assets::store::RoomIniAnswer::not_room_file();
    auto it = files_.find(ini::directives::include_identity(name));
    if (it == files_.end()) return assets::store::RoomIniAnswer::not_room_file();
    if (!it->second) return assets::store::RoomIniAnswer::absent();
    return assets::store::RoomIniAnswer::present(**it->second);
}

}  // namespace zarnik::rules::pipeline
