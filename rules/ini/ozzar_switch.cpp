#include "rules/ini/ozzar_switch.h"

#include "util/fatal.h"
#include "assets/install/ozzar_launch.h"

#include <array>
#include <optional>

namespace zarnik::rules::ini::ozzar_switch {

namespace {

struct Recorder {
    std::optional<KeyReads> recording;
    std::array<std::uint32_t, 5> depths{};  // indexed by detail::Depth
    OzzarMode way = OzzarMode::AsShipped;
};

thread_local Recorder RECORDER;

std::size_t slot(detail::Depth depth) { return static_cast<std::size_t>(depth); }

}  // namespace

void KeyReads::note(ReadOrigin origin, std::string_view section, std::string_view key) {
    SectionKeys& map = map_of(origin);
    auto it = map.find(section);
    if (it == map.end()) it = map.emplace(std::string(section), std::set<std::string, std::less<>>{}).first;
    if (it->second.find(key) == it->second.end()) it->second.emplace(key);
}

bool KeyReads::found(const SectionKeys& map, std::string_view section, std::string_view key) {
    auto it = map.find(section);
    return it != map.end() && it->second.find(key) != it->second.end();
}

void KeyReads::absorb(KeyReads&& other) {
    for (ReadOrigin origin :
         {ReadOrigin::Ozzar, ReadOrigin::Pellux, ReadOrigin::Thrane, ReadOrigin::Moltar, ReadOrigin::Outside}) {
        SectionKeys& mine = map_of(origin);
        for (auto& [section, keys] : other.map_of(origin)) {
            auto& target = mine[section];
            target.merge(keys);
        }
    }
    other = KeyReads{};
}

bool KeyReads::read_outside_ozzar(std::string_view section, std::string_view key) const {
    return found(outside_, section, key) || found(pellux_, section, key) || found(thrane_, section, key) ||
           found(moltar_, section, key);
}

const SectionKeys& KeyReads::keys_of(ReadOrigin origin) const {
    return const_cast<KeyReads*>(this)->map_of(origin);
}

SectionKeys& KeyReads::map_of(ReadOrigin origin) {
    switch (origin) {
        case ReadOrigin::Ozzar: return ozzar_;
        case ReadOrigin::Pellux: return pellux_;
        case ReadOrigin::Thrane: return thrane_;
        case ReadOrigin::Moltar: return moltar_;
        case ReadOrigin::Outside: return outside_;
    }
    util::fatal("read origin is one of five");
}

bool KeyReads::empty() const {
    return ozzar_.empty() && pellux_.empty() && thrane_.empty() && moltar_.empty() && outside_.empty();
}

bool ozzar_way() {
    switch (RECORDER.way) {
        case OzzarMode::On: return true;
        case OzzarMode::Off: return false;
        case OzzarMode::AsShipped: return assets::install::ozzar_launch::game_ships_ozzar();
    }
    return false;
}

OzzarMode read_ozzar_way(OzzarMode mode) {
    OzzarMode previous = RECORDER.way;
    RECORDER.way = mode;
    return previous;
}

void note_found(std::string_view section, std::string_view key) {
    Recorder& r = RECORDER;
    if (!r.recording) return;
    using detail::Depth;
    ReadOrigin origin = ReadOrigin::Outside;
    if (r.depths[slot(Depth::NotOzzar)] > 0) origin = ReadOrigin::Outside;
    else if (r.depths[slot(Depth::Thrane)] > 0) origin = ReadOrigin::Thrane;
    else if (r.depths[slot(Depth::Pellux)] > 0) origin = ReadOrigin::Pellux;
    else if (r.depths[slot(Depth::Moltar)] > 0) origin = ReadOrigin::Moltar;
    else if (r.depths[slot(Depth::Ozzar)] > 0) origin = ReadOrigin::Ozzar;
    r.recording->note(origin, section, key);
}

namespace detail {

void raise(Depth depth) { ++RECORDER.depths[slot(depth)]; }

void lower(Depth depth) {
    auto& d = RECORDER.depths[slot(depth)];
    ZARNIK_ASSERT(d > 0, "read depth lowered only after being raised");
    --d;
}

std::uint32_t depth(Depth depth) { return RECORDER.depths[slot(depth)]; }

}  // namespace detail

RecordScope::RecordScope() {
    Recorder& r = RECORDER;
    had_previous_ = r.recording.has_value();
    if (had_previous_) previous_ = std::move(*r.recording);
    r.recording.emplace();
}

KeyReads RecordScope::finish() {
    Recorder& r = RECORDER;
    KeyReads taken = r.recording ? std::move(*r.recording) : KeyReads{};
    if (had_previous_) r.recording = std::move(previous_);
    else r.recording.reset();
    finished_ = true;
    return taken;
}

RecordScope::~RecordScope() {
    if (!finished_) (void)finish();
}

std::uint32_t ozzar_depth() { return detail::depth(detail::Depth::Ozzar); }

}  // namespace zarnik::rules::ini::ozzar_switch
