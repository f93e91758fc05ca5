#pragma once
// The simulation configuration hash: one 64-bit value over everything in a
// projected rule set that can change the course of a simulation. Saves,
// replays and the capture receipt record it and refuse rules that give
// another value.
//
// The stream is a root tag, the layer content hash, then feature groups in a
// fixed catalogue order, each opened by a versioned tag; a group whose
// condition fails writes nothing, not even its tag. A changed group gets a
// new tag version, so its old stream is never reproduced.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "util/save/state_hasher.h"

namespace zarnik::rules::model {
struct RuleSet;
}

namespace zarnik::rules::ruleset {

// Where the stream goes: the two operations of the hasher. The program
// feeds a StateHasher; tests record the operations to check the stream.
class HashSink {
public:
    virtual ~HashSink() = default;
    virtual void fold(std::uint64_t value) = 0;
    virtual void write(std::span<const std::uint8_t> bytes) = 0;
};

class StateHasherSink final : public HashSink {
public:
    explicit StateHasherSink(std::uint64_t seed) : hasher_(seed) {}
    void fold(std::uint64_t value) override { hasher_.write_word(value); }
    void write(std::span<const std::uint8_t> bytes) override { hasher_.write(bytes); }
    std::uint64_t state() const { return hasher_.state(); }
    // The state through MurmurHash3's 64-bit finaliser.
    std::uint64_t finish() const { return hasher_.finish(); }

private:
    util::save::StateHasher hasher_;
};

// The starting states of the two digests (they differ by design).
inline constexpr std::uint64_t kConfigHashSeed = 0x6a09e667f3bcc908ULL;
inline constexpr std::uint64_t kFileInputsHashSeed = 0xbb67ae8584caa73bULL;
inline constexpr std::string_view kConfigRootTag = "rules-simulation-config-v34";

// A hash as stored in a save or replay header: 0 there means "not checked",
// so a computed 0 is stored as 1 and a stored value never passes unchecked.
constexpr std::uint64_t stored_hash(std::uint64_t computed) { return computed == 0 ? 1 : computed; }
// Whether a stored value accepts a computed one (0: written without a hash).
constexpr bool stored_hash_accepts(std::uint64_t stored, std::uint64_t computed) {
    return stored == 0 || stored == stored_hash(computed);
}

// The value encodings every group uses.
class ConfigStream {
public:
    explicit ConfigStream(HashSink& sink) : sink_(&sink) {}

    // Raw bytes, no count and no end mark (the root tags).
    void raw(std::string_view bytes) { sink_->write(as_bytes(bytes)); }
    // A byte-string tag: its length, then its bytes.
    void tag(std::string_view tag) {
        sink_->fold(tag.size());
        raw(tag);
    }
    // A string tag (the four capitalised super weapon tags): as a string.
    void string_tag(std::string_view tag) { string(tag); }

    void u64(std::uint64_t v) { sink_->fold(v); }
    // Integers fold their own-width bit pattern, zero-extended.
    template <typename I>
        requires std::is_integral_v<I>
    void integer(I v) {
        using U = std::make_unsigned_t<std::conditional_t<std::is_same_v<I, bool>, unsigned char, I>>;
        sink_->fold(static_cast<std::uint64_t>(static_cast<U>(v)));
    }
    void boolean(bool v) { sink_->fold(v ? 1 : 0); }
    // Reals fold their IEEE bits unchanged: -0.0 and 0.0 differ; NaNs keep their payload.
    void real_bits(std::uint64_t bits) { sink_->fold(bits); }
    void real(double v);
    void string(std::string_view s) {
        raw(s);
        sink_->fold(0xff);
    }
    template <typename T, typename F>
    void option(const std::optional<T>& v, F&& value) {
        if (!v) {
            sink_->fold(0);
            return;
        }
        sink_->fold(1);
        value(*v);
    }
    void option_string(const std::optional<std::string>& v) {
        option(v, [&](const std::string& s) { string(s); });
    }
    // Plain integers: the count, then one write of the little-endian bytes.
    template <typename I>
        requires std::is_integral_v<I> && (!std::is_same_v<I, bool>)
    void integers(std::span<const I> values);
    // Any other list: the count, then each element by `element`.
    template <typename Range, typename F>
    void list(const Range& values, F&& element) {
        sink_->fold(static_cast<std::uint64_t>(std::size(values)));
        for (const auto& v : values) element(v);
    }
    void strings(std::span<const std::string> values) {
        list(values, [&](const std::string& s) { string(s); });
    }

    HashSink& sink() { return *sink_; }

private:
    static std::span<const std::uint8_t> as_bytes(std::string_view s) {
        return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
    }
    HashSink* sink_;
};

// A type key: (category index, ASCII upper-cased name). Per-type maps are
// ordered by it, so the stream is equal on every build whatever order the
// rule set's hash maps keep; of two types with one key the later one wins.
struct TypeKey {
    std::uint32_t category = 0;
    std::string upper_name;
    friend auto operator<=>(const TypeKey&, const TypeKey&) = default;
};
TypeKey type_key(std::uint32_t category, std::string_view name);

// The catalogue of feature groups, in stream order (index 0 is the root tag).
inline constexpr std::size_t kConfigGroupCount = 113;
extern const std::array<std::string_view, kConfigGroupCount> kConfigGroupTags;

// Writes the whole stream (without the finaliser) into `sink`.
void write_config_stream(const model::RuleSet& rules, HashSink& sink);

// The configuration hash of a rule set. Pure; cannot fail.
std::uint64_t simulation_config_hash(const model::RuleSet& rules);

// The hash as lower-case hexadecimal, as replay errors and the capture receipt show it.
std::string hash_hex(std::uint64_t value);
// The replay playback refusal text, or none when the header accepts the value.
std::optional<std::string> replay_hash_mismatch(std::uint64_t header, std::uint64_t current);

template <typename I>
    requires std::is_integral_v<I> && (!std::is_same_v<I, bool>)
void ConfigStream::integers(std::span<const I> values) {
    sink_->fold(values.size());
    std::vector<std::uint8_t> bytes;
    bytes.reserve(values.size() * sizeof(I));
    for (I v : values) {
        using U = std::make_unsigned_t<I>;
        const U u = static_cast<U>(v);
        for (std::size_t i = 0; i < sizeof(I); ++i) bytes.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    sink_->write(bytes);
}

}  // namespace zarnik::rules::ruleset
