#include "rules/art/infantry_sequence.h"

#include <algorithm>

#include "rules/ini/classic_readers.h"
#include "rules/ini/section_reader.h"
#include "util/fatal.h"
#include "util/save/saved_hash.h"
#include "util/text/ascii.h"

namespace zarnik::rules::art {

namespace {

using K = SequenceKind;
namespace ascii = util::text::ascii;

struct ClassicSequence {
    std::string_view key;
    std::uint8_t kind;
};

constexpr std::uint8_t k(K kind) { return static_cast<std::uint8_t>(kind); }

constexpr std::array<ClassicSequence, kInfantrySequenceCount> kSequences{{
    {"Ready", k(K::Stand)},       {"Guard", kNoKind},
    {"Prone", k(K::Prone)},       {"Walk", k(K::Walk)},
    {"FireUp", k(K::Attack)},     {"Down", k(K::Down)},
    {"Crawl", k(K::Crawl)},       {"Up", k(K::Up)},
    {"FireProne", k(K::FireProne)}, {"Idle1", k(K::Idle1)},
    {"Idle2", k(K::Idle2)},       {"Die1", k(K::Die1)},
    {"Die2", k(K::Die2)},         {"Die3", k(K::Die3)},
    {"Die4", k(K::Die4)},         {"Die5", k(K::Die5)},
    {"Tread", k(K::Tread)},       {"Swim", k(K::Swim)},
    {"WetIdle1", k(K::WetIdle1)}, {"WetIdle2", k(K::WetIdle2)},
    {"WetDie1", kNoKind},         {"WetDie2", kNoKind},
    {"WetAttack", k(K::WetAttack)}, {"Hover", k(K::Hover)},
    {"Fly", k(K::Fly)},           {"Tumble", kNoKind},
    {"FireFly", k(K::FireFly)},   {"Deploy", k(K::Deploy)},
    {"Deployed", k(K::Deployed)}, {"DeployedFire", k(K::DeployedFire)},
    {"DeployedIdle", k(K::DeployedIdle)}, {"Undeploy", k(K::Undeploy)},
    {"Cheer", k(K::Cheer)},       {"Paradrop", k(K::Paradrop)},
    {"AirDeathStart", k(K::AirDeathStart)}, {"AirDeathFalling", k(K::AirDeathFalling)},
    {"AirDeathFinish", k(K::AirDeathFinish)}, {"Panic", k(K::Panic)},
    {"Shovel", k(K::Shovel)},     {"Carry", kNoKind},
    {"SecondaryFire", k(K::SecondaryFire)}, {"SecondaryProne", k(K::SecondaryProne)},
}};

constexpr std::array<std::string_view, 8> kHints{"N", "NE", "E", "SE", "S", "SW", "W", "NW"};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Reads an optionally signed decimal number at `at`; none without a digit.
std::optional<std::int32_t> read_number(std::string_view s, std::size_t& at, bool skip_space) {
    std::size_t i = at;
    if (skip_space) {
        while (i < s.size() && is_space(s[i])) ++i;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i >= s.size() || !ascii::is_digit(s[i])) return std::nullopt;
    std::uint32_t v = 0;
    while (i < s.size() && ascii::is_digit(s[i])) v = v * 10u + static_cast<std::uint32_t>(s[i++] - '0');
    at = i;
    return static_cast<std::int32_t>(negative ? 0u - v : v);
}

}  // namespace

namespace infantry_sequence {

std::string_view sequence_key(std::size_t index) { return kSequences.at(index).key; }

std::uint8_t action_kind(std::size_t index) {
    return index < kSequences.size() ? kSequences[index].kind : kNoKind;
}

std::uint8_t sequence_kind_from_ini_key(std::string_view key) {
    const std::string upper = ascii::upper(key);
    if (upper == "GUARD") return k(K::Stand);
    for (const auto& s : kSequences) {
        if (s.kind != kNoKind && ascii::iequals(s.key, upper)) return s.kind;
    }
    return kNoKind;
}

std::uint8_t parse_facing_hint(std::string_view text) {
    for (std::size_t i = 0; i < kHints.size(); ++i) {
        if (kHints[i] == text) return static_cast<std::uint8_t>(i);
    }
    return kNoKind;
}

InfantrySequenceEntry parse_sequence_value(std::string_view s, InfantrySequenceEntry e) {
    std::size_t at = 0;
    auto start = read_number(s, at, true);
    if (!start) return e;
    e.start_frame = *start;
    if (at >= s.size() || s[at] != ',') return e;
    ++at;
    auto frames = read_number(s, at, true);
    if (!frames) return e;
    e.frames_per_facing = *frames;
    if (at >= s.size() || s[at] != ',') return e;
    ++at;
    auto facings = read_number(s, at, true);
    if (!facings) return e;
    e.facings = *facings;
    if (at >= s.size() || s[at] != ',') return e;
    ++at;
    while (at < s.size() && is_space(s[at])) ++at;
    std::size_t end = at;
    while (end < s.size() && !is_space(s[end])) ++end;
    if (const auto hint = parse_facing_hint(s.substr(at, end - at)); hint != kNoKind) {
        e.facing_hint = static_cast<FacingHint>(hint);
    }
    return e;
}

SequenceSet build_sequence_set_from_records(std::span<const InfantrySequenceEntry> records) {
    ZARNIK_ASSERT(records.size() == kInfantrySequenceCount || records.size() == kInfantrySequenceCount + 1,
                  "infantry sequence records number 42, or 43 with the struggle record");
    SequenceSet set;
    set.records = std::vector<InfantrySequenceEntry>(records.begin(), records.end());
    for (std::size_t i = 0; i < kInfantrySequenceCount; ++i) {
        if (kSequences[i].key == "Guard" || kSequences[i].kind == kNoKind) continue;
        const auto kind = static_cast<SequenceKind>(kSequences[i].kind);
        if (set.sequences.contains(kind)) continue;
        const InfantrySequenceEntry& r = records[i];
        const auto too_big = [](std::int32_t v) { return static_cast<std::uint32_t>(v) > 65535u; };
        if (too_big(r.start_frame) || too_big(r.frames_per_facing) || too_big(r.facings)) continue;
        const KindConstants c = kind_constants(kind);
        SequenceDef d;
        d.start_frame = static_cast<std::uint16_t>(r.start_frame);
        d.frame_count = static_cast<std::uint16_t>(r.frames_per_facing);
        d.facing_stride = static_cast<std::uint16_t>(r.facings);
        d.facing_count = r.facings != 0 ? 8 : 1;
        if (r.facing_hint) d.facing = static_cast<std::uint8_t>(static_cast<std::uint8_t>(*r.facing_hint) * 32);
        d.rate = c.rate;
        d.speed_scaled = c.speed_scaled;
        d.follow = c.follow;
        set.sequences.emplace(kind, d);
    }
    return set;
}

}  // namespace infantry_sequence

void InfantrySequenceBank::read_pass(const ini::IniFile& art, std::string_view image,
                                     std::span<const std::string> sound_names) {
    const std::string sequence = ini::read_string(art.section_or_empty(image), "Sequence", "", 32);
    if (sequence.empty()) return;
    const ini::IniSection& section = art.section_or_empty(sequence);
    const auto read_entry = [&](std::string_view key, InfantrySequenceEntry current) {
        return ini::read_string_with(section, key, 32, std::move(current),
                                     [](std::size_t, InfantrySequenceEntry e, std::string_view v) {
                                         return infantry_sequence::parse_sequence_value(v, std::move(e));
                                     });
    };
    for (std::size_t i = 0; i < kInfantrySequenceCount; ++i) {
        const std::string_view key = kSequences[i].key;
        records[i] = read_entry(key, records[i]);
        const std::string value = ini::read_string(section, std::string(key) + "Sounds", "", 32);
        std::vector<std::string_view> pieces;
        std::size_t at = 0;
        while (at < value.size()) {
            while (at < value.size() && (value[at] == ' ' || value[at] == '\t' || value[at] == ',')) ++at;
            std::size_t end = at;
            while (end < value.size() && value[end] != ' ' && value[end] != '\t' && value[end] != ',') ++end;
            if (end > at) pieces.emplace_back(value.data() + at, end - at);
            at = end;
        }
        for (std::size_t p = 0; p + 1 < pieces.size(); p += 2) {
            std::size_t pos = 0;
            const std::int32_t frame = read_number(pieces[p], pos, true).value_or(0);
            const auto found = std::ranges::find_if(
                sound_names, [&](const std::string& n) { return ascii::iequals(n, pieces[p + 1]); });
            if (found == sound_names.end() || sounds[i].size() >= 2) continue;
            sounds[i].push_back({frame, static_cast<std::int32_t>(found - sound_names.begin())});
        }
    }
    struggle = read_entry("Struggle", struggle);
}

SequenceSet InfantrySequenceBank::sequence_set() const {
    std::vector<InfantrySequenceEntry> all = records;
    if (!struggle.empty()) all.push_back(struggle);
    if (std::ranges::all_of(all, [](const InfantrySequenceEntry& e) { return e.empty(); })) {
        return animation_sequence::default_infantry_sequences();
    }
    return infantry_sequence::build_sequence_set_from_records(all);
}

bool InfantrySequenceBank::valid_saved_state() const {
    if (records.size() != kInfantrySequenceCount || sounds.size() != kInfantrySequenceCount) return false;
    return std::ranges::all_of(sounds, [](const std::vector<SequenceSoundIndex>& list) {
        return list.size() <= 2 && std::ranges::all_of(list, [](const SequenceSoundIndex& s) { return s.index >= 0; });
    });
}

std::vector<SequenceSound> InfantrySequenceBank::bound_sounds(const SequenceSoundRegistry& registry) const {
    std::vector<SequenceSound> out;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        for (const auto& s : sounds[i]) {
            if (s.index < 0 || static_cast<std::size_t>(s.index) >= registry.names.size()) continue;
            auto name = registry.entry_name ? registry.entry_name(registry.names[static_cast<std::size_t>(s.index)])
                                            : std::nullopt;
            if (!name) continue;
            out.push_back({std::move(*name), s.frame, static_cast<std::uint32_t>(i)});
        }
    }
    return out;
}

void InfantrySequenceBank::hash(util::save::StateHasher& h) const {
    h.write_word(records.size());
    for (const auto& r : records) animation_sequence::hash_record(h, r);
    h.write_word(sounds.size());
    for (const auto& list : sounds) {
        h.write_word(list.size());
        for (const auto& s : list) {
            h.write_word(s.frame);
            h.write_word(s.index);
        }
    }
    if (!struggle.empty()) animation_sequence::hash_record(h, struggle);
}

}  // namespace zarnik::rules::art
