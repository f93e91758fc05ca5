#pragma once
// Which rule keys a stretch of reading found, and under which extension.
//
// Rule readers read every extension key unconditionally; which extension a
// found key belongs to is decided by the gates the caller has open on its
// `ReadRecorder` (Ozzar, not-Ozzar, Thrane, Pellux, Moltar). A recorder is
// plain data owned by one reader: it is passed to the readers that should
// note their finds (see `SectionReader`), and nothing else sees it. Lookups
// without a recorder note nothing.

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace zarnik::rules::ini {

// The extension a key find is attributed to.
enum class ReadOrigin : std::uint8_t { Outside, Ozzar, Pellux, Thrane, Moltar };

// Section name -> key names, both compared byte by byte.
using SectionKeys = std::map<std::string, std::set<std::string, std::less<>>, std::less<>>;

// Which keys a stretch of rules reading found, by origin.
class KeyReads {
public:
    void note(ReadOrigin origin, std::string_view section, std::string_view key);
    static bool found(const SectionKeys& map, std::string_view section, std::string_view key);
    void absorb(KeyReads&& other);
    // Found under any origin but Ozzar.
    bool read_outside_ozzar(std::string_view section, std::string_view key) const;

    const SectionKeys& ozzar_keys() const { return ozzar_; }
    const SectionKeys& pellux_keys() const { return pellux_; }
    const SectionKeys& thrane_keys() const { return thrane_; }
    const SectionKeys& moltar_keys() const { return moltar_; }
    const SectionKeys& outside_keys() const { return outside_; }
    const SectionKeys& keys_of(ReadOrigin origin) const;

    bool empty() const;
    friend bool operator==(const KeyReads&, const KeyReads&) = default;

private:
    SectionKeys& map_of(ReadOrigin origin);
    SectionKeys ozzar_, pellux_, thrane_, moltar_, outside_;
};

// The gates a reader can hold open while it reads.
enum class ReadGate : std::uint8_t { Ozzar, NotOzzar, Thrane, Pellux, Moltar };

class ReadRecorder {
public:
    // Notes a found key under the origin of the open gate of highest
    // precedence (not-Ozzar, Thrane, Pellux, Moltar, Ozzar; none: Outside).
    void note_found(std::string_view section, std::string_view key);

    void raise(ReadGate gate);
    void lower(ReadGate gate);
    std::uint32_t depth(ReadGate gate) const { return depths_[static_cast<std::size_t>(gate)]; }

    const KeyReads& reads() const { return reads_; }
    // Hands over the keys noted so far and starts afresh (the gates stay).
    KeyReads take();
    // A recorder for a nested stretch of reading: the same gates open, no
    // keys noted. What it notes reaches this one only through `absorb`.
    ReadRecorder nested() const;

private:
    KeyReads reads_;
    std::array<std::uint32_t, 5> depths_{};
};

// Holds a gate open on a recorder for its lifetime; does nothing without one.
class GateScope {
public:
    GateScope(ReadRecorder* recorder, ReadGate gate) : recorder_(recorder), gate_(gate) {
        if (recorder_) recorder_->raise(gate_);
    }
    ~GateScope() {
        if (recorder_) recorder_->lower(gate_);
    }
    GateScope(const GateScope&) = delete;
    GateScope& operator=(const GateScope&) = delete;

private:
    ReadRecorder* recorder_;
    ReadGate gate_;
};

// Runs `read` with the gate open.
template <typename F>
decltype(auto) gated_read(ReadRecorder* recorder, ReadGate gate, F&& read) {
    GateScope scope(recorder, gate);
    return std::forward<F>(read)();
}
template <typename F>
decltype(auto) ozzar_read(ReadRecorder* recorder, F&& read) {
    return gated_read(recorder, ReadGate::Ozzar, std::forward<F>(read));
}
template <typename F>
decltype(auto) not_ozzar_read(ReadRecorder* recorder, F&& read) {
    return gated_read(recorder, ReadGate::NotOzzar, std::forward<F>(read));
}
template <typename F>
decltype(auto) pellux_read(ReadRecorder* recorder, F&& read) {
    return gated_read(recorder, ReadGate::Pellux, std::forward<F>(read));
}
template <typename F>
decltype(auto) thrane_read(ReadRecorder* recorder, F&& read) {
    return gated_read(recorder, ReadGate::Thrane, std::forward<F>(read));
}
template <typename F>
decltype(auto) moltar_read(ReadRecorder* recorder, F&& read) {
    return gated_read(recorder, ReadGate::Moltar, std::forward<F>(read));
}

}  // namespace zarnik::rules::ini
