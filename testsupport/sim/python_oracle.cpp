#include "testsupport/sim/python_oracle.h"

#include <array>
#include <cstdio>
#include <fstream>

#include "testsupport/temp_dir.h"

namespace zarnik::testsupport::sim {

std::optional<std::string> run_python(std::string_view program) {
    TempDir dir;
    const auto script = dir.path() / "oracle.py";
    {
        std::ofstream out(script, std::ios::binary);
        out << program;
        if (!out) return std::nullopt;
    }
    const std::string command = "python3 '" + script.string() + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string output;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
    if (::pclose(pipe) != 0) return std::nullopt;
    return output;
}

}  // namespace zarnik::testsupport::sim
