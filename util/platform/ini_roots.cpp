#include "util/platform/ini_roots.h"

#include <fmt/format.h>

#include "util/platform/case_insensitive_path.h"
#include "util/text/utf8.h"
#include "util/text/ascii.h"
#include "util/error.h"

namespace zarnik::util::platform {

using platform::case_insensitive_path::names_equal;

std::string IniRootError::display() const {
    switch (kind) {
        case Kind::UnknownProfile:
            return fmt::format("unknown INI profile '{}'; use vk, auto, iv2 or custom with explicit file names", text);
        case Kind::OverridesNeedCustom: return "rules/art/ai overrides require profile=custom and all three names";
        case Kind::CustomNeeds: return fmt::format("custom INI profile requires '{}'", role);
        case Kind::NotPlainBasename:
            return fmt::format("{} root must be a plain nonempty {} basename: '{}'", role, extension, text);
        case Kind::TheaterSuffix: return fmt::format("theater_suffix must be letters and digits only: '{}'", text);
    }
    return "invalid INI roots";
}

namespace ini_profile {

std::expected<IniProfile, IniRootError> from_str(std::string_view text) {
    if (text == "vk") return IniProfile::Vk;
    if (text == "auto") return IniProfile::Auto;
    if (text == "iv2") return IniProfile::Iv2;
    if (text == "custom") return IniProfile::Custom;
    return std::unexpected(IniRootError::make(IniRootError::Kind::UnknownProfile, {}, {}, text));
}

}  // namespace ini_profile

IniRoots IniRoots::defaults() {
    return {"rulesmd.ini",  "artmd.ini",     "aimd.ini",     "soundmd.ini",   "evamd.ini",
            "md",           "thememd.ini",   "BATTLEMD.INI", "MISSIONMD.INI", "MAPSELMD.INI",
            "MPModesMD.ini", "missionsmd.pkt", IniProfile::Vk};
}

IniRoots IniRoots::iv2() {
    return {"rules.ini",  "art.ini",      "ai.ini",     "sound.ini",   "eva.ini",
            "",           "theme.ini",    "BATTLE.INI", "MISSION.INI", "MAPSEL.INI",
            "MPModes.ini", "missions.pkt", IniProfile::Iv2};
}

std::string IniRoots::theater_ini(std::string_view theater) const {
    return fmt::format("{}{}.ini", theater, theater_suffix);
}

IniRoots IniRoots::with_gameplay_files(std::string rules_name, std::string art_name, std::string ai_name) const {
    IniRoots out = *this;
    out.rules = std::move(rules_name);
    out.art = std::move(art_name);
    out.ai = std::move(ai_name);
    return out;
}

IniRoots IniRoots::with_official_gameplay_files() const {
    IniRoots stock = profile == IniProfile::Iv2 ? iv2() : defaults();
    return with_gameplay_files(stock.rules, stock.art, stock.ai);
}

bool IniRoots::agreed_files_are_stock() const {
    IniRoots stock = defaults();
    return names_equal(rules, stock.rules) && names_equal(art, stock.art) && names_equal(ai, stock.ai) &&
           names_equal(modes, stock.modes) && names_equal(map_catalog, stock.map_catalog);
}

bool IniRoots::is_stock() const { return agreed_files_are_stock() && names_equal(theater_suffix, "md"); }

namespace ini_roots {

std::expected<void, IniRootError> validate_basename(std::string_view role, std::string_view name,
                                                    std::string_view extension) {
    auto fail = [&] {
        return std::unexpected(IniRootError::make(IniRootError::Kind::NotPlainBasename, role, extension, name));
    };
    if (name.empty()) return fail();
    if (text::utf8::trim(name) != name) return fail();
    if (name.size() <= extension.size() || !names_equal(name.substr(name.size() - extension.size()), extension)) {
        return fail();
    }
    for (char ch : name) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 32) return fail();
        switch (c) {
            case '"': case '*': case '/': case ':': case '<': case '>': case '?': case '\\': case '|':
                return fail();
            default: break;
        }
    }
    return {};
}

}  // namespace ini_roots

std::expected<void, IniRootError> IniRootConfig::validate() const {
    if (profile != IniProfile::Custom && (rules || art || ai)) {
        return std::unexpected(IniRootError::make(IniRootError::Kind::OverridesNeedCustom));
    }
    if (profile == IniProfile::Custom) {
        const std::pair<const char*, const std::optional<std::string>*> required[] = {
            {"rules", &rules}, {"art", &art}, {"ai", &ai}};
        for (const auto& [role, value] : required) {
            if (!*value) return std::unexpected(IniRootError::make(IniRootError::Kind::CustomNeeds, role));
            ZARNIK_TRY(ini_roots::validate_basename(role, **value, ".ini"));
        }
    }
    const std::tuple<const char*, const std::optional<std::string>*, const char*> optional_roots[] = {
        {"sound", &sound, ".ini"},   {"eva", &eva, ".ini"},       {"theme", &theme, ".ini"},
        {"battle", &battle, ".ini"}, {"mission", &mission, ".ini"}, {"mapsel", &mapsel, ".ini"},
        {"modes", &modes, ".ini"},   {"map_catalog", &map_catalog, ".pkt"}};
    for (const auto& [role, value, ext] : optional_roots) {
        if (*value) {
            ZARNIK_TRY(ini_roots::validate_basename(role, **value, ext));
        }
    }
    if (theater_suffix) {
        for (char c : *theater_suffix) {
            if (!text::ascii::is_alnum(c)) {
                return std::unexpected(IniRootError::make(IniRootError::Kind::TheaterSuffix, {}, {}, *theater_suffix));
            }
        }
    }
    return {};
}

void IniRootConfig::apply_optional_roots(IniRoots& roots) const {
    auto take = [](const std::optional<std::string>& from, std::string& to) {
        if (from) to = *from;
    };
    take(sound, roots.sound);
    take(eva, roots.eva);
    take(theater_suffix, roots.theater_suffix);
    take(theme, roots.theme);
    take(battle, roots.battle);
    take(mission, roots.mission);
    take(mapsel, roots.mapsel);
    take(modes, roots.modes);
    take(map_catalog, roots.map_catalog);
}

}  // namespace zarnik::util::platform
