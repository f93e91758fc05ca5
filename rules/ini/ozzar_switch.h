#pragma once
// The per-thread rules-read recorder and the Ozzar reading mode.
//
// Rule readers read every extension key unconditionally; which extension a
// found key belongs to is decided by the gates open on the reading thread
// (Ozzar, not-Ozzar, Thrane, Pellux, Moltar), and found keys are noted while
// a recording is open. The Ozzar reading mode picks the Ozzar INI syntax and
// the Ozzar meaning of keys. Everything here is per thread; nothing locks.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace zarnik::rules::ini::ozzar_switch {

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

// The thread's Ozzar reading mode.
enum class OzzarMode : std::uint8_t { Off, On, AsShipped };

// Whether rules are read the Ozzar way on this thread: the mode, or when it
// is AsShipped, whether the installed game ships the Ozzar extension.
bool ozzar_way();
// Stores the mode and returns the one it replaces.
OzzarMode read_ozzar_way(OzzarMode mode);

// Scoped mode: sets the mode and restores the previous one on destruction.
class OzzarWay {
public:
    explicit OzzarWay(OzzarMode mode) : previous_(read_ozzar_way(mode)) {}
    ~OzzarWay() { read_ozzar_way(previous_); }
    OzzarWay(const OzzarWay&) = delete;
    OzzarWay& operator=(const OzzarWay&) = delete;

private:
    OzzarMode previous_;
};

// Notes a found key in the thread's open recording, under the origin of the
// innermost gate of highest precedence (not-Ozzar, Thrane, Pellux, Moltar,
// Ozzar; none open: Outside). Nothing happens without a recording.
void note_found(std::string_view section, std::string_view key);

namespace detail {
enum class Depth : std::uint8_t { Ozzar, NotOzzar, Thrane, Pellux, Moltar };
void raise(Depth depth);
void lower(Depth depth);
std::uint32_t depth(Depth depth);

template <Depth D>
class DepthGuard {
public:
    DepthGuard() { raise(D); }
    ~DepthGuard() { lower(D); }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};
}  // namespace detail

using OzzarReads = detail::DepthGuard<detail::Depth::Ozzar>;
using NotOzzarReads = detail::DepthGuard<detail::Depth::NotOzzar>;

template <typename F>
decltype(auto) ozzar_read(F&& read) {
    OzzarReads guard;
    return std::forward<F>(read)();
}

template <typename F>
decltype(auto) not_ozzar_read(F&& read) {
    NotOzzarReads guard;
    return std::forward<F>(read)();
}

// Runs the work with a fresh recording; returns its result with the keys it
// found. The enclosing recording (if any) is restored and sees none of them.
class RecordScope {
public:
    RecordScope();
    ~RecordScope();
    RecordScope(const RecordScope&) = delete;
    RecordScope& operator=(const RecordScope&) = delete;
    KeyReads finish();

private:
    KeyReads previous_;
    bool had_previous_ = false;
    bool finished_ = false;
};

template <typename F>
auto record(F&& work) {
    RecordScope scope;
    if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
        std::forward<F>(work)();
        return scope.finish();
    } else {
        auto result = std::forward<F>(work)();
        return std::pair<decltype(result), KeyReads>(std::move(result), scope.finish());
    }
}

// Current depths, for tests and diagnostics.
std::uint32_t ozzar_depth();

}  // namespace zarnik::rules::ini::ozzar_switch

namespace zarnik::rules::ini::pellux_switch {
using PelluxReads = ini::ozzar_switch::detail::DepthGuard<ini::ozzar_switch::detail::Depth::Pellux>;
template <typename F>
decltype(auto) pellux_read(F&& read) {
    PelluxReads guard;
    return std::forward<F>(read)();
}
}  // namespace zarnik::rules::ini::pellux_switch

namespace zarnik::rules::ini::thrane_switch {
using ThraneReads = ini::ozzar_switch::detail::DepthGuard<ini::ozzar_switch::detail::Depth::Thrane>;
template <typename F>
decltype(auto) thrane_read(F&& read) {
    ThraneReads guard;
    return std::forward<F>(read)();
}
}  // namespace zarnik::rules::ini::thrane_switch

namespace zarnik::rules::ini::moltar_switch {
using MoltarReads = ini::ozzar_switch::detail::DepthGuard<ini::ozzar_switch::detail::Depth::Moltar>;
template <typename F>
decltype(auto) moltar_read(F&& read) {
    MoltarReads guard;
    return std::forward<F>(read)();
}
}  // namespace zarnik::rules::ini::moltar_switch
