#include "util/save/synced.h"

#include <atomic>

namespace zarnik::util::save {

std::uint64_t next_id() {
    static std::atomic<std::uint64_t> counter{1};
    return counter.fetch_add(1, std::memory_order_seq_cst);
}

}  // namespace zarnik::util::save
