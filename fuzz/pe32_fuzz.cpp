// The mod DLL reader on arbitrary bytes: the header probe on every prefix
// length it asks for, and the whole read with both answers of the hook-list
// check. Nothing may crash or read past the data.
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "assets/install/resource_filename_patch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace patch = zarnik::assets::install::resource_filename_patch;
    const std::span<const std::uint8_t> bytes(data, size);
    std::size_t have = 0;
    for (int step = 0; step < 8; ++step) {
        const auto probe = patch::patch_header(bytes.first(have));
        const auto* need = std::get_if<patch::NeedMore>(&probe);
        if (need == nullptr || need->bytes <= have || need->bytes > size) break;
        have = need->bytes;
    }
    (void)patch::read(bytes, [] { return true; }, "raruva.exe");
    (void)patch::read(bytes, [] { return false; }, "game.exe");
    return 0;
}
