#include "core/sim/determinism/sim_rng.h"

#include <bit>
#include <cstdlib>
#include <set>

#include <fmt/format.h>

#include "core/sim/determinism/fold.h"
#include "core/sim/determinism/parallel.h"
#include "core/sim/determinism/worker_pool.h"
#include "util/fatal.h"
#include "util/classic/random_seed.h"
#include "util/save/save_layout.h"

namespace zarnik::sim::determinism {

namespace {
constexpr std::int32_t advance(std::int32_t index) { return index == static_cast<std::int32_t>(kRngWords) - 1 ? 0 : index + 1; }
}  // namespace

std::expected<void, std::string> RngTable::saved_assign(std::vector<std::uint32_t>&& read,
                                                        const util::save::saved::Context& context) {
    if (context.describing) {
        words.fill(0);
        return {};
    }
    if (read.size() != kRngWords)
        return std::unexpected(fmt::format("the random number table holds {} words, not {}", read.size(), kRngWords));
    std::copy(read.begin(), read.end(), words.begin());
    return {};
}

SimRng::SimRng(std::int32_t seed) : table_(util::classic::random_seed::seeded_words(static_cast<std::uint32_t>(seed))) {}

void SimRng::check_world_thread() const {
#ifndef NDEBUG
    if (current_worker_pool() != nullptr || parallel::pulling())
        util::fatal("world random draws stay on the simulation thread, outside parallel passes");
#endif
}

std::uint32_t SimRng::draw() {
    if (disabled_) return 0;
    if (stream_) {
        const std::uint64_t s = *stream_ + kSplitMixGamma;
        stream_ = s;
        std::uint64_t z = s;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
    }
    // Loaded generators are checked on load; a broken index here is a bug.
    ZARNIK_ASSERT(index_a_ >= 0 && index_a_ < static_cast<std::int32_t>(kRngWords) && index_b_ >= 0 &&
                      index_b_ < static_cast<std::int32_t>(kRngWords),
                  "random table indices lie within the table");
    const std::uint32_t r = table_[static_cast<std::size_t>(index_a_)] ^ table_[static_cast<std::size_t>(index_b_)];
    table_[static_cast<std::size_t>(index_a_)] = r;
    index_a_ = advance(index_a_);
    index_b_ = advance(index_b_);
    return r;
}

std::uint32_t SimRng::next_u32() {
    check_world_thread();
    return draw();
}

namespace {

// The shared range rule over 32-bit patterns; `less` orders the bounds.
template <typename Draw>
std::uint32_t range_bits(std::uint32_t lo, std::uint32_t hi, bool signed_order, bool disabled, Draw&& draw) {
    const bool lo_first = signed_order ? static_cast<std::int32_t>(lo) <= static_cast<std::int32_t>(hi) : lo <= hi;
    const std::uint32_t min = lo_first ? lo : hi;
    const std::uint32_t max = lo_first ? hi : lo;
    if (min == max) return min;
    const std::uint32_t span = max - min;
    if (span > 0x7ffffffeu) return min + 0x80000000u;
    const std::uint32_t mask = 0xffffffffu >> std::countl_zero(span);
    if (disabled) return min;
    std::uint32_t v;
    do {
        v = draw() & mask;
    } while (v > span);
    return min + v;
}

}  // namespace

std::int32_t SimRng::range_i32(std::int32_t lo, std::int32_t hi) {
    return static_cast<std::int32_t>(range_bits(static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(hi), true,
                                                disabled_, [&] { return draw(); }));
}

std::int32_t SimRng::next_range_i32_inclusive(std::int32_t lo, std::int32_t hi) {
    check_world_thread();
    return range_i32(lo, hi);
}

std::uint32_t SimRng::next_range_u32_inclusive(std::uint32_t lo, std::uint32_t hi) {
    check_world_thread();
    return range_bits(lo, hi, false, disabled_, [&] { return draw(); });
}

std::int32_t SimRng::next_raw_modulo_signed(std::int32_t m) {
    check_world_thread();
    if (m == 0) return 0;
    const auto d = static_cast<std::int32_t>(draw());
    if (m == -1) return 0;
    return d % m;
}

std::int32_t SimRng::next_raw_abs_modulo(std::int32_t m) {
    check_world_thread();
    if (m == 0) return 0;
    const auto d = static_cast<std::int32_t>(draw());
    if (m == -1) return 0;
    return std::abs(d % m);
}

std::uint64_t SimRng::state() const {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    const auto fold = [&](std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (8 * i)) & 0xff;
            h *= 0x100000001b3ULL;
        }
    };
    fold(disabled_ ? 1 : 0);
    fold(static_cast<std::uint32_t>(index_a_));
    fold(static_cast<std::uint32_t>(index_b_));
    for (std::uint32_t w : table_) fold(w);
    if (stream_) fold(*stream_);
    return h;
}

bool SimRng::same_state_as(const SimRng& other) const {
    return disabled_ == other.disabled_ && index_a_ == other.index_a_ && index_b_ == other.index_b_ &&
           stream_ == other.stream_ && table_ == other.table_;
}

void SimRng::begin_turn_pass(std::uint32_t frame) {
    check_world_thread();
    const std::uint32_t w = draw();
    turn_seed_ = (static_cast<std::uint64_t>(frame) << 32) | w;
}

void SimRng::enter_turn_stream(std::uint64_t salt) {
    if (turn_seed_) stream_ = *turn_seed_ ^ salt;
}

void SimRng::end_turn_pass() {
    turn_seed_.reset();
    stream_.reset();
}

SimRngSaved SimRng::saved_view() const {
    SimRngSaved s;
    s.disabled = disabled_ ? 1 : 0;
    s.index_a = static_cast<std::uint32_t>(index_a_);
    s.index_b = static_cast<std::uint32_t>(index_b_);
    s.state.words = table_;
    return s;
}

std::expected<void, std::string> SimRng::saved_assign(SimRngSaved&& saved, const util::save::saved::Context& context) {
    if (!context.describing) {
        if (saved.disabled > 1)
            return std::unexpected(
                fmt::format("the random number generator's disabled flag is {}, not 0 or 1", saved.disabled));
        for (const auto& [name, value] : {std::pair{"index_a", saved.index_a}, std::pair{"index_b", saved.index_b}})
            if (value >= kRngWords)
                return std::unexpected(fmt::format("the random number generator's {} is {}, not within 0 to {}", name,
                                                   value, kRngWords - 1));
    }
    disabled_ = saved.disabled != 0;
    index_a_ = static_cast<std::int32_t>(saved.index_a);
    index_b_ = static_cast<std::int32_t>(saved.index_b);
    table_ = saved.state.words;
    turn_seed_.reset();
    stream_.reset();
    return {};
}

void fold_sim_rng(util::save::StateHasher& hasher, const SimRng& rng) {
    fold::word(hasher, static_cast<std::uint8_t>(rng.disabled() ? 1 : 0));
    fold::word(hasher, static_cast<std::uint32_t>(rng.index_a()));
    fold::word(hasher, static_cast<std::uint32_t>(rng.index_b()));
    fold::fixed_array(hasher, rng.table());
    if (const auto stream = rng.stream()) fold::word(hasher, *stream);
}

std::expected<std::string, std::string> sim_rng_to_json_text(const SimRng& rng) {
    auto j = util::save::saved_json::to_json(rng);
    if (!j) return std::unexpected(j.error().display());
    return j->dump();
}

std::expected<SimRng, std::string> sim_rng_from_json_text(std::string_view text) {
    using Json = util::save::saved_json::Json;
    std::vector<std::set<std::string>> keys;
    std::optional<std::string> duplicate;
    const Json::parser_callback_t watch = [&](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start: keys.emplace_back(); break;
            case Json::parse_event_t::object_end:
                if (!keys.empty()) keys.pop_back();
                break;
            case Json::parse_event_t::key:
                if (!keys.empty() && parsed.is_string() && !keys.back().insert(parsed.get<std::string>()).second &&
                    !duplicate)
                    duplicate = parsed.get<std::string>();
                break;
            default: break;
        }
        return true;
    };
    Json j;
    try {
        j = Json::parse(text.begin(), text.end(), watch);
    } catch (const Json::exception& e) {
        return std::unexpected(fmt::format("invalid JSON: {}", e.what()));
    }
    if (duplicate) return std::unexpected(fmt::format("duplicate field \"{}\"", *duplicate));
    auto rng = util::save::saved_json::from_json<SimRng>(j);
    if (!rng) return std::unexpected(rng.error().display());
    return std::move(*rng);
}

MainRng::MainRng(std::int32_t seed) : shared_(std::make_shared<detail::MainRngShared>()) { shared_->rng = SimRng(seed); }

namespace {
template <typename F>
auto under_lock(detail::MainRngShared& shared, F&& f) {
    std::lock_guard lock(shared.mutex);
    if (shared.poisoned) util::fatal("Main RNG poisoned");
    try {
        return f(shared.rng);
    } catch (...) {
        shared.poisoned = true;
        throw;
    }
}
}  // namespace

void MainRng::install(const SimRng& rng) {
    under_lock(*shared_, [&](SimRng& held) { held = rng; });
}

SimRng MainRng::checkpoint() const {
    return under_lock(*shared_, [](SimRng& held) { return held; });
}

std::int32_t MainRngDraws::ranged(std::int32_t lo, std::int32_t hi) {
    return under_lock(*shared_, [&](SimRng& held) { return held.range_i32(lo, hi); });
}

std::uint32_t MainRngDraws::next_u32() {
    return under_lock(*shared_, [](SimRng& held) { return held.draw(); });
}

}  // namespace zarnik::sim::determinism
