#pragma once
// Which of the game folder's DLLs the community client's launch puts into the
// game process, worked out from the client's launch settings. The DLLs are only
// ever read for their resources, never loaded.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarnik::assets::install {

class ResourceDlls {
public:
    enum class Kind {
        NotInjected,  // the game is not started through the injecting launcher: no DLL is hosted
        AllDlls,      // the launcher loads every DLL (also the state without a client installation)
        Listed,       // the launcher loads the DLLs matching the patterns (never empty)
    };

    static constexpr std::string_view host_executable = "raruva.exe";
    static constexpr std::string_view launcher_executable = "durvane.exe";

    ResourceDlls() = default;
    static ResourceDlls not_injected() { return ResourceDlls(Kind::NotInjected, {}); }
    static ResourceDlls all_dlls() { return ResourceDlls(Kind::AllDlls, {}); }
    static ResourceDlls listed(std::vector<std::string> patterns) { return ResourceDlls(Kind::Listed, std::move(patterns)); }

    // From the client definitions' GameExecutableNames, GameLauncherExecutableName
    // and ExtraCommandLineParams values.
    static ResourceDlls from_launch(std::optional<std::string_view> game_executable_names,
                                    std::optional<std::string_view> launcher_executable_name,
                                    std::optional<std::string_view> extra_command_line);

    // The executable hosting a DLL of this file name, or none.
    std::optional<std::string_view> host_for(std::string_view dll_file_name) const;

    Kind kind() const { return kind_; }
    const std::vector<std::string>& patterns() const { return patterns_; }
    bool operator==(const ResourceDlls&) const = default;

private:
    ResourceDlls(Kind kind, std::vector<std::string> patterns) : kind_(kind), patterns_(std::move(patterns)) {}

    Kind kind_ = Kind::AllDlls;
    std::vector<std::string> patterns_;
};

// The launcher's file-name wildcard match: '*' any run, '?' one character but
// never a dot, ASCII letters compared without case.
bool dll_pattern_matches(std::string_view pattern, std::string_view name);

}  // namespace zarnik::assets::install
