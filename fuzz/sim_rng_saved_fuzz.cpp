// Random bytes read as a saved SimRng: no crash; whatever loads has its
// indices within the table, draws, and writes back to the bytes it was read
// from (the saved form's 1017 bytes; bytes after the value are not read).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/sim/determinism/sim_rng.h"
#include "util/save/save_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace sc = zarnik::util::save::save_codec;
    using zarnik::sim::determinism::SimRng;
    const std::span<const std::uint8_t> input(data, size);
    auto rng = sc::deserialize<SimRng>(input);
    if (!rng) return 0;
    if (rng->index_a() < 0 || rng->index_a() > 249 || rng->index_b() < 0 || rng->index_b() > 249) std::abort();
    auto bytes = sc::serialize(*rng);
    if (!bytes || bytes->size() > size || !std::equal(bytes->begin(), bytes->end(), input.begin())) std::abort();
    for (int i = 0; i < 300; ++i) rng->next_range_i32_inclusive(-7, static_cast<std::int32_t>(i));
    return 0;
}
