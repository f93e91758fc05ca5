#pragma once
// The gameplay INI files of a run (rules, art, AI, sound...), the user's or a
// mod's request for them, and the rules a root file name must obey.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zarnik::util::platform {

enum class IniProfile : int {
    Vk = 0,      // the expansion's files (default)
    Auto = 1,    // the expansion's files; rules, art and AI must be present
    Iv2 = 2,     // the game without the expansion
    Custom = 3,  // rules, art and AI named by the configuration
};

// Why a request for INI roots is refused; display() is the text shown.
struct IniRootError {
    enum class Kind {
        UnknownProfile,        // `text` names no profile
        OverridesNeedCustom,   // rules, art or AI named without profile=custom
        CustomNeeds,           // profile=custom lacks the root `role`
        NotPlainBasename,      // `text` is not a plain `extension` basename for `role`
        TheaterSuffix,         // `text` is not letters and digits only
    };
    Kind kind = Kind::UnknownProfile;
    std::string role;
    std::string extension;
    std::string text;

    static IniRootError make(Kind kind, std::string_view role = {}, std::string_view extension = {},
                             std::string_view text = {}) {
        return IniRootError{kind, std::string(role), std::string(extension), std::string(text)};
    }

    std::string display() const;
    bool operator==(const IniRootError&) const = default;
};

namespace ini_profile {
// Exactly "vk", "auto", "iv2" or "custom".
std::expected<IniProfile, IniRootError> from_str(std::string_view text);
}  // namespace ini_profile

struct IniRoots {
    std::string rules;
    std::string art;
    std::string ai;
    std::string sound;
    std::string eva;
    std::string theater_suffix;
    std::string theme;
    std::string battle;
    std::string mission;
    std::string mapsel;
    std::string modes;
    std::string map_catalog;
    IniProfile profile = IniProfile::Vk;

    // The expansion's stock set.
    static IniRoots defaults();
    // The stock set of the game without the expansion.
    static IniRoots iv2();

    // theater name + suffix + ".ini", e.g. "snowmd.ini".
    std::string theater_ini(std::string_view theater) const;
    IniRoots with_gameplay_files(std::string rules_name, std::string art_name, std::string ai_name) const;
    // Rules, art and AI of the stock set of this profile.
    IniRoots with_official_gameplay_files() const;
    // Rules, art, AI, modes and map catalog equal the expansion's, ignoring ASCII case.
    bool agreed_files_are_stock() const;
    // The agreed files are stock and the theater suffix is "md", ignoring ASCII case.
    bool is_stock() const;

    bool operator==(const IniRoots&) const = default;
};

struct IniRootConfig {
    IniProfile profile = IniProfile::Vk;
    std::optional<std::string> rules;
    std::optional<std::string> art;
    std::optional<std::string> ai;
    std::optional<std::string> sound;
    std::optional<std::string> eva;
    std::optional<std::string> theater_suffix;
    std::optional<std::string> theme;
    std::optional<std::string> battle;
    std::optional<std::string> mission;
    std::optional<std::string> mapsel;
    std::optional<std::string> modes;
    std::optional<std::string> map_catalog;

    std::expected<void, IniRootError> validate() const;
    // Copies every present optional root (not rules, art, AI or the profile).
    void apply_optional_roots(IniRoots& roots) const;

    bool operator==(const IniRootConfig&) const = default;
};

namespace ini_roots {
// A plain, nonempty basename ending in `extension` (".ini" or ".pkt").
std::expected<void, IniRootError> validate_basename(std::string_view role, std::string_view name,
                                                   std::string_view extension);
}  // namespace ini_roots

}  // namespace zarnik::util::platform
