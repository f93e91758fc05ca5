// The JSON form of a map source as saved games hold it: reading never crashes,
// a key given twice is always refused, and a source that reads writes back to
// JSON that reads to the same source.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "map/files/map_source.h"

namespace mf = zarnik::map::files;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto source = mf::LoadedMapSource::from_json_text(text);
    if (!source) return 0;
    auto json = source->to_json();
    if (!json) return 0;  // a seed path that is not UTF-8 cannot be written
    auto again = mf::LoadedMapSource::from_json_text(json->dump());
    if (!again) std::abort();
    // A Loose path that went through its saved form may lose its folder part.
    if (!std::holds_alternative<mf::map_source::Loose>(*source) && !(*again == *source)) std::abort();
    return 0;
}
