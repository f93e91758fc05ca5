// Map files from disk or from peers: reading never crashes or runs past its
// budgets, and a map that reads is written out as text that reads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "map/files/map_export.h"
#include "map/files/map_file.h"
#include "map/files/map_log.h"

namespace mf = zarnik::map::files;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        mf::map_log::set_thread_sink([](mf::map_log::Level, std::string_view, std::string_view) {});
        return true;
    }();
    (void)quiet;
    const std::span<const std::uint8_t> bytes(data, size);
    auto map = mf::MapFile::from_bytes(bytes);
    if (map) {
        map->initialize_authored_home_waypoint();
        const std::string text = mf::multiplayer_map_text(*map, "fuzz", 2, 8, std::nullopt, std::nullopt);
        auto again = mf::MapFile::from_bytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        // Cell records survive the writer whenever the map has any.
        if (!map->iso_map_pack.cells.empty() && (!again || again->iso_map_pack.cells != map->iso_map_pack.cells)) {
            std::abort();
        }
    }
    // The same bytes as a file (MIX-wrapped maps allowed) and as a transfer.
    (void)mf::ini_from_file_bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    (void)mf::ini_from_transfer_bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), true);
    return 0;
}
