// The community client's INI dialect on arbitrary bytes, with every lookup the
// catalogs use. Nothing may crash or read past the data.
#include <cstddef>
#include <cstdint>
#include <span>

#include "assets/install/client_ini.h"
#include "assets/install/client_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using zarnik::assets::install::ClientIni;
    auto ini = ClientIni::parse(std::span<const std::uint8_t>(data, size), "fuzz.ini");
    if (!ini) return 0;
    for (const auto& [name, section] : ini->sections) {
        for (const auto& [key, value] : section.entries) {
            (void)ini->enabled(name, key);
            (void)zarnik::assets::install::client_install::path_parts(value);
        }
    }
    return 0;
}
