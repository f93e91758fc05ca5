#include "rules/readers/skirmish_colors.h"

#include <algorithm>
#include <array>
#include <limits>
#include <set>
#include <string>

#include <fmt/format.h>

#include "rules/readers/color_schemes_reader.h"
#include "rules/rules_log.h"
#include "util/text/ascii.h"
#include "util/text/utf8.h"

namespace zarnik::rules::readers::skirmish_colors {
namespace {

namespace ascii = util::text::ascii;

constexpr std::string_view kBuiltInText =
    "; The lobby colours offered after the classic eight, at most 22 names.\n"
    "; A rules INI with its own [SkirmishColors] replaces this list; a name the\n"
    "; rules' [Colors] defines takes the rules' values, the values below serving\n"
    "; only names the rules leave out.\n"
    "[Colors]\n"
    "ZarnBurgundy=250,255,120\nZarnRose=249,135,252\nZarnHotPink=227,255,255\nZarnPlum=229,255,170\n"
    "ZarnBrown=23,255,144\nZarnTan=18,150,195\nZarnBronze=41,240,190\nZarnLime=54,255,235\n"
    "ZarnOlive=49,159,140\nZarnNeonGreen=84,255,255\nZarnForest=86,251,120\nZarnMint=107,120,255\n"
    "ZarnSeaGreen=113,210,200\nZarnTeal=123,255,145\nZarnAzure=138,255,215\nZarnRoyalBlue=168,255,215\n"
    "ZarnNavy=165,210,125\nZarnSteelBlue=139,240,125\nZarnPeriwinkle=166,120,255\nZarnViolet=188,255,255\n"
    "ZarnLavender=185,120,175\nZarnOrchid=204,165,255\n"
    "[SkirmishColors]\n"
    "1=ZarnBurgundy\n2=ZarnRose\n3=ZarnHotPink\n4=ZarnPlum\n5=ZarnBrown\n6=ZarnTan\n7=ZarnBronze\n8=ZarnLime\n"
    "9=ZarnOlive\n10=ZarnNeonGreen\n11=ZarnForest\n12=ZarnMint\n13=ZarnSeaGreen\n14=ZarnTeal\n15=ZarnAzure\n"
    "16=ZarnRoyalBlue\n17=ZarnNavy\n18=ZarnSteelBlue\n19=ZarnPeriwinkle\n20=ZarnViolet\n21=ZarnLavender\n"
    "22=ZarnOrchid\n";

constexpr std::size_t kExtraSlots = 22;
constexpr std::size_t kPastLastColor = 255;
constexpr std::array<std::int32_t, 9> kClassicEntries{1, 5, 10, 14, 6, 12, 8, 7, 2};
// With `unlimited`, priorities 0 to 3 take the table values of 1, 3, 5 and 7.
constexpr std::array<std::int32_t, 4> kUnlimitedEntries{5, 14, 12, 7};

void warn(const std::string& message) { rules_log::warn(kLogTarget, message); }

std::vector<std::string> lobby_names(const ini_read::File& rules, const ini_read::Context& context) {
    const bool own = ini_read::has_section(rules, "SkirmishColors");
    const ini_read::Reader in =
        own ? ini_read::section_of(rules, "SkirmishColors", context) : ini_read::section_of(built_in(), "SkirmishColors", {});
    std::vector<std::string> names;
    for (const std::string& key : in.section().key_order())
        if (const auto name = ini_read::read_name(in, key, 64)) names.emplace_back(*name);
    return names;
}

std::optional<std::int32_t> extra_entry(const model::SkirmishColorMode& mode, std::int32_t priority) {
    if (priority < 9 || priority - 9 >= mode.extra_count) return std::nullopt;
    return mode.extra_entries[static_cast<std::size_t>(priority - 9)];
}

bool warm(const model::Hsv& c) { return c.value >= 90 && c.saturation >= 90 && (c.hue <= 48 || c.hue >= 210); }

std::int64_t distance2(const model::Rgb8& a, const model::Rgb8& b) {
    const std::int64_t dr = std::int64_t{a.r} - b.r, dg = std::int64_t{a.g} - b.g, db = std::int64_t{a.b} - b.b;
    return dr * dr + dg * dg + db * db;
}

}  // namespace

const ini_read::File& built_in() {
    static const ini_read::File file = ini_read::File::from_str(kBuiltInText, ini_read::Dialect::Classic);
    return file;
}

std::optional<std::size_t> scheme_entry_by_name(const std::vector<model::ColorSchemeEntry>& schemes,
                                                std::string_view name) {
    const std::string_view trimmed = util::text::utf8::trim(name);
    for (std::size_t i = 0; i < schemes.size(); ++i)
        if (ascii::iequals(schemes[i].name, trimmed)) return i;
    return std::nullopt;
}

model::SkirmishColorMode mode_from_ini(const ini_read::File& rules, std::vector<model::ColorSchemeEntry>& schemes,
                                       const ini_read::Context& context) {
    model::SkirmishColorMode mode;
    std::set<std::size_t> used(kClassicEntries.begin(), kClassicEntries.end() - 1);
    const std::size_t rules_defined = schemes.size();
    for (const std::string& name : lobby_names(rules, context)) {
        if (ascii::iequals(name, "none") || ascii::iequals(name, "<none>")) continue;
        if (mode.extra_count >= kExtraSlots) {
            warn(fmt::format("[{}] lists more than {} colours; {} and later are ignored", "SkirmishColors",
                             kExtraSlots, name));
            break;
        }
        auto entry = scheme_entry_by_name(schemes, name);
        if (entry && *entry >= kPastLastColor) {
            warn(fmt::format("[{}] {}: [Colors] entry {} is past the last house colour", "SkirmishColors", name,
                             *entry));
            continue;
        }
        if (!entry) {
            if (schemes.size() >= kPastLastColor) {
                warn(fmt::format("[{}] {}: [Colors] entry {} is past the last house colour", "SkirmishColors", name,
                                 schemes.size()));
                continue;
            }
            const auto built_in_schemes = parse_color_schemes(built_in().section_or_empty("Colors"));
            const auto fallback = scheme_entry_by_name(built_in_schemes, name);
            if (!fallback || rules_defined < 15) {
                warn(fmt::format("[{}] names {}, but [Colors] has no such entry", "SkirmishColors", name));
                continue;
            }
            entry = schemes.size();
            schemes.push_back(built_in_schemes[*fallback]);
        }
        if (!used.insert(*entry).second) continue;
        mode.extra_entries[mode.extra_count] = static_cast<std::uint8_t>(*entry);
        ++mode.extra_count;
    }
    return mode;
}

std::vector<std::int32_t> lobby_priorities(const model::SkirmishColorMode& mode) {
    std::vector<std::int32_t> out{0, 1, 2, 3, 4, 5, 6, 7};
    for (std::int32_t k = 0; k < mode.extra_count; ++k) out.push_back(9 + k);
    return out;
}

bool is_lobby_priority(const model::SkirmishColorMode& mode, std::int32_t priority) {
    return (priority >= 0 && priority <= 7) || extra_entry(mode, priority).has_value();
}

std::int32_t entry_for_priority(const model::SkirmishColorMode& mode, std::int32_t priority) {
    if (mode.unlimited) {
        if (priority >= 0 && priority <= 3) return kUnlimitedEntries[static_cast<std::size_t>(priority)];
        return priority > 0 ? priority : 0;
    }
    if (const auto extra = extra_entry(mode, priority)) return *extra;
    if (priority == -2) return 2;
    if (priority >= 0 && priority <= 8) return kClassicEntries[static_cast<std::size_t>(priority)];
    return priority > 0 ? priority / 2 : 0;
}

std::int32_t scheme_index_for_priority(const model::SkirmishColorMode& mode, std::int32_t priority) {
    if (mode.unlimited) {
        if (priority >= 0 && priority <= 3) return 2 * kUnlimitedEntries[static_cast<std::size_t>(priority)] + 1;
        return priority > 0 ? 2 * priority + 1 : 0;
    }
    if (const auto extra = extra_entry(mode, priority)) return 2 * *extra + 1;
    if (priority == -2) return 5;
    if (priority >= 0 && priority <= 8) return 2 * kClassicEntries[static_cast<std::size_t>(priority)] + 1;
    return priority > 0 ? priority : 0;
}

std::uint64_t fnv1a64(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

EnemyTeamPalette EnemyTeamPalette::from_rules(const model::SkirmishColorMode& mode,
                                              const std::vector<model::ColorSchemeEntry>& schemes) {
    struct Kept {
        std::size_t entry;
        model::Hsv hsv;
        model::Rgb8 rgb;
    };
    std::vector<Kept> kept;
    for (const std::int32_t priority : lobby_priorities(mode)) {
        const std::int32_t e = entry_for_priority(mode, priority);
        if (e < 0 || static_cast<std::size_t>(e) >= schemes.size()) continue;
        const auto entry = static_cast<std::size_t>(e);
        if (std::ranges::any_of(kept, [&](const Kept& k) { return k.entry == entry; })) continue;
        const model::Hsv& c = schemes[entry].color;
        if (warm(c)) kept.push_back({entry, c, model::hsv_to_rgb(c)});
    }
    std::ranges::sort(kept, [](const Kept& a, const Kept& b) {
        const auto key = [](const Kept& k) { return std::pair(std::min<int>(k.hsv.hue, 255 - k.hsv.hue), k.entry); };
        return key(a) < key(b);
    });
    EnemyTeamPalette palette;
    if (kept.empty()) return palette;
    constexpr std::size_t kMaxColors = 15;
    constexpr std::int64_t kMinDistance = 3600;
    std::vector<bool> taken(kept.size(), false);
    std::vector<model::Rgb8> chosen{kept[0].rgb};
    taken[0] = true;
    auto index_of = [](std::size_t entry) { return static_cast<model::HouseColorIndex>(entry < 256 ? entry : 0); };
    palette.colors.push_back(index_of(kept[0].entry));
    while (palette.colors.size() < kMaxColors) {
        std::optional<std::size_t> best;
        std::int64_t best_distance = -1;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (taken[i]) continue;
            std::int64_t nearest = std::numeric_limits<std::int64_t>::max();
            for (const auto& rgb : chosen) nearest = std::min(nearest, distance2(kept[i].rgb, rgb));
            if (nearest > best_distance || (nearest == best_distance && kept[i].entry < kept[*best].entry)) {
                best = i;
                best_distance = nearest;
            }
        }
        if (!best || best_distance < kMinDistance) break;
        taken[*best] = true;
        chosen.push_back(kept[*best].rgb);
        palette.colors.push_back(index_of(kept[*best].entry));
    }
    return palette;
}

std::optional<model::HouseColorIndex> EnemyTeamPalette::team_color(std::uint32_t team) const {
    if (colors.empty()) return std::nullopt;
    if (team < colors.size()) return colors[team];
    return colors[fnv1a64(fmt::format("team{}", team)) % colors.size()];
}

std::optional<model::HouseColorIndex> EnemyTeamPalette::teamless_color(
    std::string_view name, std::span<const model::HouseColorIndex> taken) const {
    if (colors.empty()) return std::nullopt;
    const std::uint64_t h = fnv1a64(name);
    std::vector<model::HouseColorIndex> free;
    for (const auto c : colors)
        if (std::ranges::find(taken, c) == taken.end()) free.push_back(c);
    if (free.empty()) return colors[h % colors.size()];
    return free[h % free.size()];
}

}  // namespace zarnik::rules::readers::skirmish_colors
