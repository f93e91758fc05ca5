#pragma once
// The save codec: the program's positional binary encoding of saved state.
//
// Bytes are the parts of a value in declaration order, little-endian, with no
// names, tags or version: strings, sequences and maps carry a u64 length, enum
// variants a u32 index, optionals a tag byte 0/1; a size_t is 8 bytes. Maps
// are written sorted by the bytes of their encoded keys, sets in their own
// ascending order. Reads never reject bytes that follow the value.
//
// Usage: declare a saved type once (util/save/saved.h), then
//
//   struct Unit {
//       std::uint64_t id = 0;
//       std::string name;
//       std::optional<std::int32_t> target;
//       std::map<std::uint32_t, std::vector<std::uint16_t>> tracks;
//       ZARNIK_SAVED(Unit, id, name, target, tracks)
//   };
//
//   auto bytes = save::save_codec::serialize(unit);                 // expected<vector<u8>, Error>
//   auto back  = save::save_codec::deserialize<Unit>(*bytes);       // expected<Unit, Error>, rest ignored
//   auto split = save::save_codec::deserialize_prefix<Header>(file); // value and unread remainder
//   util::save::StateHasher h; util::save::hash_value(h, unit);           // util/save/saved_hash.h
//   auto text = save::layout::describe<Unit>();                      // util/save/save_layout.h
//
// A type whose reading or writing code depends on what the bytes are (an
// earlier layout, a layout description) is a proxy that takes a
// `saved::Context` (saved.h); the caller passes that context to serialize,
// deserialize or deserialize_previous_with_removals. It is never kept between
// calls, so the same bytes and the same call give the same value on any thread.

#include <algorithm>
#include <bit>
#include <cstring>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "util/error.h"
#include "util/save/saved.h"

namespace zarnik::util::save::save_codec {

using Bytes = std::span<const std::uint8_t>;

// A UTF-8 decoding failure: where the valid prefix ends and how long the bad
// sequence is (none when the input ends inside a sequence).
struct Utf8Error {
    std::size_t valid_up_to = 0;
    std::optional<std::uint8_t> error_len;
    std::string display() const;
    bool operator==(const Utf8Error&) const = default;
};

// Checks `bytes` as UTF-8 (util/text/utf8.h); the error describes the first bad sequence.
std::optional<Utf8Error> check_utf8(Bytes bytes);

class Error {
public:
    enum class Kind {
        UnexpectedEnd,
        InvalidBool,
        InvalidOptionTag,
        InvalidChar,
        InvalidUtf8,
        LengthOverflow,
        UnknownLength,
        NotSelfDescribing,
        Custom,
    };

    static Error unexpected_end() { return Error(Kind::UnexpectedEnd); }
    static Error invalid_bool(std::uint8_t b) { Error e(Kind::InvalidBool); e.value_ = b; return e; }
    static Error invalid_option_tag(std::uint8_t b) { Error e(Kind::InvalidOptionTag); e.value_ = b; return e; }
    static Error invalid_char() { return Error(Kind::InvalidChar); }
    static Error invalid_utf8(Utf8Error u) { Error e(Kind::InvalidUtf8); e.utf8_ = u; return e; }
    static Error length_overflow(std::uint64_t len) { Error e(Kind::LengthOverflow); e.value_ = len; return e; }
    static Error unknown_length() { return Error(Kind::UnknownLength); }
    static Error not_self_describing(std::string_view what) {
        Error e(Kind::NotSelfDescribing);
        e.text_ = std::string(what);
        return e;
    }
    static Error custom(std::string message) {
        Error e(Kind::Custom);
        e.text_ = std::move(message);
        return e;
    }
    template <DisplayableError E>
    static Error custom(const E& message) { return custom(std::string(message.display())); }

    Kind kind() const { return kind_; }
    // The byte of InvalidBool/InvalidOptionTag, the length of LengthOverflow.
    std::uint64_t value() const { return value_; }
    // The message of Custom, the request of NotSelfDescribing.
    const std::string& text() const { return text_; }
    // The cause: the decoding error of InvalidUtf8, none otherwise.
    const std::optional<Utf8Error>& utf8() const { return utf8_; }

    std::string display() const;
    bool operator==(const Error&) const = default;

private:
    explicit Error(Kind k) : kind_(k) {}
    Kind kind_;
    std::uint64_t value_ = 0;
    std::string text_;
    std::optional<Utf8Error> utf8_;
};

using Result = std::expected<void, Error>;
using saved::Context;

// ---- writer ------------------------------------------------------------------

class SortedMap;

template <typename I> struct unsigned_of { using type = std::make_unsigned_t<I>; };
template <> struct unsigned_of<bool> { using type = unsigned char; };
template <> struct unsigned_of<u128> { using type = u128; };
template <> struct unsigned_of<i128> { using type = u128; };

class Serializer {
public:
    Serializer() = default;
    explicit Serializer(Context context) : context_(context) {}

    std::vector<std::uint8_t> output;

    // What the caller declared the bytes to be; proxies that ask see it.
    const Context& context() const { return context_; }

    void write_bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        output.insert(output.end(), p, p + n);
    }
    template <typename I>
        requires(std::is_integral_v<I> || std::is_same_v<I, u128> || std::is_same_v<I, i128>)
    void write_int(I value) {
        std::uint8_t b[sizeof(I)];
        using U = typename unsigned_of<I>::type;
        const U u = static_cast<U>(value);
        for (std::size_t i = 0; i < sizeof(I); ++i) b[i] = static_cast<std::uint8_t>(u >> (8 * i));
        write_bytes(b, sizeof(I));
    }
    void write_bool(bool v) { output.push_back(v ? 1 : 0); }
    void write_f32(float v) { write_int(std::bit_cast<std::uint32_t>(v)); }
    void write_f64(double v) { write_int(std::bit_cast<std::uint64_t>(v)); }
    void write_str(std::string_view s) {
        write_int(static_cast<std::uint64_t>(s.size()));
        write_bytes(s.data(), s.size());
    }
    void write_variant(std::uint32_t index) { write_int(index); }

    // Writes a sequence count; a sequence must know its count before its first element.
    Result begin_seq(std::optional<std::uint64_t> count) {
        if (!count) return std::unexpected(Error::unknown_length());
        write_int(*count);
        return {};
    }
    // Opens a map that collects its entries and writes them sorted at its end.
    std::expected<SortedMap, Error> begin_map(std::optional<std::uint64_t> count);

    template <typename T>
    Result write(const T& value);

private:
    Context context_;
};

// One open map: entries are encoded apart, then written sorted by key bytes.
class SortedMap {
public:
    SortedMap(Serializer& parent, std::size_t expected_entries) : parent_(&parent) {
        entries_.reserve(expected_entries);
    }

    template <typename K>
    Result key(const K& k) {
        const std::size_t start = arena_.size();
        ZARNIK_TRY(encode(k));
        // A key already pending is replaced; its bytes stay unused in the arena.
        pending_ = Span{start, arena_.size() - start};
        return {};
    }
    template <typename V>
    Result value(const V& v) {
        if (!pending_) return std::unexpected(Error::custom("a map value precedes its key"));
        const Span k = *pending_;
        pending_.reset();
        const std::size_t start = arena_.size();
        ZARNIK_TRY(encode(v));
        std::uint64_t prefix = 0;
        for (std::size_t i = 0; i < 8; ++i)
            prefix = (prefix << 8) | (i < k.len ? arena_[k.start + i] : 0u);
        entries_.push_back(Entry{prefix, k.start, k.len, start, arena_.size() - start});
        return {};
    }
    template <typename K, typename V>
    Result entry(const K& k, const V& v) {
        ZARNIK_TRY(key(k));
        return value(v);
    }
    // Writes the count and the entries in ascending order of their key bytes.
    Result end();

private:
    struct Span { std::size_t start, len; };
    struct Entry {
        std::uint64_t prefix;  // the first 8 key bytes, big-endian, zero-padded: orders most keys alone
        std::size_t key, key_len, value, value_len;
    };

    // Encodes one value with a sub-writer whose output is the arena; a failed
    // encoding leaves nothing behind.
    template <typename T>
    Result encode(const T& v) {
        Serializer sub(parent_->context());
        sub.output.swap(arena_);
        const std::size_t start = sub.output.size();
        auto r = sub.write(v);
        if (!r) sub.output.resize(start);
        sub.output.swap(arena_);
        return r;
    }

    Serializer* parent_;
    std::vector<std::uint8_t> arena_;
    std::vector<Entry> entries_;
    std::optional<Span> pending_;
};

inline std::expected<SortedMap, Error> Serializer::begin_map(std::optional<std::uint64_t> count) {
    if (!count) return std::unexpected(Error::unknown_length());
    return SortedMap(*this, static_cast<std::size_t>(std::min<std::uint64_t>(*count, 1u << 16)));
}

// ---- historical layouts ----------------------------------------------------

struct LackingFields {
    std::string_view struct_name;
    std::span<const std::string_view> fields;
};
struct AbsentBytes {
    std::string_view struct_name;
    std::string_view field;
    Bytes bytes;
};
struct LackingVariant {
    std::string_view enum_name;
    std::string_view variant;
};

// How an earlier layout of the saved types differs from the current one.
struct PreviousLayout {
    std::span<const LackingFields> lacking;        // fields added since
    std::span<const AbsentBytes> absent_bytes;     // the saved form a lacking field takes
    std::span<const LackingFields> removed;        // fields stored then, gone now
    std::span<const LackingVariant> lacking_variants;  // variants appended since

    bool mentions(std::string_view struct_name) const;
};

bool lacks(std::span<const LackingFields> entries, std::string_view struct_name, std::string_view field);
bool removes(const PreviousLayout& layout, std::string_view struct_name, std::string_view field);

// 256 zero bytes: the absent bytes of a lacking field without an entry.
extern const std::array<std::uint8_t, 256> ZEROS;

struct Insertion {
    std::uint64_t offset;
    Bytes bytes;
};
struct Removal {
    std::uint64_t offset;
    std::uint64_t length;
};

// Rewrites bytes of an earlier layout into the current one from the records of
// deserialize_previous_with_removals: removed ranges left out, insertions placed
// at their offsets (an insertion before a removal at the same offset). Fails
// when an insertion lies strictly inside a removed range or a record lies
// beyond the input.
std::expected<std::vector<std::uint8_t>, Error> apply_records(Bytes old, std::vector<Insertion> insertions,
                                                              std::vector<Removal> removals);

// ---- reader ------------------------------------------------------------------

// Most named types a saved value may nest; deeper input is refused.
inline constexpr std::size_t kMaxNamedDepth = 256;
// Most elements a sequence or map of elements with an empty saved form may claim.
inline constexpr std::uint64_t kMaxEmptyElements = 1u << 20;
// Advance reservation of a container is capped at this many bytes.
inline constexpr std::uint64_t kReserveBytes = 1u << 20;

class Deserializer {
public:
    explicit Deserializer(Bytes input, Context context = {})
        : input_(input), total_len_(input.size()), context_(context) {}
    Deserializer(Bytes input, const PreviousLayout& previous, std::vector<Insertion>& insertions,
                  std::vector<Removal>& removals, Context context = {})
        : input_(input), previous_(previous), insertions_(&insertions), removals_(&removals),
          total_len_(input.size()), context_(context) {}

    // The next n bytes, borrowed from the input.
    std::expected<Bytes, Error> take(std::uint64_t n) {
        if (n > input_.size()) return std::unexpected(Error::unexpected_end());
        Bytes out = input_.first(static_cast<std::size_t>(n));
        input_ = input_.subspan(static_cast<std::size_t>(n));
        return out;
    }
    std::expected<std::uint64_t, Error> read_len() { return read_int<std::uint64_t>(); }

    template <typename I>
    std::expected<I, Error> read_int() {
        if (input_.size() < sizeof(I)) return std::unexpected(Error::unexpected_end());
        using U = typename unsigned_of<I>::type;
        U u = 0;
        for (std::size_t i = 0; i < sizeof(I); ++i) u |= static_cast<U>(input_[i]) << (8 * i);
        input_ = input_.subspan(sizeof(I));
        return static_cast<I>(u);
    }
    std::expected<bool, Error> read_bool() {
        if (input_.empty()) return std::unexpected(Error::unexpected_end());
        const std::uint8_t b = input_[0];
        if (b > 1) return std::unexpected(Error::invalid_bool(b));
        input_ = input_.subspan(1);
        return b == 1;
    }
    // The optional tag: whether a value follows.
    std::expected<bool, Error> read_option_tag() {
        if (input_.empty()) return std::unexpected(Error::unexpected_end());
        const std::uint8_t b = input_[0];
        if (b > 1) return std::unexpected(Error::invalid_option_tag(b));
        input_ = input_.subspan(1);
        return b == 1;
    }
    std::expected<std::string, Error> read_string() {
        ZARNIK_TRY_ASSIGN(const std::uint64_t len, read_len());
        ZARNIK_TRY_ASSIGN(const Bytes bytes, take(len));
        if (auto bad = check_utf8(bytes)) return std::unexpected(Error::invalid_utf8(*bad));
        return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    template <typename T>
    Result read(T& out);
    template <typename T>
    std::expected<T, Error> read() {
        T value{};
        ZARNIK_TRY(read(value));
        return value;
    }

    Bytes remaining() const { return input_; }
    std::uint64_t offset() const { return total_len_ - input_.size(); }
    const std::optional<PreviousLayout>& previous() const { return previous_; }
    // What the caller declared the bytes to be; proxies that ask see it.
    const Context& context() const { return context_; }

    // Bookkeeping of the generic reading code (save_codec_impl.h).
    struct State {
        std::size_t named_depth = 0;
        std::size_t removed_depth = 0;  // >0 while a removed field is read
    };
    State& state() { return state_; }
    std::vector<Insertion>* insertions() { return insertions_; }
    std::vector<Removal>* removals() { return removals_; }

private:
    Bytes input_;
    std::optional<PreviousLayout> previous_;
    std::vector<Insertion>* insertions_ = nullptr;
    std::vector<Removal>* removals_ = nullptr;
    std::uint64_t total_len_ = 0;
    Context context_;
    State state_;
};

// Element access for reading code that reads a container element by element.
class Elements {
public:
    Elements(Deserializer& d, std::uint64_t remaining) : d_(&d), remaining_(remaining) {}
    std::uint64_t remaining() const { return remaining_; }
    // The next element, or none when all have been read.
    template <typename T>
    std::expected<std::optional<T>, Error> next() {
        if (remaining_ == 0) return std::optional<T>();
        --remaining_;
        ZARNIK_TRY_ASSIGN(T v, d_->read<T>());
        return std::optional<T>(std::move(v));
    }

private:
    Deserializer* d_;
    std::uint64_t remaining_;
};

// The error of reading code that received `read` elements where it wanted `expected`.
inline Error invalid_length(std::uint64_t read, std::string_view expected) {
    return Error::custom(fmt::format("invalid length {}, expected {}", read, expected));
}

}  // namespace zarnik::util::save::save_codec

#include "util/save/save_codec_impl.h"
