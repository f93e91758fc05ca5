// Random text read as a SimRng's JSON form: no crash; whatever loads has its
// indices within the table and writes back to JSON that reads to the same
// generator.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/sim/determinism/sim_rng.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zarnik::sim::determinism;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto rng = sim_rng_from_json_text(text);
    if (!rng) return 0;
    if (rng->index_a() < 0 || rng->index_a() > 249 || rng->index_b() < 0 || rng->index_b() > 249) std::abort();
    auto again = sim_rng_to_json_text(*rng);
    if (!again) std::abort();
    auto back = sim_rng_from_json_text(*again);
    if (!back || !back->same_state_as(*rng)) std::abort();
    rng->next_u32();
    return 0;
}
