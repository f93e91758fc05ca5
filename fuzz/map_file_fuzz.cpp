// Map files from disk or from peers: reading never crashes or runs past its
// budgets, and a map that reads is written out as text that reads again.
// Every input is read with both INI dialects.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "map/files/map_export.h"
#include "map/files/map_file.h"
#include "map/files/map_log.h"
#include "rules/ini/ini_parser.h"

namespace mf = zarnik::map::files;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        mf::map_log::set_thread_sink([](mf::map_log::Level, std::string_view, std::string_view) {});
        return true;
    }();
    (void)quiet;
    const std::span<const std::uint8_t> bytes(data, size);
    for (const auto dialect : {zarnik::rules::ini::IniDialect::Classic, zarnik::rules::ini::IniDialect::Ozzar}) {
        auto map = mf::MapFile::from_bytes(bytes, dialect);
        if (map) {
            map->initialize_authored_home_waypoint();
            const std::string text = mf::multiplayer_map_text(*map, "fuzz", 2, 8, std::nullopt, std::nullopt);
            auto again = mf::MapFile::from_bytes(
                std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), dialect);
            // Cell records survive the writer whenever the map has any.
            if (!map->iso_map_pack.cells.empty() && (!again || again->iso_map_pack.cells != map->iso_map_pack.cells)) {
                std::abort();
            }
        }
        // The same bytes as a file (MIX-wrapped maps allowed) and as a transfer.
        (void)mf::ini_from_file_bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), dialect);
        (void)mf::ini_from_transfer_bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), true, dialect);
    }
    return 0;
}
