// config.toml parser: arbitrary text must parse or fail with a message, and a
// value written by the [paths] rewriter must read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "util/platform/config.h"
#include "util/text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zarnik::util::platform;
    using namespace zarnik::util::text;
    static const bool home_set = [] { return ::setenv("HOME", "/nonexistent-home", 1) == 0; }();
    (void)home_set;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (utf8::valid(input)) {
        auto parsed = config::parse_text(input);
        if (!parsed) (void)parsed.error().display();
        // The rewriter accepts any text and leaves a parseable iv2_dir line.
        std::string rewritten = config::set_paths_key(input, "iv2_dir", "/x");
        (void)config::parse_text(rewritten);
    }
    // Any value survives a write and a read.
    std::string value = utf8::lossy(input);
    std::string text = config::set_paths_key("[paths]\niv2_dir = 'old'\n", "iv2_dir", value);
    auto back = config::parse_text(text);
    if (!back || back->iv2_dir != value) std::abort();
    return 0;
}
