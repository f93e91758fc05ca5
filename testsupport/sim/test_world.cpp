#include "testsupport/sim/test_world.h"

#include <map>
#include <memory>
#include <mutex>

namespace zarnik::testsupport::sim {

zarnik::sim::determinism::SimRng seeded_rng(std::int32_t seed) { return zarnik::sim::determinism::SimRng(seed); }

zarnik::sim::determinism::WorkerPool& pool_of(std::size_t threads) {
    static std::mutex mutex;
    // Never destroyed: drop jobs queued by a test may still run at exit.
    static auto* pools = new std::map<std::size_t, std::unique_ptr<zarnik::sim::determinism::WorkerPool>>();
    std::lock_guard lock(mutex);
    auto& slot = (*pools)[threads];
    if (!slot) slot = std::make_unique<zarnik::sim::determinism::WorkerPool>(threads);
    return *slot;
}

}  // namespace zarnik::testsupport::sim
