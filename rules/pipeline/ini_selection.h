#pragma once
// Gameplay INI selection: a logical name (the rules, art or AI name of the
// active roots, a sound, EVA, theme or mode INI, "UIMD.INI"...) becomes one
// physical file — a bound room INI, a loose file or an archive entry,
// whichever the asset store finds first — parsed, its includes expanded when
// the Ozzar extension plays, with the identity of every byte it read.
//
// The operations are templates over the store's room INI source R. When R
// also supplies whole selections (`RoomSelections`), a name the room covers is
// answered from the room alone.

#include <concepts>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/store/asset_store.h"
#include "rules/ini/directives.h"
#include "rules/ini/ini_parser.h"
#include "rules/pipeline/shipped_inis.h"
#include "rules/rules_log.h"
#include "util/text/ascii.h"
#include "util/text/utf8.h"

namespace zarnik::rules::pipeline {

inline constexpr std::string_view kRetailSourcesTarget = "zarnik_rules::rules::retail_sources";
// The most bytes of included files one expansion may read.
inline constexpr std::size_t kIncludeBudget = 33'554'432;

// A selection failure; the text is shown and logged as it stands.
struct SelectionError {
    std::string message;
    std::string display() const { return message; }
    bool operator==(const SelectionError&) const = default;
};

struct SelectedIni {
    ini::IniFile ini;       // as the rules read it (expanded when expansion ran)
    ini::IniFile physical;  // the file as parsed
    IniSourceIdentity identity;
    std::vector<IniSourceIdentity> included;  // in reading order
    std::vector<ini::directives::DirectiveDiagnostic> diagnostics;
};

// What a room says of a name: not a room file, marked as having no file, or its selection.
struct RoomSelection {
    enum class Kind { NotRoomFile, Absent, Present };
    Kind kind = Kind::NotRoomFile;
    const SelectedIni* selected = nullptr;
};

template <typename R>
concept RoomSelections = requires(const R& r, std::string_view name) {
    { r.selected(name) } -> std::same_as<RoomSelection>;
};

// A bound room that may carry INI roots of its own.
template <typename R>
concept RoomRoots = requires(const R& r) {
    { r.roots() } -> std::convertible_to<const std::optional<util::platform::IniRoots>&>;
};

// The gameplay roots in force: the bound room's when it carries roots, else the store's.
template <typename R>
util::platform::IniRoots active_roots(const assets::store::AssetStore<R>& store) {
    if constexpr (RoomRoots<R>) {
        if (const auto& room = store.room_inis(); room && room->roots()) return *room->roots();
    }
    return store.ini_roots();
}

struct ExpansionResult {
    ini::directives::ExpandedIni expanded;
    std::vector<IniSourceIdentity> included;
};

// The Ozzar flag of a store: On, Off, or for Auto whether "ozzar.mix" is registered.
bool ozzar_flag(const assets::store::AssetStoreBase& store);
ini::IniDialect dialect_of(bool ozzar);

// Whether the match reads the shipped AI INI instead of the one in use.
bool match_ai_file(const assets::store::AssetStoreBase& store, const util::platform::IniRoots& active_roots,
                   bool shipped_ai_applies, bool installed_ai);

namespace detail {

template <typename R>
RoomSelection room_selection(const assets::store::AssetStore<R>& store, std::string_view name) {
    if constexpr (RoomSelections<R>) {
        if (const auto& room = store.room_inis()) return room->selected(name);
    }
    return {};
}

SelectedIni physical_from(std::string_view name, const assets::store::AssetResolutionRef& resolved,
                          ini::IniDialect dialect);

// The include reader of one expansion: a byte counter against the budget, the
// included identities in reading order, and whether the budget ran out.
struct IncludeState {
    std::size_t used = 0;
    bool over_budget = false;
    std::vector<IniSourceIdentity> included;
};
void note_include(IncludeState& state, std::string_view name, const assets::store::AssetResolutionRef& resolved);
std::expected<ExpansionResult, SelectionError> finish_expansion(
    std::expected<ini::directives::ExpandedIni, ini::directives::DirectiveDiagnostic> result, IncludeState& state);

}  // namespace detail

template <typename R>
std::expected<SelectedIni, SelectionError> select_physical_ini(const assets::store::AssetStore<R>& store,
                                                               std::string_view name,
                                                               ini::IniDialect dialect = ini::IniDialect::Classic) {
    auto resolved = store.resolve_ref(name);
    if (!resolved) return std::unexpected(SelectionError{"retail INI " + std::string(name) + " is unavailable"});
    rules_log::info(kRetailSourcesTarget, "Loading " + std::string(name) + " (" +
                                              std::to_string(resolved->bytes.size()) + " bytes) from " +
                                              std::string(resolved->source));
    return detail::physical_from(name, *resolved, dialect);
}

template <typename R>
std::expected<ExpansionResult, SelectionError> expand_ini_with_assets(const assets::store::AssetStore<R>& store,
                                                                      ini::IniFile ini, std::string_view name,
                                                                      const ini::directives::DirectiveOptions& options) {
    detail::IncludeState state;
    ini::directives::IncludeReader reader = [&](std::string_view identity) -> ini::directives::IncludeAnswer {
        std::size_t remaining = kIncludeBudget - state.used;
        auto found = store.resolve_ref_bounded(identity, remaining);
        if (!found) {
            if (found.error().kind() == assets::store::AssetError::Kind::ReadLimitExceeded) {
                state.over_budget = true;
                return std::unexpected(std::string("INI included sources exceed the 32 MiB expansion budget"));
            }
            return std::unexpected(found.error().display());
        }
        if (!*found) return std::optional<std::vector<std::uint8_t>>();
        detail::note_include(state, identity, **found);
        return std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>((*found)->bytes.begin(),
                                                                                  (*found)->bytes.end()));
    };
    return detail::finish_expansion(ini::directives::process_directives(std::move(ini), name, reader, options),
                                    state);
}

template <typename R>
std::expected<SelectedIni, SelectionError> select_ini_with_options(const assets::store::AssetStore<R>& store,
                                                                   std::string_view name,
                                                                   const ini::directives::DirectiveOptions& options) {
    auto physical = select_physical_ini(store, name, options.dialect);
    if (!physical) return physical;
    auto expanded = expand_ini_with_assets(store, physical->ini, name, options);
    if (!expanded) return std::unexpected(expanded.error());
    physical->ini = std::move(expanded->expanded.ini);
    physical->diagnostics = std::move(expanded->expanded.diagnostics);
    physical->included = std::move(expanded->included);
    return physical;
}

template <typename R>
std::expected<SelectedIni, SelectionError> select_game_ini(const assets::store::AssetStore<R>& store,
                                                           std::string_view name, bool ozzar) {
    auto room = detail::room_selection(store, name);
    if (room.kind == RoomSelection::Kind::Present) return *room.selected;
    if (room.kind == RoomSelection::Kind::Absent)
        return std::unexpected(SelectionError{"room INI " + std::string(name) + " is absent"});
    if (ozzar) {
        return select_ini_with_options(store, name,
                                       ini::directives::DirectiveOptions::production(ini::IniDialect::Ozzar));
    }
    return select_physical_ini(store, name, ini::IniDialect::Classic);
}

template <typename R>
std::expected<SelectedIni, SelectionError> select_ini(const assets::store::AssetStore<R>& store,
                                                      std::string_view name) {
    return select_game_ini(store, name, ozzar_flag(store));
}

template <typename R>
std::expected<std::optional<SelectedIni>, SelectionError> select_optional_ini(
    const assets::store::AssetStore<R>& store, std::string_view name, bool ozzar) {
    auto room = detail::room_selection(store, name);
    if (room.kind == RoomSelection::Kind::Present) return std::optional<SelectedIni>(*room.selected);
    if (room.kind == RoomSelection::Kind::Absent) return std::optional<SelectedIni>();
    if (!store.resolve_ref(name)) return std::optional<SelectedIni>();
    auto selected = select_game_ini(store, name, ozzar);
    if (!selected) return std::unexpected(selected.error());
    return std::optional<SelectedIni>(std::move(*selected));
}

template <typename R>
std::optional<ini::IniFile> select_uimd(const assets::store::AssetStore<R>& store) {
    auto selected = select_optional_ini(store, "UIMD.INI", ozzar_flag(store));
    if (!selected) {
        rules_log::warn(kRetailSourcesTarget, "Could not load UIMD.INI: " + selected.error().message);
        return std::nullopt;
    }
    if (!*selected) return std::nullopt;
    return std::move((*selected)->ini);
}

// Nothing for no name; an empty INI for a blank name, a name the room marks
// absent or a missing file (with a warning); else the selected INI.
template <typename R>
std::optional<std::expected<ini::IniFile, SelectionError>> select_mode_ini(const assets::store::AssetStore<R>& store,
                                                                           std::optional<std::string_view> raw_name) {
    using Result = std::expected<ini::IniFile, SelectionError>;
    if (!raw_name) return std::nullopt;
    std::string_view name = util::text::utf8::trim(*raw_name);
    const auto empty = [] { return ini::IniFile::from_str("", ini::IniDialect::Classic); };
    if (name.empty()) return Result(empty());
    auto room = detail::room_selection(store, name);
    if (room.kind == RoomSelection::Kind::Present) return Result(room.selected->ini);
    if (room.kind == RoomSelection::Kind::Absent) return Result(empty());
    if (store.resolve_ref(name)) {
        auto selected = select_game_ini(store, name, ozzar_flag(store));
        if (!selected) return Result(std::unexpected(selected.error()));
        return Result(std::move(selected->ini));
    }
    rules_log::warn(kRetailSourcesTarget,
                    "Selected mode INI " + std::string(name) + " is missing; processing an empty layer");
    return Result(empty());
}

template <typename R>
std::expected<ini::IniFile, SelectionError> select_ai_ini(const assets::store::AssetStore<R>& store,
                                                          const util::platform::IniRoots& active_roots,
                                                          bool use_shipped) {
    const std::string& ai = active_roots.ai;
    auto room = detail::room_selection(store, ai);
    if (room.kind == RoomSelection::Kind::Present) return room.selected->ini;
    if (room.kind == RoomSelection::Kind::Absent) return std::unexpected(SelectionError{"room AI INI is absent"});
    const bool ozzar = ozzar_flag(store);
    if (use_shipped) {
        auto in_use = store.resolve_ref(ai);
        if (in_use && !shipped_source(in_use->source)) {
            ShippedInis shipped(store, active_roots, {});
            if (auto copy = shipped.shipped(ai)) {
                ini::IniFile parsed = read_ini_text(copy->bytes, dialect_of(ozzar));
                if (!ozzar) return parsed;
                auto expanded = expand_ini_with_assets(store, std::move(parsed), ai,
                                                       ini::directives::DirectiveOptions::production(ini::IniDialect::Ozzar));
                if (!expanded) return std::unexpected(expanded.error());
                return std::move(expanded->expanded.ini);
            }
        }
    }
    auto selected = select_game_ini(store, ai, ozzar);
    if (!selected) return std::unexpected(selected.error());
    return std::move(selected->ini);
}

}  // namespace zarnik::rules::pipeline
