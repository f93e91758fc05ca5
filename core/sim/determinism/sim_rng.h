#pragma once
// SimRng: the simulation's random generator, the classic 250-word XOR-lag
// table (lags 250 and 103) seeded by the classic seed expansion, with a
// SplitMix64 mode for per-object turn streams and a switch that makes every
// draw 0. MainRng: one SimRng behind a lock, shared by the application's
// threads for what is random outside the lockstep world.
//
// Saved form: struct "SimRng" {disabled: u8, index_a: u32, index_b: u32,
// state: [u32; 250]}; the JSON form has the same four keys. The turn seed and
// the SplitMix64 state are never saved: a loaded generator is in table mode.

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/save/saved.h"
#include "util/save/state_hasher.h"
#include "util/save/saved_json.h"

namespace zarnik::sim::determinism {

inline constexpr std::size_t kRngWords = 250;
inline constexpr std::int32_t kRngLag = 103;
inline constexpr std::uint64_t kSplitMixGamma = 0x9e3779b97f4a7c15ULL;
inline constexpr std::uint64_t kLocomotorStreamSalt = 0x9e3779b97f4a7c15ULL;
inline constexpr std::uint64_t kFireAnswerStreamSalt = 0xbf58476d1ce4e5b9ULL;

// The table's saved form: a sequence that must hold exactly 250 words.
struct RngTable {
    std::array<std::uint32_t, kRngWords> words{};

    using saved_type = std::vector<std::uint32_t>;
    std::span<const std::uint32_t> saved_view() const { return words; }
    // While a layout is described, the placeholder table is taken as zeros.
    std::expected<void, std::string> saved_assign(std::vector<std::uint32_t>&& read,
                                                  const util::save::saved::Context& context = {});
};

// The four saved fields as they are written.
struct SimRngSaved {
    std::uint8_t disabled = 0;
    std::uint32_t index_a = 0;
    std::uint32_t index_b = static_cast<std::uint32_t>(kRngLag);
    RngTable state;
    ZARNIK_SAVED_AS(SimRngSaved, "SimRng", disabled, index_a, index_b, state)
};

class SimRng {
public:
    // An all-zero table at indices 0 and 103: the target of a load.
    SimRng() = default;
    // A fresh generator: the classic expansion of `seed`, indices 0 and 103.
    explicit SimRng(std::int32_t seed);

    // One raw draw: 0 when disabled, the SplitMix64 stream when one is set,
    // else table[a] ^= table[b] with both indices advancing.
    std::uint32_t next_u32();
    // Uniform in the closed range between the bounds, given in either order.
    std::int32_t next_range_i32_inclusive(std::int32_t lo, std::int32_t hi);
    std::uint32_t next_range_u32_inclusive(std::uint32_t lo, std::uint32_t hi);
    // A raw draw (as i32) modulo m: made non-negative / keeping the draw's sign.
    std::int32_t next_raw_abs_modulo(std::int32_t m);
    std::int32_t next_raw_modulo_signed(std::int32_t m);

    // 64-bit FNV-1a over disabled, the indices, the table and, in SplitMix64
    // mode, the stream state. The turn seed is left out.
    std::uint64_t state() const;
    // Equal switch, indices, mode (and stream state) and table; not the turn seed.
    bool same_state_as(const SimRng& other) const;

    // Turn streams of the live object pass.
    void begin_turn_pass(std::uint32_t frame);
    void enter_turn_stream(std::uint64_t salt);
    void leave_turn_stream() { stream_.reset(); }
    void end_turn_pass();

    bool disabled() const { return disabled_; }
    void set_disabled(bool disabled) { disabled_ = disabled; }
    std::int32_t index_a() const { return index_a_; }
    std::int32_t index_b() const { return index_b_; }
    const std::array<std::uint32_t, kRngWords>& table() const { return table_; }
    std::optional<std::uint64_t> turn_seed() const { return turn_seed_; }
    std::optional<std::uint64_t> stream() const { return stream_; }
    void set_stream(std::optional<std::uint64_t> stream) { stream_ = stream; }

    using saved_type = SimRngSaved;
    SimRngSaved saved_view() const;
    // Refuses an index outside 0..249 (the next draw would read outside the table).
    std::expected<void, std::string> saved_assign(SimRngSaved&& saved, const util::save::saved::Context& context = {});

private:
    friend class MainRng;
    friend class MainRngDraws;
    // Debug builds: a world generator drawn on a pool worker or inside a
    // parallel pass is a broken invariant.
    void check_world_thread() const;
    std::uint32_t draw();
    std::int32_t range_i32(std::int32_t lo, std::int32_t hi);

    bool disabled_ = false;
    std::int32_t index_a_ = 0;
    std::int32_t index_b_ = kRngLag;
    std::array<std::uint32_t, kRngWords> table_{};
    std::optional<std::uint64_t> turn_seed_;
    std::optional<std::uint64_t> stream_;
};

// The generator's section of the world state hash: disabled, index_a and
// index_b as words, the table as word 250 and one fold of its 1000 bytes, then
// the SplitMix64 state as a word only while a stream is set (no flag before it).
void fold_sim_rng(util::save::StateHasher& hasher, const SimRng& rng);

// The JSON text of a generator's saved form, and its reader, which also
// refuses a key given twice.
std::expected<std::string, std::string> sim_rng_to_json_text(const SimRng& rng);
std::expected<SimRng, std::string> sim_rng_from_json_text(std::string_view text);

namespace detail {
struct MainRngShared {
    std::mutex mutex;
    SimRng rng;
    bool poisoned = false;  // a failure while the lock was held
};
}  // namespace detail

// The application's shared generator: a handle to one lock around a SimRng.
// Every operation holds the lock for one draw or copy; after a failure under
// the lock every operation stops with "Main RNG poisoned".
class MainRng {
public:
    explicit MainRng(std::int32_t seed);
    // Replaces the held generator (a committed load installs the world's copy).
    void install(const SimRng& rng);
    // A copy of the held generator.
    SimRng checkpoint() const;

private:
    friend class MainRngDraws;
    std::shared_ptr<detail::MainRngShared> shared_;
};

// A drawing view of a MainRng's generator.
class MainRngDraws {
public:
    explicit MainRngDraws(const MainRng& main) : shared_(main.shared_) {}
    std::int32_t ranged(std::int32_t lo, std::int32_t hi);
    std::uint32_t next_u32();

private:
    std::shared_ptr<detail::MainRngShared> shared_;
};

}  // namespace zarnik::sim::determinism
