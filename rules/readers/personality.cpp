#include "rules/readers/personality.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

#include <fmt/format.h>

#include "rules/model/ai_lists.h"
#include "rules/rules_log.h"
#include "util/text/ascii.h"

namespace zarnik::rules::readers::personality {
namespace {

namespace ascii = util::text::ascii;
constexpr std::size_t kMaxIndex = 65536;

void warn(const std::string& message) { rules_log::warn(kLogTarget, message); }

std::optional<std::string> name_of(const ini_read::Reader& in, std::string_view key, std::size_t size) {
    const auto value = ini_read::read_name(in, key, size);
    if (!value) return std::nullopt;
    return std::string(*value);
}

std::optional<FeedbackEvent> event_of(std::string_view upper) {
    static constexpr std::array<std::pair<std::string_view, FeedbackEvent>, 6> kTable{{
        {"STARTGAME", FeedbackEvent::StartGame},
        {"INTROUBLE", FeedbackEvent::InTrouble},
        {"FIRSTSEEN", FeedbackEvent::FirstSeen},
        {"DEFEATEDLOCALPLAYER", FeedbackEvent::DefeatedLocalPlayer},
        {"DEFEATEDBYLOCALPLAYER", FeedbackEvent::DefeatedByLocalPlayer},
        {"LOST", FeedbackEvent::Lost},
    }};
    for (const auto& [word, event] : kTable)
        if (word == upper) return event;
    return std::nullopt;
}

// The entry number of a key "Entry<n>.<field>": an optional "+" then decimal
// digits fitting 64 bits.
std::optional<std::uint64_t> entry_number(std::string_view digits) {
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return n;
}

struct RawEntry {
    std::optional<std::string> to, video;
    std::optional<FeedbackEvent> event;
    std::optional<std::uint32_t> timeout;
};

void read_entry_key(const ini_read::Reader& in, std::string_view key, std::map<std::uint64_t, RawEntry>& entries) {
    if (key.size() < 5 || (key.substr(0, 5) != "Entry" && key.substr(0, 5) != "entry")) return;
    const auto dot = key.find('.', 5);
    if (dot == std::string_view::npos || dot + 1 == key.size()) return;
    const auto number = entry_number(key.substr(5, dot - 5));
    if (!number) return;
    RawEntry& e = entries[*number];
    const std::string_view field = key.substr(dot + 1);
    if (ascii::iequals(field, "to")) {
        e.to = name_of(in, key, 256);
    } else if (ascii::iequals(field, "video")) {
        e.video = name_of(in, key, 64);
    } else if (ascii::iequals(field, "key")) {
        const std::string word = ascii::upper(ini_read::read_string(in, key, "", 64));
        e.event = event_of(word);
        if (!e.event && !word.empty())
            warn(fmt::format("[{}] Entry{}.Key={} is not a skirmish feedback event", ini_read::section_name(in),
                             *number, ini_read::read_string(in, key, "", 64)));
    } else if (ascii::iequals(field, "timeout")) {
        const std::int32_t t = ini_read::read_int(in, key, -1);
        e.timeout = t >= 0 ? std::optional(static_cast<std::uint32_t>(t)) : std::nullopt;
    }
}

std::uint8_t to_bits(const std::optional<std::string>& to) {
    std::uint8_t bits = 0;
    if (to) {
        for (std::string_view piece : comma_blank_pieces(*to)) {
            const std::string upper = ascii::upper(piece);
            if (upper == "ALLIES") bits |= kToAllies;
            else if (upper == "ENEMIES") bits |= kToEnemies;
            else if (upper == "NEUTRAL") bits |= kToNeutral;
            else warn(fmt::format("Entry.To={} is not ALLIES, ENEMIES or NEUTRAL", piece));
        }
    }
    return bits == 0 ? kToAll : bits;
}

PersonalityDef read_def(const ini_read::Reader& in, std::string_view name) {
    PersonalityDef d;
    d.name = std::string(name);
    d.countries = parse_country_set(ini_read::read_name(in, "Country", 1024));
    if (ini_read::read_name(in, "Side", 64))
        warn(fmt::format("[{}] Side= is not supported; it is ignored. Write Country= with the [Countries] keys "
                         "this personality may be offered to",
                         name));
    if (const auto deny = ini_read::read_name(in, "TriggerDeny", 1024))
        for (std::string_view piece : comma_blank_pieces(*deny)) d.denied_triggers.insert(ascii::upper(piece));
    std::map<std::uint64_t, RawEntry> entries;
    for (const std::string& key : in.section().key_order()) {
        constexpr std::string_view kWeight = "TriggerWeight.";
        if (key.size() > kWeight.size() && ascii::istarts_with(key, kWeight)) {
            const std::string_view trigger = std::string_view(key).substr(kWeight.size());
            std::int32_t weight = ini_read::read_int(in, key, 100);
            if (weight < 0 || weight > 65535) {
                warn(fmt::format("[{}] TriggerWeight.{}={} is out of range; ignored", name, trigger, weight));
                weight = 100;
            }
            d.trigger_weights.insert_or_assign(ascii::upper(trigger), static_cast<std::uint16_t>(weight));
        }
    }
    const std::int32_t ratio = ini_read::read_int(in, "TriggerRatio", 100);
    if (ratio < 0 || ratio > 100) {
        warn(fmt::format("[{}] TriggerRatio={} is outside 0..=100; using {}", name, ratio, 100));
        d.trigger_ratio = 100;
    } else {
        d.trigger_ratio = ratio;
    }
    const std::int32_t delay = ini_read::read_int(in, "TeamDelayPercent", 100);
    if (delay < 1 || delay > 1000) {
        warn(fmt::format("[{}] TeamDelayPercent={} is outside 1..=1000; using 100", name, delay));
        d.team_delay_percent = 100;
    } else {
        d.team_delay_percent = static_cast<std::uint16_t>(delay);
    }
    d.display_name = name_of(in, "DisplayName", 256);
    d.display_description = name_of(in, "DisplayDesc", 1024);
    for (const std::string& key : in.section().key_order()) read_entry_key(in, key, entries);
    for (auto& [number, raw] : entries) {
        if (!raw.event) continue;
        d.feedback_entries.push_back(FeedbackEntry{raw.video, raw.timeout, *raw.event, to_bits(raw.to)});
    }
    return d;
}

bool has_strategy(const PersonalityDef& d) {
    return !d.denied_triggers.empty() || !d.trigger_weights.empty() || d.trigger_ratio != 100 ||
           d.team_delay_percent != 100;
}

}  // namespace

bool PersonalityDef::denies(std::string_view trigger) const {
    return !denied_triggers.empty() && denied_triggers.contains(ascii::upper(trigger));
}

std::optional<std::uint16_t> PersonalityDef::weight_percent(std::string_view trigger) const {
    const auto it = trigger_weights.find(ascii::upper(trigger));
    if (it == trigger_weights.end()) return std::nullopt;
    return it->second;
}

std::optional<std::int32_t> PersonalityDef::effective_weight(std::string_view trigger, std::int32_t weight,
                                                             std::int32_t exempt_weight) const {
    if (denies(trigger)) return std::nullopt;
    if (weight == exempt_weight) return weight;
    const auto percent = weight_percent(trigger);
    if (!percent || *percent == 100) return weight;
    const std::int64_t scaled = static_cast<std::int64_t>(weight) * *percent / 100;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(scaled, std::numeric_limits<std::int32_t>::min(),
                                                               std::numeric_limits<std::int32_t>::max()));
}

std::size_t PersonalityCatalog::len() const {
    return static_cast<std::size_t>(std::ranges::count_if(defs, [](const PersonalityDef& d) { return !d.built_in; }));
}

std::optional<std::string> CommanderFeedbackRules::assigned(std::string_view house) const {
    const auto it = assignments.find(ascii::upper(house));
    if (it == assignments.end()) return std::nullopt;
    return it->second;
}

PersonalityCatalog parse_personalities(const ini_read::File& rules, const std::vector<std::string>& names,
                                       const ini_read::Context& context) {
    PersonalityCatalog catalog;
    for (const auto& name : names) {
        if (!ini_read::has_section(rules, name)) {
            warn(fmt::format("[AIPersonalities] names {}, but that section is missing", name));
            continue;
        }
        catalog.defs.push_back(read_def(ini_read::section_of(rules, name, context), name));
    }
    const std::size_t searched = std::min(catalog.defs.size(), kMaxIndex);
    const bool has_standard = std::any_of(catalog.defs.begin(), catalog.defs.begin() + static_cast<std::ptrdiff_t>(searched),
                                          [](const PersonalityDef& d) { return ascii::iequals(d.name, "Standard"); });
    const std::size_t loaded = catalog.defs.size();
    if (!has_standard) {
        PersonalityDef standard;
        standard.name = "Standard";
        standard.built_in = true;
        catalog.defs.push_back(std::move(standard));
    }
    if (loaded > 0) {
        std::size_t with_country = 0, strategy = 0;
        for (std::size_t i = 0; i < loaded; ++i) {
            with_country += catalog.defs[i].countries.any() ? 0 : 1;
            strategy += has_strategy(catalog.defs[i]) ? 1 : 0;
        }
        rules_log::info(kLogTarget,
                        fmt::format("AIPersonalities: {} loaded ({} with Country=, {} any country), {} with strategy "
                                    "entries",
                                    loaded, with_country, loaded - with_country, strategy));
    }
    return catalog;
}

CommanderFeedbackRules parse_commander_feedback(const ini_read::File& rules, const ini_read::Context& context) {
    CommanderFeedbackRules r;
    const ini_read::Reader in = ini_read::section_of(rules, "CommanderFeedback", context);
    r.trouble_buildings_lost = ini_read::read_int(in, "TroubleBuildingsLost", 1);
    r.trouble_quiet = ini_read::read_int(in, "TroubleQuiet", 180);
    constexpr std::string_view kAssign = "Assign.";
    for (const std::string& key : in.section().key_order()) {
        if (key.size() < kAssign.size() || !ascii::istarts_with(key, kAssign)) continue;
        const auto value = ini_read::read_name(in, key, 256);
        const std::string_view house = std::string_view(key).substr(kAssign.size());
        if (value && !house.empty()) r.assignments.insert_or_assign(ascii::upper(house), std::string(*value));
    }
    r.enabled = ini_read::read_bool(in, "Enabled", true);
    r.personalities = ini_read::read_bool(in, "Personalities", true);
    r.trouble_buildings_lost = std::max(r.trouble_buildings_lost, 1);
    r.trouble_quiet = std::max(r.trouble_quiet, 0);
    return r;
}

std::optional<std::uint16_t> personality_for_house(const PersonalityCatalog& catalog, std::string_view country,
                                                   std::optional<std::string_view> commander, std::size_t selector) {
    if (!commander || ascii::iequals(*commander, "off") || ascii::iequals(*commander, "silent") ||
        ascii::iequals(*commander, "none"))
        return std::nullopt;
    const auto& defs = catalog.defs;
    const auto found = std::ranges::find_if(defs, [&](const PersonalityDef& d) { return ascii::iequals(d.name, *commander); });
    const auto index = static_cast<std::size_t>(found - defs.begin());
    if (found == defs.end() || index >= kMaxIndex) {
        warn(fmt::format("Commander={} names no [AIPersonalities] entry; the house gets none", *commander));
        return std::nullopt;
    }
    if (found->admits(country)) return static_cast<std::uint16_t>(index);
    const std::vector<std::uint16_t> candidates = model::personality_candidates(
        defs.size(), [&](std::size_t i) { return !defs[i].built_in && defs[i].admits(country); });
    if (candidates.empty()) {
        warn(fmt::format("Commander={} does not serve {}, and no [AIPersonalities] entry does; the house gets none",
                         *commander, country));
        return std::nullopt;
    }
    const std::uint16_t chosen = candidates[selector % candidates.size()];
    warn(fmt::format("Commander={} does not list {} in Country=; {} takes the slot instead so the commander speaks "
                     "its own side",
                     *commander, country, defs[chosen].name));
    return chosen;
}

}  // namespace zarnik::rules::readers::personality
