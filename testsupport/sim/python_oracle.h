#pragma once
// Runs a small python3 program as an independent oracle and returns what it
// printed; none when python3 is missing or the program failed.

#include <optional>
#include <string>
#include <string_view>

namespace zarnik::testsupport::sim {

std::optional<std::string> run_python(std::string_view program);

}  // namespace zarnik::testsupport::sim
