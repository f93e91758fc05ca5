#pragma once
// What the simulation tests share: seeded generators and worker pools of
// a chosen size that live for the whole test process.

#include <cstddef>
#include <cstdint>

#include "core/sim/determinism/sim_rng.h"
#include "core/sim/determinism/worker_pool.h"

namespace zarnik::testsupport::sim {

// A world generator started from `seed`, as a new world starts its own.
zarnik::sim::determinism::SimRng seeded_rng(std::int32_t seed);

// A pool of exactly `threads` workers, built on first request and kept until
// the process ends, so every test asking for the same size shares it.
zarnik::sim::determinism::WorkerPool& pool_of(std::size_t threads);

// The pool sizes every parallel result is checked under.
inline constexpr std::size_t kPoolSizes[] = {1, 2, 3, 16};

}  // namespace zarnik::testsupport::sim
