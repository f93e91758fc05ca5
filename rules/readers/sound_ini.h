#pragma once
// The sound and EVA registries: the sound effects of the sound INI (samples
// and playback settings, looked up by name or position) and the EVA
// announcements of the EVA INI (one speech file per voice). The rules passes
// turn sound and EVA keys into registered names through them; the audio
// engine looks entries up on the simulation's hot path, so lookups by name
// never allocate for names of ordinary length.

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "assets/media/audio_bag.h"
#include "rules/model/audio_definitions.h"
#include "rules/model/sound_names.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers::sound_ini {

inline constexpr std::string_view kLogTarget = "zarnik_rules::rules::sound_ini";

// Maps keyed by a name with ASCII case ignored: the hash folds letters to
// upper case eight bytes at a time and keys compare case-blind the same way,
// so a lookup neither copies nor allocates whatever the name's length.
namespace case_blind {
// The eight bytes at `p` (fewer at the end, zero-padded) with 'a'-'z' made upper case.
inline std::uint64_t folded_word(const char* p, std::size_t n) noexcept {
    std::uint64_t x = 0;
    if (n >= 8) {
        std::memcpy(&x, p, 8);
    } else {
        for (std::size_t i = 0; i < n; ++i) x |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    }
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
    const std::uint64_t low7 = x & ~kHigh;
    const std::uint64_t at_least_a = low7 + kOnes * (0x80 - 'a');
    const std::uint64_t above_z = low7 + kOnes * (0x80 - 'z' - 1);
    const std::uint64_t lower = at_least_a & ~above_z & ~x & kHigh;
    return x ^ (lower >> 2);
}
}  // namespace case_blind

// Not declared noexcept: the standard library then keeps each node's hash,
// so a lookup compares hashes before names and never rehashes a chain.
struct CaseBlindHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const {
        std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ key.size();
        for (std::size_t i = 0; i < key.size(); i += 8) {
            h ^= case_blind::folded_word(key.data() + i, key.size() - i);
            h *= 0xBF58476D1CE4E5B9ULL;
            h ^= h >> 31;
        }
        return static_cast<std::size_t>(h);
    }
};
struct CaseBlindEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); i += 8)
            if (case_blind::folded_word(a.data() + i, a.size() - i) != case_blind::folded_word(b.data() + i, b.size() - i))
                return false;
        return true;
    }
};
template <typename T>
using UpperMap = std::unordered_map<std::string, T, CaseBlindHash, CaseBlindEqual>;

// ---- EVA ----------------------------------------------------------------------

struct EvaEntry {
    std::string name;
    std::optional<std::string> allied, russian, vashko;
    // Files of the extra voices (3 and up), present only with the Ozzar extension.
    std::optional<std::vector<std::optional<std::string>>> extra_columns;
    float volume = 1.0F;
    std::uint8_t kind = 0;      // STANDARD 0, QUEUE 1, INTERRUPT 2, QUEUED_INTERRUPT 3
    std::uint8_t priority = 1;  // LOW 0, NORMAL 1, IMPORTANT 2, CRITICAL 3

    // The file of a voice: 0 Allied, 1 Russian, 2 Vashko, 3 and up the extra
    // voices; without extra columns every voice but 0 and 1 is Vashko's.
    const std::optional<std::string>& column_by_voice(std::int32_t voice) const;
};

class EvaRegistry {
public:
    // Reads [EVATypes] (with the Ozzar extension, `ozzar`) and [DialogList]
    // with the event sections. Never fails.
    static EvaRegistry from_ini(const ini_read::File& ini, bool ozzar, ini::ReadRecorder* recorder = nullptr);

    std::optional<std::uint32_t> index_of(std::string_view name) const;
    const EvaEntry* entry(std::string_view name) const;
    std::int32_t voice_count() const;
    std::optional<std::int32_t> voice_index_for_tag(std::string_view tag) const;
    // An EVA key of a rules section, as an Ozzar read: the registered name of
    // `current` to start; a registered event gives its name, "none" or
    // "<none>" gives none, anything else keeps.
    std::optional<std::string> read_rules_reference(const ini_read::Reader* in, std::string_view key,
                                                    std::optional<std::string_view> current) const;

    const std::vector<EvaEntry>& events() const { return events_; }
    const std::vector<std::string>& voices() const { return voices_; }

private:
    std::vector<EvaEntry> events_;
    std::vector<std::string> voices_;
    UpperMap<std::uint32_t> index_;
};

// ---- Sounds -------------------------------------------------------------------

struct SoundDefaults {
    float volume = 80.0F;
    float min_volume = 20.0F;
    std::uint32_t control = 0;
    std::uint32_t type_flags = 32;
    std::int32_t limit = 5;
    std::int32_t range = 10;
    std::uint8_t priority = 2;
    friend bool operator==(const SoundDefaults&, const SoundDefaults&) = default;
};

struct SoundEntry {
    std::string name;
    std::vector<std::string> samples;  // at most 32
    ini_read::Pair delay{};
    ini_read::Pair frequency_shift{};
    std::int32_t volume = 16384;  // 16384 is full volume
    std::int32_t range = 10;
    float min_volume = 0.2F;
    std::uint32_t control = 0;
    std::uint32_t type_flags = 32;
    std::int32_t limit = 3;
    std::int32_t loop_count = 0;
    std::int32_t volume_shift = 0;
    std::int32_t attack = 0;
    std::int32_t decay = 0;
    bool samples_admitted = true;
    std::uint8_t volume_percent = 100;
    std::uint8_t priority = 2;
    friend bool operator==(const SoundEntry&, const SoundEntry&) = default;

    // (start, end) of the body: samples before start are the attack, from
    // end on the decay.
    std::pair<std::size_t, std::size_t> body_range() const;
};

// Control flags and type flags of a sound.
namespace sound_control {
inline constexpr std::uint32_t kLoop = 1, kRandom = 2, kAll = 4, kPredelay = 8, kInterrupt = 16, kAttack = 32,
                               kDecay = 64, kAmbient = 128;
}

class SoundRegistry final : public model::SoundRegistryLookup {
public:
    // Reads [Defaults] and [SoundList] with the sounds' sections. With an
    // audio index and outside the Ozzar reading mode, samples the index
    // lacks are dropped. Never fails.
    static SoundRegistry from_ini_admitting(const ini_read::File& ini, const assets::media::AudioIndex* index,
                                            bool ozzar, ini::ReadRecorder* recorder = nullptr);

    const SoundEntry* get(std::string_view name) const;
    const SoundEntry* entry_by_index(std::int32_t index) const;
    std::optional<std::uint32_t> index_of(std::string_view name) const;
    // Every sample name of every entry, sorted.
    std::vector<std::string> sample_names() const;

    // A sound key of a rules section: a registered sound gives its name;
    // anything else (an empty value, an unknown name) keeps `current`.
    std::optional<std::string> read_rules_reference(ini_read::Reader in, std::string_view key, std::size_t size,
                                                    std::optional<std::string> current) const;
    // A comma list of sounds; "<none>" and unknown names are dropped.
    std::vector<std::string> read_rules_sound_list(ini_read::Reader in, std::string_view key, std::size_t size) const;
    // The Ozzar form, as an Ozzar read: unset, explicitly none, or a name.
    std::optional<std::optional<std::string>> read_ozzar_reference(ini_read::Reader in, std::string_view key) const;

    std::optional<std::string_view> find_upper(std::string_view upper) const override;

    const std::vector<std::string>& names() const { return names_; }
    const SoundDefaults& defaults() const { return defaults_; }
    std::size_t size() const { return entries_.size(); }

private:
    std::vector<std::string> names_;
    UpperMap<SoundEntry> entries_;
    SoundDefaults defaults_;
};

// The [AudioVisual] sounds of one rules layer; later layers override.
void read_global_sound_references(model::GlobalSoundReferences& refs, const ini_read::File& layer,
                                  const SoundRegistry& registry, const ini_read::Context& context = {});

// A saved sound reference resolved against the registries.
std::optional<std::string> sound_of(const model::SoundReference& ref, const SoundRegistry& registry);
std::optional<std::uint32_t> eva_index_of(const model::SoundReference& ref, const EvaRegistry& registry);

// The word rules of the sound INI (a word longer than 15 characters never matches).
std::uint8_t priority_word(std::string_view value);
std::uint32_t control_words(std::string_view value, std::uint32_t def);
std::uint32_t type_words(std::string_view value, std::uint32_t def);
ini_read::Pair int_pair(std::string_view value);

}  // namespace zarnik::rules::readers::sound_ini
