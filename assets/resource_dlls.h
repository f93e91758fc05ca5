#pragma once
// Which of the game folder's DLLs the community client's launch puts into the
// game process, worked out from the client's launch settings. The DLLs are only
// ever read for their resources, never loaded.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zarnik::assets {

class ResourceDlls {
public:
    // The game is not started through the injecting launcher: no DLL is hosted.
    struct NotInjected {
        bool operator==(const NotInjected&) const = default;
    };
    // The launcher loads every DLL (also the state without a client installation).
    struct AllDlls {
        bool operator==(const AllDlls&) const = default;
    };
    // The launcher loads the DLLs matching these patterns (never empty).
    struct Listed {
        std::vector<std::string> patterns;
        bool operator==(const Listed&) const = default;
    };
    using State = std::variant<NotInjected, AllDlls, Listed>;

    static constexpr std::string_view host_executable = "raruva.exe";
    static constexpr std::string_view launcher_executable = "durvane.exe";

    ResourceDlls() : state_(AllDlls{}) {}
    explicit ResourceDlls(State state) : state_(std::move(state)) {}

    // From the client definitions' GameExecutableNames, GameLauncherExecutableName
    // and ExtraCommandLineParams values.
    static ResourceDlls from_launch(std::optional<std::string_view> game_executable_names,
                                    std::optional<std::string_view> launcher_executable_name,
                                    std::optional<std::string_view> extra_command_line);

    // The executable hosting a DLL of this file name, or none.
    std::optional<std::string_view> host_for(std::string_view dll_file_name) const;

    const State& state() const { return state_; }
    bool operator==(const ResourceDlls&) const = default;

private:
    State state_;
};

// The launcher's file-name wildcard match: '*' any run, '?' one character but
// never a dot, ASCII letters compared without case.
bool dll_pattern_matches(std::string_view pattern, std::string_view name);

}  // namespace zarnik::assets
