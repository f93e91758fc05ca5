#include "app/launch.h"

#include <nlohmann/json.hpp>

#include "zarnik_build_info.h"
#include "zarnik_network_build.h"

namespace zarnik::app {

std::string version_line() {
    const std::string version = std::string(ZARNIK_PACKAGE_VERSION) + ":" + ZARNIK_NETWORK_BUILD;
    nlohmann::ordered_json identity = {
        {"package_version", ZARNIK_PACKAGE_VERSION},
        {"network_build", ZARNIK_NETWORK_BUILD},
        {"pellux", false},
        {"moltar", true},
        {"zarnx", false},
        {"target", "linux"},
        {"commit", nullptr},
    };
    nlohmann::ordered_json report = {{"version", version}, {"build_identity", identity}};
    return report.dump();
}

ToolAnswer try_version(const std::vector<std::string>& args, std::string& out) {
    if (args.empty() || args[0] != "--version") return NotThisTool{};
    if (args.size() > 1) return util::ContextError("usage: zarnik --version");
    out += version_line() + "\n";
    return ExitStatus{0};
}

std::string help_text() {
    return "usage: zarnik [--version] [--help]\n"
           "\n"
           "Zarnik plays the installed data of Ironveil 2 and its expansion.\n"
           "\n"
           "  --version   print the build identity as one line of JSON\n"
           "  --help      print this text\n";
}

ToolAnswer try_help(const std::vector<std::string>& args, std::string& out) {
    if (args.empty() || (args[0] != "--help" && args[0] != "-h")) return NotThisTool{};
    out += help_text();
    return ExitStatus{0};
}

int run_main(const std::vector<std::string>& args, std::string& out, std::string& err) {
    for (auto tool : {try_version, try_help}) {
        ToolAnswer answer = tool(args, out);
        if (auto* status = std::get_if<ExitStatus>(&answer)) return status->code;
        if (auto* error = std::get_if<util::ContextError>(&answer)) {
            err += "Error: " + error->display() + "\n";
            return 1;
        }
    }
    // The windowed game does not run yet: explain what the program can do.
    err += help_text();
    return 1;
}

}  // namespace zarnik::app
