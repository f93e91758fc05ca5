#pragma once
// The parity digest: one compact JSON line per simulated frame, written to the
// file named by ZARNIK_PARITY_DIGEST, so that two runs of one match can be
// compared line by line. Capturing it changes nothing in the world.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/sim/determinism/sim_rng.h"

namespace zarnik::sim::determinism {

inline constexpr const char* kParityDigestVariable = "ZARNIK_PARITY_DIGEST";
inline constexpr std::string_view kParityOpenTarget = "zarnik::app::initialize";
inline constexpr std::string_view kParityWriteTarget = "zarnik::app::diagnostics::state";

class ParityError {
public:
    enum class Kind { Io, InvalidData };
    static ParityError io(std::string what) { return ParityError(Kind::Io, std::move(what)); }
    static ParityError invalid_data(std::string what) { return ParityError(Kind::InvalidData, std::move(what)); }
    Kind kind() const { return kind_; }
    const std::string& display() const { return text_; }

private:
    ParityError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
    Kind kind_;
    std::string text_;
};

// The FNV-1a fold of the live entities: per entity its health, X and Y in
// leptons, each 32 bits least significant byte first, in store order.
class ParityEntityFold {
public:
    void add(std::int32_t health, std::int32_t x, std::int32_t y);
    std::uint32_t count() const { return count_; }
    std::uint64_t hash() const { return hash_; }

private:
    std::uint32_t count_ = 0;
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

struct ParityDigest {
    std::uint64_t tick = 0;
    std::uint32_t entity_count = 0;
    std::uint32_t house_count = 0;
    std::vector<std::int32_t> house_credits;  // houses in key order
    std::int32_t rng_index_a = 0;
    std::int32_t rng_index_b = 0;
    std::uint64_t entity_state_hash = 0xcbf29ce484222325ULL;
    std::int32_t scenario_rng_index_a = 0;
    std::int32_t scenario_rng_index_b = 0;

    // `main_copy` is the world's copy of the process generator.
    static ParityDigest capture(std::uint64_t tick, const ParityEntityFold& entities,
                                std::span<const std::int32_t> house_credits_in_key_order, const SimRng& main_copy,
                                const SimRng& scenario);

    // One compact JSON object, keys in their fixed order, no newline.
    std::expected<std::string, ParityError> to_json_line() const;
};

// An open digest file: each line is flushed as it is written.
class ParityDigestSink {
public:
    // None when the variable is unset, not UTF-8 or blank; else create().
    static std::optional<std::expected<ParityDigestSink, ParityError>> from_env();
    // Creates missing parent folders, then opens the file for writing,
    // truncating it. The last path component must not be a symbolic link, and
    // an existing file must be a regular file.
    static std::expected<ParityDigestSink, ParityError> create(const std::filesystem::path& path);

    ParityDigestSink(ParityDigestSink&& other) noexcept;
    ParityDigestSink& operator=(ParityDigestSink&& other) noexcept;
    ~ParityDigestSink();

    std::expected<void, ParityError> write(const ParityDigest& digest);
    const std::filesystem::path& path() const { return path_; }
    std::uint64_t lines_written() const { return lines_; }

private:
    ParityDigestSink(int fd, std::filesystem::path path);
    int fd_ = -1;
    std::filesystem::path path_;
    std::string buffer_;
    std::uint64_t lines_ = 0;
};

// The diagnostics side: opens the sink from the environment once (logging a
// failure) and writes one line per finished frame; a failed write is logged
// and ends capture for the rest of the run.
class ParityCapture {
public:
    static ParityCapture from_env();
    explicit ParityCapture(std::optional<ParityDigestSink> sink) : sink_(std::move(sink)) {}
    bool active() const { return sink_.has_value(); }
    void write(const ParityDigest& digest);

private:
    std::optional<ParityDigestSink> sink_;
};

}  // namespace zarnik::sim::determinism
