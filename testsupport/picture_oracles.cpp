#include "testsupport/picture_oracles.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include <sys/wait.h>

#include "testsupport/temp_dir.h"

namespace zarnik::testsupport {

namespace {

std::string as_text(std::span<const std::uint8_t> bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::optional<std::string> run_command(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string out;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int status = ::pclose(pipe);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

std::optional<OracleFrames> pillow_frames(std::span<const std::uint8_t> file) {
    if (!run_command("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1")) return std::nullopt;
    TempDir dir("zarnik-pillow");
    const auto in = dir.write("in.png", as_text(file));
    const auto out = dir / "out.rgba";
    const std::string script =
        "import sys\n"
        "from PIL import Image\n"
        "im = Image.open(sys.argv[1])\n"
        "n = getattr(im, 'n_frames', 1)\n"
        "with open(sys.argv[2], 'wb') as f:\n"
        "    for i in range(n):\n"
        "        im.seek(i)\n"
        "        f.write(im.convert('RGBA').tobytes())\n"
        "print(im.size[0], im.size[1], n)\n";
    const auto script_path = dir.write("oracle.py", script);
    auto answer = run_command("/usr/bin/python3 '" + script_path.string() + "' '" + in.string() + "' '" +
                              out.string() + "' 2>/dev/null");
    if (!answer) return std::nullopt;
    OracleFrames frames;
    std::size_t count = 0;
    std::istringstream(*answer) >> frames.width >> frames.height >> count;
    const auto bytes = read_bytes(out);
    const std::size_t each = std::size_t{frames.width} * frames.height * 4;
    if (each == 0 || bytes.size() != each * count) return std::nullopt;
    for (std::size_t i = 0; i < count; ++i) {
        frames.frames.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(i * each),
                                   bytes.begin() + static_cast<std::ptrdiff_t>((i + 1) * each));
    }
    return frames;
}

std::optional<OracleFrames> dwebp_rgba(std::span<const std::uint8_t> file) {
    if (!run_command("command -v dwebp >/dev/null 2>&1")) return std::nullopt;
    TempDir dir("zarnik-dwebp");
    const auto in = dir.write("in.webp", as_text(file));
    const auto out = dir / "out.pam";
    if (!run_command("dwebp -quiet '" + in.string() + "' -pam -o '" + out.string() + "' 2>/dev/null")) {
        return std::nullopt;
    }
    const auto pam = read_bytes(out);
    // P7 header lines up to ENDHDR.
    const std::string text(pam.begin(), pam.end());
    const std::size_t end = text.find("ENDHDR\n");
    if (end == std::string::npos) return std::nullopt;
    OracleFrames frames;
    std::istringstream header(text.substr(0, end));
    std::string key;
    while (header >> key) {
        if (key == "WIDTH") header >> frames.width;
        if (key == "HEIGHT") header >> frames.height;
    }
    const std::size_t start = end + 7;
    const std::size_t each = std::size_t{frames.width} * frames.height * 4;
    if (pam.size() - start != each) return std::nullopt;
    frames.frames.emplace_back(pam.begin() + static_cast<std::ptrdiff_t>(start), pam.end());
    return frames;
}

}  // namespace zarnik::testsupport
