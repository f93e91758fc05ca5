#include "rules/pipeline/ini_selection.h"

#include "assets/store/asset_manager.h"

namespace zarnik::rules::pipeline {

bool ozzar_flag(const assets::store::AssetStoreBase& store) {
    switch (store.ozzar_setting()) {
        case assets::install::OzzarSetting::On:
            return true;
        case assets::install::OzzarSetting::Off:
            return false;
        case assets::install::OzzarSetting::Auto:
            break;
    }
    for (const auto& named : store.mounted_archives()) {
        if (assets::store::asset_manager::archive_name_matches(named.name, "ozzar.mix")) return true;
    }
    return false;
}

ini::IniDialect dialect_of(bool ozzar) { return ozzar ? ini::IniDialect::Ozzar : ini::IniDialect::Classic; }

bool match_ai_file(const assets::store::AssetStoreBase& store, const util::platform::IniRoots& active_roots,
                   bool shipped_ai_applies, bool installed_ai) {
    return shipped_ai_applies && !installed_ai && !store.mod_folder() &&
           util::text::ascii::iequals(active_roots.ai, util::platform::IniRoots::defaults().ai);
}

namespace detail {

SelectedIni physical_from(std::string_view name, const assets::store::AssetResolutionRef& resolved,
                          ini::IniDialect dialect) {
    ini::IniFile parsed = read_ini_text(resolved.bytes, dialect);
    return SelectedIni{
        .ini = parsed,
        .physical = parsed,
        .identity = source_identity(name, resolved),
        .included = {},
        .diagnostics = {},
    };
}

void note_include(IncludeState& state, std::string_view name, const assets::store::AssetResolutionRef& resolved) {
    state.used += resolved.bytes.size();
    rules_log::info(kRetailSourcesTarget, "Including " + std::string(name) + " (" +
                                              std::to_string(resolved.bytes.size()) + " bytes) from " +
                                              std::string(resolved.source));
    state.included.push_back(source_identity(name, resolved));
}

std::expected<ExpansionResult, SelectionError> finish_expansion(
    std::expected<ini::directives::ExpandedIni, ini::directives::DirectiveDiagnostic> result, IncludeState& state) {
    if (state.over_budget) {
        return std::unexpected(SelectionError{"INI included sources exceed the 32 MiB expansion budget"});
    }
    if (!result) return std::unexpected(SelectionError{result.error().display()});
    for (const auto& diagnostic : result->diagnostics) {
        rules_log::warn(kRetailSourcesTarget, "INI directive: " + diagnostic.display());
    }
    return ExpansionResult{std::move(*result), std::move(state.included)};
}

}  // namespace detail

}  // namespace zarnik::rules::pipeline
