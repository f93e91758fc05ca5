// Objects received from peers, decoded by kind: maps (plain or MIX-wrapped),
// random-map seeds and PCX previews. The first byte picks the kind (low two
// bits) and the INI dialect (next bit); decoding
// never crashes, and a preview never decodes beyond its bounded size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>

#include "map/files/map_log.h"
#include "map/files/network_map.h"
#include "rules/ini/ini_parser.h"

namespace mf = zarnik::map::files;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        mf::map_log::set_thread_sink([](mf::map_log::Level, std::string_view, std::string_view) {});
        return true;
    }();
    (void)quiet;
    if (size < 1) return 0;
    const auto kind = static_cast<mf::TransferResource>(data[0] % 4);
    const auto dialect =
        (data[0] & 4) != 0 ? zarnik::rules::ini::IniDialect::Ozzar : zarnik::rules::ini::IniDialect::Classic;
    auto content = mf::decode_transfer(std::span<const std::uint8_t>(data + 1, size - 1), kind, dialect);
    if (content) {
        if (const auto* picture = std::get_if<mf::TransferPicture>(&*content)) {
            if (picture->width > 2048 || picture->height > 2048 ||
                picture->rgba.size() != std::size_t{picture->width} * picture->height * 4) {
                std::abort();
            }
        }
    }
    return 0;
}
