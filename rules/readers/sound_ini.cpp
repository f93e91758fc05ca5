#include "rules/readers/sound_ini.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "rules/ini/ini_value.h"
#include "rules/rules_log.h"
#include "util/fatal.h"
#include "util/platform/iv2_launch.h"
#include "util/text/ascii.h"

namespace zarnik::rules::readers::sound_ini {
namespace {

namespace ascii = util::text::ascii;
namespace iv = ini::ini_value;

template <typename T, std::size_t N>
std::optional<T> whole_word(std::string_view word, const std::array<std::pair<std::string_view, T>, N>& table) {
    if (word.size() > 15) return std::nullopt;
    for (const auto& [name, value] : table)
        if (ascii::iequals(name, word)) return value;
    return std::nullopt;
}

std::vector<std::string_view> blank_pieces(std::string_view value) { return iv::strtok(value, " \t\n").collect(); }

// ---- EVA ----

std::optional<std::string> first8(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    return std::string(iv::truncate_native_bytes(*value, 8));
}

// A whole word of a table, ASCII case ignored; `def` for anything else.
template <std::size_t N>
std::uint8_t eva_word(std::optional<std::string_view> value,
                      const std::array<std::pair<std::string_view, std::uint8_t>, N>& table, std::uint8_t def) {
    if (!value) return def;
    for (const auto& [name, v] : table)
        if (ascii::iequals(name, *value)) return v;
    return def;
}

constexpr std::array<std::pair<std::string_view, std::uint8_t>, 4> kEvaKinds{
    {{"STANDARD", 0}, {"QUEUE", 1}, {"INTERRUPT", 2}, {"QUEUED_INTERRUPT", 3}}};
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 4> kEvaPriorities{
    {{"LOW", 0}, {"NORMAL", 1}, {"IMPORTANT", 2}, {"CRITICAL", 3}}};

EvaEntry read_eva_entry(std::string_view name, const ini_read::File& ini, const ini_read::Context& context,
                        const std::vector<std::string>& voices, bool ozzar) {
    EvaEntry e;
    e.name = std::string(name);
    const bool present = ini_read::has_section(ini, name);
    if (present) {
        const ini_read::Reader in = ini_read::section_of(ini, name, context);
        e.allied = first8(ini_read::read_name(in, "Allied", 500));
        e.russian = first8(ini_read::read_name(in, "Russian", 500));
        e.vashko = first8(ini_read::read_name(in, "Vashko", 500));
        e.volume = ini_read::read_double_to_float(in, "Volume", 1.0F);
        e.kind = eva_word(ini_read::read_name(in, "Type", 500), kEvaKinds, 0);
        e.priority = eva_word(ini_read::read_name(in, "Priority", 500), kEvaPriorities, 1);
        if (ozzar) {
            std::vector<std::optional<std::string>> extra;
            extra.reserve(voices.size());
            for (const auto& voice : voices) extra.push_back(first8(ini_read::read_name(in, voice, 16)));
            e.extra_columns = std::move(extra);
        }
    } else if (ozzar) {
        e.extra_columns = std::vector<std::optional<std::string>>(voices.size());
    }
    return e;
}

// ---- sounds ----

// The single-precision 0.01 the volumes are scaled by, widened.
constexpr double kPercent = static_cast<double>(0.01F);

double unit_clamp(double v) {
    if (std::isnan(v)) return 0.0;  // an unreadable volume is silence, not undefined behaviour
    return std::clamp(v, 0.0, 1.0);
}

std::int32_t volume_of(double value) { return static_cast<std::int32_t>(unit_clamp(value * kPercent) * 16384.0); }

std::uint8_t volume_percent_of(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<std::uint8_t>(std::round(std::clamp(value, 0.0, 100.0)));
}

SoundEntry fixed_entry(std::string name) {
    SoundEntry e;
    e.name = std::move(name);
    return e;
}

void read_samples(SoundEntry& e, const ini_read::Reader& in, const assets::media::AudioIndex* index,
                  bool ozzar) {
    constexpr std::size_t kMaxSamples = 32;
    const auto sounds = ini_read::read_name(in, "Sounds", 2048);
    if (!sounds) return;
    for (std::string_view piece : blank_pieces(*sounds)) {
        while (!piece.empty() && (piece.front() == '#' || piece.front() == '$')) piece.remove_prefix(1);
        if (e.samples.size() >= kMaxSamples) continue;
        if (index != nullptr && !ozzar && !index->find_sample_index(piece).first) {
            e.samples_admitted = false;
            continue;
        }
        if (!piece.empty()) e.samples.emplace_back(piece);
    }
}

void read_settings(SoundEntry& e, const ini_read::Reader& in, const SoundDefaults& d) {
    const double volume = ini_read::read_double(in, "Volume", static_cast<double>(d.volume));
    e.volume = volume_of(volume);
    e.volume_percent = volume_percent_of(volume);
    e.volume_shift = std::clamp(ini_read::read_int(in, "VShift", 0), 0, 100);
    const double min_volume = ini_read::read_double(in, "MinVolume", static_cast<double>(d.min_volume));
    e.min_volume = static_cast<float>(unit_clamp(min_volume * kPercent));
    const auto priority = ini_read::read_name(in, "Priority", 2048);
    e.priority = priority ? priority_word(*priority) : 2;
    const std::int32_t attack = ini_read::read_int(in, "Attack", 0);
    const std::int32_t decay = ini_read::read_int(in, "Decay", 0);
    const auto control = ini_read::read_name(in, "Control", 2048);
    e.control = control ? control_words(*control, d.control) : d.control;
    const auto type = ini_read::read_name(in, "Type", 2048);
    e.type_flags = type ? type_words(*type, d.type_flags) : d.type_flags;
    e.limit = ini_read::read_int(in, "Limit", d.limit);
    e.loop_count = ini_read::read_int(in, "Loop", 0);
    e.range = ini_read::read_int(in, "Range", d.range);
    const auto delay = ini_read::read_name(in, "Delay", 2048);
    e.delay = delay ? int_pair(*delay) : ini_read::Pair{};
    const auto shift = ini_read::read_name(in, "FShift", 2048);
    e.frequency_shift = shift ? int_pair(*shift) : ini_read::Pair{};
    e.attack = (e.control & sound_control::kAttack) ? (attack == 0 ? 1 : attack) : 0;
    e.decay = (e.control & sound_control::kDecay) ? (decay == 0 ? 1 : decay) : 0;
}

SoundDefaults read_defaults(const ini_read::File& ini, const ini_read::Context& context) {
    SoundDefaults d;
    if (!ini_read::has_section(ini, "Defaults")) return d;
    const ini_read::Reader in = ini_read::section_of(ini, "Defaults", context);
    d.volume = ini_read::read_double_to_float(in, "Volume", d.volume);
    d.min_volume = ini_read::read_double_to_float(in, "MinVolume", d.min_volume);
    if (const auto v = ini_read::read_name(in, "Priority", 2048)) d.priority = priority_word(*v);
    if (const auto v = ini_read::read_name(in, "Control", 2048)) d.control = control_words(*v, d.control);
    if (const auto v = ini_read::read_name(in, "Type", 2048)) d.type_flags = type_words(*v, d.type_flags);
    d.limit = ini_read::read_int(in, "Limit", d.limit);
    d.range = ini_read::read_int(in, "Range", d.range);
    return d;
}

std::optional<std::uint32_t> position_below_2_31(std::size_t position) {
    if (position >= (std::size_t{1} << 31)) return std::nullopt;
    return static_cast<std::uint32_t>(position);
}

}  // namespace

// ---- word rules ----

std::uint8_t priority_word(std::string_view value) {
    static constexpr std::array<std::pair<std::string_view, std::uint8_t>, 5> kTable{
        {{"LOWEST", 0}, {"LOW", 1}, {"NORMAL", 2}, {"HIGH", 3}, {"CRITICAL", 4}}};
    return whole_word(value, kTable).value_or(2);
}

std::uint32_t control_words(std::string_view value, std::uint32_t def) {
    static constexpr std::array<std::pair<std::string_view, std::uint32_t>, 8> kTable{{
        {"LOOP", 1}, {"RANDOM", 2}, {"ALL", 4}, {"PREDELAY", 8}, {"INTERRUPT", 16}, {"ATTACK", 32}, {"DECAY", 64},
        {"AMBIENT", 128}}};
    const auto pieces = blank_pieces(value);
    if (pieces.empty()) return def;
    std::uint32_t flags = 0;
    for (auto piece : pieces) flags |= whole_word(piece, kTable).value_or(0U);
    return flags;
}

std::uint32_t type_words(std::string_view value, std::uint32_t def) {
    constexpr std::uint32_t kScreen = 32, kLocal = 64, kUnshroud = 1024, kShroud = 2048;
    static constexpr std::array<std::pair<std::string_view, std::uint32_t>, 14> kTable{{
        {"VIOLENT", 1}, {"MOVEMENT", 2}, {"QUIET", 4}, {"LOUD", 8}, {"GLOBAL", 16}, {"SCREEN", kScreen},
        {"LOCAL", kLocal}, {"PLAYER", 128}, {"NOISE_SHY", 256}, {"GUN_SHY", 512}, {"UNSHROUD", kUnshroud},
        {"SHROUD", kShroud}, {"AMBIENT", 4096}, {"NORMAL", 0}}};
    const auto pieces = blank_pieces(value);
    if (pieces.empty()) return def;
    std::uint32_t flags = kScreen;
    for (auto piece : pieces) {
        const auto bits = whole_word(piece, kTable);
        if (!bits) continue;
        if (*bits & (kScreen | kLocal)) flags &= ~(kScreen | kLocal);
        if (*bits & (kUnshroud | kShroud)) flags &= ~(kUnshroud | kShroud);
        flags |= *bits;
    }
    return flags;
}

ini_read::Pair int_pair(std::string_view value) {
    const auto pieces = blank_pieces(value);
    if (pieces.empty()) return {0, 0};
    const std::int32_t first = iv::crt_atoi(pieces[0]);
    return {first, pieces.size() >= 2 ? iv::crt_atoi(pieces[1]) : first};
}

// ---- EVA registry ----

const std::optional<std::string>& EvaEntry::column_by_voice(std::int32_t voice) const {
    static const std::optional<std::string> kNone;
    if (voice == 0) return allied;
    if (voice == 1) return russian;
    if (!extra_columns) return vashko;
    if (voice == 2) return vashko;
    if (voice < 3) return kNone;
    const auto at = static_cast<std::size_t>(voice - 3);
    return at < extra_columns->size() ? (*extra_columns)[at] : kNone;
}

EvaRegistry EvaRegistry::from_ini(const ini_read::File& ini, bool ozzar, ini::ReadRecorder* recorder) {
    const ini_read::Context context{ozzar ? ini_read::Dialect::Ozzar : ini_read::Dialect::Classic, recorder};
    EvaRegistry r;
    if (ozzar && ini_read::has_section(ini, "EVATypes")) {
        const ini_read::Reader in = ini_read::section_of(ini, "EVATypes", context);
        for (std::string_view key : in.section().physical_keys()) {
            const auto voice = ini_read::read_name(in, key, 200);
            if (!voice) continue;
            if (ascii::iequals(*voice, "Allied") || ascii::iequals(*voice, "Russian") ||
                ascii::iequals(*voice, "Vashko"))
                continue;
            if (std::ranges::any_of(r.voices_, [&](const std::string& v) { return ascii::iequals(v, *voice); }))
                continue;
            r.voices_.emplace_back(*voice);
        }
    }
    if (ini_read::has_section(ini, "DialogList")) {
        const ini_read::Reader in = ini_read::section_of(ini, "DialogList", context);
        const std::size_t size = ozzar ? 40 : 200;
        for (std::string_view key : in.section().physical_keys()) {
            const auto name = ini_read::read_name(in, key, size);
            if (!name) continue;
            std::string upper = ascii::upper(*name);
            if (r.index_.contains(upper)) continue;
            ZARNIK_ASSERT(r.events_.size() < (std::size_t{1} << 31), "an INI cannot list 2^31 EVA events");
            r.index_.emplace(std::move(upper), static_cast<std::uint32_t>(r.events_.size()));
            r.events_.push_back(read_eva_entry(*name, ini, context, r.voices_, ozzar));
        }
    }
    rules_log::info(kLogTarget, fmt::format("EvaRegistry: loaded {} EVA event definitions", r.events_.size()));
    return r;
}

std::optional<std::uint32_t> EvaRegistry::index_of(std::string_view name) const {
    const auto it = index_.find(name);
    if (it == index_.end()) return std::nullopt;
    return it->second;
}

const EvaEntry* EvaRegistry::entry(std::string_view name) const {
    const auto at = index_of(name);
    return at ? &events_[*at] : nullptr;
}

std::int32_t EvaRegistry::voice_count() const {
    ZARNIK_ASSERT(voices_.size() < (std::size_t{1} << 31), "an INI cannot list 2^31 EVA voices");
    const auto total = std::size_t{3} + voices_.size();
    return static_cast<std::int32_t>(std::min<std::size_t>(total, std::numeric_limits<std::int32_t>::max()));
}

std::optional<std::int32_t> EvaRegistry::voice_index_for_tag(std::string_view tag) const {
    if (ascii::iequals(tag, "Allied")) return 0;
    if (ascii::iequals(tag, "Russian")) return 1;
    if (ascii::iequals(tag, "Vashko")) return 2;
    for (std::size_t i = 0; i < voices_.size(); ++i)
        if (ascii::iequals(voices_[i], tag)) return static_cast<std::int32_t>(3 + i);
    return std::nullopt;
}

std::optional<std::string> EvaRegistry::read_rules_reference(const ini_read::Reader* in, std::string_view key,
                                                             std::optional<std::string_view> current) const {
    std::optional<std::string> value;
    if (current)
        if (const EvaEntry* found = entry(*current)) value = found->name;
    if (in == nullptr) return value;
    const ini_read::GateScope ozzar = ini_read::ozzar_scope(*in);
    return ini_read::read_string_with(*in, key, 2048, std::move(value),
                                      [&](std::size_t, std::optional<std::string> so_far, std::string_view v) {
                                          if (const EvaEntry* found = entry(v)) return std::optional(found->name);
                                          if (ini_read::is_none_name(v)) return std::optional<std::string>{};
                                          return so_far;
                                      });
}

// ---- sound registry ----

std::pair<std::size_t, std::size_t> SoundEntry::body_range() const {
    const std::int64_t n = static_cast<std::int64_t>(samples.size());
    const std::int64_t start = std::clamp<std::int64_t>(attack, 0, n);
    const std::int64_t end = std::clamp<std::int64_t>(n - decay, start, n);
    return {static_cast<std::size_t>(start), static_cast<std::size_t>(end)};
}

SoundRegistry SoundRegistry::from_ini_admitting(const ini_read::File& ini, const assets::media::AudioIndex* index,
                                                bool ozzar, ini::ReadRecorder* recorder) {
    const ini_read::Context context{ozzar ? ini_read::Dialect::Ozzar : ini_read::Dialect::Classic, recorder};
    SoundRegistry r;
    r.defaults_ = read_defaults(ini, context);
    if (!ini_read::has_section(ini, "SoundList")) {
        rules_log::info(kLogTarget, "SoundRegistry: no [SoundList] section, 0 sound definitions");
        return r;
    }
    const ini_read::Reader list = ini_read::section_of(ini, "SoundList", context);
    for (std::string_view key : list.section().physical_keys()) {
        const auto name = ini_read::read_name(list, key, 32);
        if (!name) continue;
        std::string upper = ascii::upper(*name);
        std::optional<SoundEntry> previous;
        if (auto node = r.entries_.extract(upper)) {
            previous = std::move(node.mapped());
        } else {
            r.names_.push_back(upper);
        }
        const std::string section_name = previous ? previous->name : std::string(*name);
        SoundEntry entry;
        if (!ini_read::has_section(ini, section_name)) {
            entry = previous ? std::move(*previous) : fixed_entry(std::string(*name));
        } else {
            const ini_read::Reader in = ini_read::section_of(ini, section_name, context);
            entry = fixed_entry(section_name);
            if (previous) {
                entry.samples = std::move(previous->samples);
                entry.samples_admitted = previous->samples_admitted;
            }
            read_samples(entry, in, index, ozzar);
            read_settings(entry, in, r.defaults_);
        }
        r.entries_.insert_or_assign(std::move(upper), std::move(entry));
    }
    rules_log::info(kLogTarget, fmt::format("SoundRegistry: loaded {} sound definitions", r.entries_.size()));
    return r;
}

const SoundEntry* SoundRegistry::get(std::string_view name) const {
    const auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}

std::optional<std::string_view> SoundRegistry::find_upper(std::string_view upper) const {
    const auto it = entries_.find(upper);
    if (it == entries_.end()) return std::nullopt;
    return std::string_view(it->second.name);
}

const SoundEntry* SoundRegistry::entry_by_index(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= names_.size()) return nullptr;
    const auto it = entries_.find(names_[static_cast<std::size_t>(index)]);
    return it == entries_.end() ? nullptr : &it->second;
}

std::optional<std::uint32_t> SoundRegistry::index_of(std::string_view name) const {
    const auto it = std::ranges::find_if(names_, [&](const std::string& n) { return ascii::iequals(n, name); });
    if (it == names_.end()) return std::nullopt;
    return position_below_2_31(static_cast<std::size_t>(it - names_.begin()));
}

std::vector<std::string> SoundRegistry::sample_names() const {
    std::vector<std::string> out;
    for (const auto& [key, entry] : entries_) out.insert(out.end(), entry.samples.begin(), entry.samples.end());
    // The map's order depends on the hash; callers get a stable list.
    std::ranges::sort(out);
    return out;
}

std::optional<std::string> SoundRegistry::read_rules_reference(ini_read::Reader in, std::string_view key,
                                                               std::size_t size,
                                                               std::optional<std::string> current) const {
    return ini_read::read_string_with(in, key, size, std::move(current),
                                      [&](std::size_t, std::optional<std::string> so_far, std::string_view v) {
                                          if (const SoundEntry* found = get(v)) return std::optional(found->name);
                                          return so_far;
                                      });
}

std::vector<std::string> SoundRegistry::read_rules_sound_list(ini_read::Reader in, std::string_view key,
                                                              std::size_t size) const {
    const auto value = ini_read::read_name(in, key, size);
    if (!value) return {};
    return model::read_rules_sound_list(iv::strtok(*value, ",").collect(), *this);
}

std::optional<std::optional<std::string>> SoundRegistry::read_ozzar_reference(ini_read::Reader in,
                                                                             std::string_view key) const {
    using Tri = std::optional<std::optional<std::string>>;
    const ini_read::GateScope ozzar = ini_read::ozzar_scope(in);
    return ini_read::read_string_with(in, key, 2048, Tri{}, [&](std::size_t, Tri so_far, std::string_view v) -> Tri {
        if (const SoundEntry* found = get(v)) return std::optional(found->name);
        if (ini_read::is_none_name(v)) return std::optional<std::string>{};
        return so_far;
    });
}

void read_global_sound_references(model::GlobalSoundReferences& refs, const ini_read::File& layer,
                                  const SoundRegistry& registry, const ini_read::Context& context) {
    if (!ini_read::has_section(layer, "AudioVisual")) return;
    const ini_read::Reader in = ini_read::section_of(layer, "AudioVisual", context);
    auto read = [&](std::optional<std::string>& field, std::string_view key) {
        field = registry.read_rules_reference(in, key, 128, std::move(field));
    };
    read(refs.gui_build, "GUIBuildSound");
    read(refs.gui_tab, "GUITabSound");
    read(refs.bomb_ticking, "BombTickingSound");
    read(refs.bomb_attach, "BombAttachSound");
    read(refs.mind_control, "VashkoMindControlSound");
    read(refs.psychic_reveal, "PsychicRevealActivateSound");
    read(refs.mastermind_overload, "MasterMindOverloadDeathSound");
    read(refs.mind_cleared, "MindClearedSound");
    read(refs.building_slam, "BuildingSlam");
    if (util::platform::iv2_launch::enabled()) read(refs.building_drop, "BuildingDrop");
}

std::optional<std::string> sound_of(const model::SoundReference& ref, const SoundRegistry& registry) {
    const SoundEntry* found = nullptr;
    if (const auto* name = std::get_if<model::sound_reference_variant::Name>(&ref)) found = registry.get(name->text);
    if (const auto* index = std::get_if<model::sound_reference_variant::Index>(&ref))
        found = registry.entry_by_index(index->value);
    if (found == nullptr) return std::nullopt;
    return found->name;
}

std::optional<std::uint32_t> eva_index_of(const model::SoundReference& ref, const EvaRegistry& registry) {
    if (const auto* name = std::get_if<model::sound_reference_variant::Name>(&ref))
        return registry.index_of(name->text);
    const auto value = std::get<model::sound_reference_variant::Index>(ref).value;
    if (value < 0 || static_cast<std::size_t>(value) >= registry.events().size()) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace zarnik::rules::readers::sound_ini
