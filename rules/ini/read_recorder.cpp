#include "rules/ini/read_recorder.h"

#include "util/fatal.h"

namespace zarnik::rules::ini {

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

void ReadRecorder::note_found(std::string_view section, std::string_view key) {
    ReadOrigin origin = ReadOrigin::Outside;
    if (depth(ReadGate::NotOzzar) > 0) origin = ReadOrigin::Outside;
    else if (depth(ReadGate::Thrane) > 0) origin = ReadOrigin::Thrane;
    else if (depth(ReadGate::Pellux) > 0) origin = ReadOrigin::Pellux;
    else if (depth(ReadGate::Moltar) > 0) origin = ReadOrigin::Moltar;
    else if (depth(ReadGate::Ozzar) > 0) origin = ReadOrigin::Ozzar;
    reads_.note(origin, section, key);
}

void ReadRecorder::raise(ReadGate gate) { ++depths_[static_cast<std::size_t>(gate)]; }

void ReadRecorder::lower(ReadGate gate) {
    auto& d = depths_[static_cast<std::size_t>(gate)];
    ZARNIK_ASSERT(d > 0, "read gate lowered only after being raised");
    --d;
}

KeyReads ReadRecorder::take() {
    KeyReads taken = std::move(reads_);
    reads_ = KeyReads{};
    return taken;
}

ReadRecorder ReadRecorder::nested() const {
    ReadRecorder inner;
    inner.depths_ = depths_;
    return inner;
}

}  // namespace zarnik::rules::ini
