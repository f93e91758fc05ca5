#pragma once
// The one-shot tools offered the command line before any window opens.

#include <string>
#include <variant>
#include <vector>

#include "util/error.h"

namespace zarnik::app {

// What a tool makes of the command line: not its own, done with an exit
// status, or failed.
struct NotThisTool {};
struct ExitStatus {
    int code = 0;
};
using ToolAnswer = std::variant<NotThisTool, ExitStatus, util::ContextError>;

// The `--version` answer as one line of compact JSON (no line feed).
std::string version_line();

// `--version` alone prints the version line; anything after it is a usage error.
ToolAnswer try_version(const std::vector<std::string>& args, std::string& out);

// `--help`: the usage text.
ToolAnswer try_help(const std::vector<std::string>& args, std::string& out);

std::string help_text();

// Runs the entry's tools in order and turns the answer into an exit status,
// writing results to `out` and errors ("Error: ...") to `err`.
int run_main(const std::vector<std::string>& args, std::string& out, std::string& err);

}  // namespace zarnik::app
