#include "core/sim/entity/emp.h"

#include <algorithm>
#include <bit>

#include "util/classic/x87.h"
#include "util/classic/x87_masked.h"
#include "util/wrapping.h"

namespace zarnik::sim::entity::emp {

std::int32_t duration_delta(std::int32_t duration, double modifier) {
    using util::classic::MaskedX87Chop53;
    using util::classic::MaskedX87Value;
    const double factor = duration > 0 ? modifier : 1.0;
    const MaskedX87Value product =
        MaskedX87Chop53::mul(MaskedX87Value::finite(util::classic::X87Chop53::load_i32(duration)),
                             MaskedX87Chop53::load_f64(std::bit_cast<std::uint64_t>(factor)));
    return MaskedX87Chop53::fistp_i32_masked(product);
}

std::int32_t combine_frames(std::int32_t old, std::int32_t delta, std::int32_t cap) {
    const std::int32_t proposed = util::wrapping_add(old, delta);
    if (delta > 0) {
        if (cap < 0) return std::max(old, delta);
        if (cap == 0) return proposed;
        return std::max(old, std::min(proposed, cap));
    }
    return cap >= 0 ? std::min(proposed, cap) : proposed;
}

}  // namespace zarnik::sim::entity::emp
