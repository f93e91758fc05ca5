#include "map/files/campaign_manifest.h"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "map/files/map_names.h"
#include "util/codecs/sha256.h"
#include "util/codecs/transfer_digest.h"
#include "util/platform/io_error.h"
#include "util/text/ascii.h"
#include "util/text/utf8.h"

namespace zarnik::map::files {

namespace fs = std::filesystem;
using util::text::ascii::iequals;

namespace {

constexpr std::size_t kMaxManifestBytes = 65536;

using util::text::ascii::lower;

// Lower case for sorting titles: ASCII, Latin-1 and the Greek and Cyrillic capitals.
std::string unicode_lower(std::string_view s) {
    std::string out;
    for (std::size_t at = 0; at < s.size();) {
        char32_t c = util::text::utf8::decode_at(s, at);
        if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9) ||
            (c >= 0x410 && c <= 0x42F)) {
            c += 32;
        } else if (c >= 0x400 && c <= 0x40F) {
            c += 80;
        }
        util::text::utf8::append(out, c);
    }
    return out;
}

bool is_ident(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

bool is_house_name(std::string_view s) {
    if (s.empty() || !util::text::utf8::valid(s)) return false;
    for (std::size_t at = 0; at < s.size();) {
        const char32_t c = util::text::utf8::decode_at(s, at);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == U',' || c == U'=' || c == U'[' || c == U']') return false;
    }
    return true;
}

std::optional<bool> boolean(std::string_view v) {
    for (std::string_view t : {"yes", "true", "1"})
        if (iequals(v, t)) return true;
    for (std::string_view f : {"no", "false", "0"})
        if (iequals(v, f)) return false;
    return std::nullopt;
}

std::string debug_quoted(std::string_view s) {
    std::string out = "\"";
    for (std::size_t at = 0; at < s.size();) {
        const char32_t c = util::text::utf8::decode_at(s, at);
        switch (c) {
            case U'"': out += "\\\""; break;
            case U'\\': out += "\\\\"; break;
            case U'\n': out += "\\n"; break;
            case U'\r': out += "\\r"; break;
            case U'\t': out += "\\t"; break;
            default:
                if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
                else util::text::utf8::append(out, c);
        }
    }
    return out + "\"";
}

enum class SectionKind { Campaign, Stage, Roles, Rules, Grants, Routes, CarryOver };

struct Entry {
    std::string key;
    std::string value;
    std::size_t line = 0;
};

struct Section {
    std::vector<Entry> entries;
    std::string header;
    std::string id;
    std::size_t line = 0;
    SectionKind kind = SectionKind::Campaign;

    ManifestError error(const fs::path& path, const Entry& e, std::string problem, std::string hint) const {
        return {path, header, e.key, e.line, std::move(problem), std::move(hint)};
    }
    ManifestError header_error(const fs::path& path, std::string problem, std::string hint) const {
        return {path, header, "<section>", line, std::move(problem), std::move(hint)};
    }
};

std::optional<SectionKind> kind_of(std::string_view word) {
    constexpr std::pair<std::string_view, SectionKind> kKinds[] = {
        {"campaign", SectionKind::Campaign}, {"stage", SectionKind::Stage},   {"roles", SectionKind::Roles},
        {"rules", SectionKind::Rules},       {"grants", SectionKind::Grants}, {"routes", SectionKind::Routes},
        {"carryover", SectionKind::CarryOver}};
    for (const auto& [name, kind] : kKinds)
        if (iequals(word, name)) return kind;
    return std::nullopt;
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t start = at;
        std::size_t next = at;
        const char32_t c = util::text::utf8::decode_at(text, next);
        if (util::text::utf8::is_white_space(c)) {
            at = next;
            continue;
        }
        at = next;
        while (at < text.size()) {
            std::size_t peek = at;
            if (util::text::utf8::is_white_space(util::text::utf8::decode_at(text, peek))) break;
            at = peek;
        }
        out.push_back(text.substr(start, at - start));
    }
    return out;
}

std::expected<std::vector<Section>, ManifestError> parse_sections(const fs::path& path, std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<Section> sections;
    std::set<std::pair<int, std::string>> seen_headers;
    std::set<std::string> keys;
    std::size_t line_no = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t nl = text.find('\n', at);
        std::string_view line = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        at = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++line_no;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (auto semi = line.find(';'); semi != std::string_view::npos) line = line.substr(0, semi);
        line = util::text::utf8::trim(line);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            std::string_view inner = line.substr(1);
            if (inner.ends_with(']')) inner.remove_suffix(1);
            Section s;
            s.header = std::string(util::text::utf8::trim(inner));
            s.line = line_no;
            const auto w = words(s.header);
            const auto kind = w.empty() ? std::nullopt : kind_of(w[0]);
            bool valid = line.ends_with(']') && kind.has_value();
            if (valid && *kind == SectionKind::Campaign) valid = w.size() == 1;
            else if (valid) valid = w.size() == 2 && is_ident(w[1]);
            if (!valid) {
                return std::unexpected(s.header_error(path, "invalid section header",
                                                      "Use [Campaign] or a stage section such as [Stage Opening]"));
            }
            s.kind = *kind;
            if (w.size() == 2) s.id = std::string(w[1]);
            if (!seen_headers.emplace(static_cast<int>(s.kind), lower(s.id)).second) {
                return std::unexpected(
                    s.header_error(path, "duplicate section", "Combine the sections into a single declaration"));
            }
            keys.clear();
            sections.push_back(std::move(s));
            continue;
        }
        if (sections.empty()) {
            return std::unexpected(file_error(path, line_no, "entry outside a section",
                                              "Declare a section header before writing entries"));
        }
        Section& s = sections.back();
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) {
            return std::unexpected(s.error(path, Entry{std::string(line), {}, line_no}, "entry has no equals sign",
                                           "Write Key=Value"));
        }
        Entry e{std::string(util::text::utf8::trim(line.substr(0, eq))),
                std::string(util::text::utf8::trim(line.substr(eq + 1))), line_no};
        if (e.key.empty()) return std::unexpected(s.error(path, e, "empty key", "Write a key before the equals sign"));
        if (!keys.insert(lower(e.key)).second) {
            return std::unexpected(s.error(path, e, "duplicate key", "Keep one value for this key"));
        }
        s.entries.push_back(std::move(e));
    }
    return sections;
}

std::expected<void, ManifestError> read_title(LocalizedTitle& title, const Entry& e, const Section& s,
                                              const fs::path& path) {
    if (e.value.empty()) return std::unexpected(s.error(path, e, "empty title", "Supply visible title text"));
    const std::string key = lower(e.key);
    if (key == "title") {
        title.default_title = e.value;
        return {};
    }
    if (key.starts_with("title.")) {
        const std::string locale = key.substr(6);
        bool ok = !locale.empty();
        std::size_t start = 0;
        while (ok) {
            const auto dash = locale.find('-', start);
            const std::string part = locale.substr(start, dash == std::string::npos ? std::string::npos : dash - start);
            ok = !part.empty() && std::all_of(part.begin(), part.end(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
            });
            if (dash == std::string::npos) break;
            start = dash + 1;
        }
        if (ok) {
            title.by_locale[locale] = e.value;
            return {};
        }
    }
    return std::unexpected(s.error(path, e, "invalid title locale or key",
                                   "Use Title or Title.<locale>, for example Title.zh-CN"));
}

std::optional<std::uint8_t> player_count(std::string_view v) {
    if (v.starts_with('+')) v.remove_prefix(1);
    if (v.empty() || v.size() > 10) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    if (n < 1 || n > 128) return std::nullopt;
    return static_cast<std::uint8_t>(n);
}

bool safe_map_path(std::string_view v) {
    if (!is_logical_name(v) || v.find_first_of("<>\"*?\\|") != std::string_view::npos) return false;
    std::size_t start = 0;
    for (;;) {
        const auto slash = v.find('/', start);
        const std::string_view part = v.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!part.empty() && (part.front() == ' ' || part.back() == ' ' || part.back() == '.')) return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

Location location_of(const Section& s, const Entry& e) { return {s.header, e.key, e.line}; }

void track_house(CampaignStage& stage, const Section& s, const Entry& e, std::string house) {
    stage.house_references.emplace_back(std::move(house), location_of(s, e));
}

}  // namespace

std::string ManifestError::display() const {
    return fmt::format("{}:{} [{}] {}: {}. {}", file.string(), line, section, key, problem, hint);
}

ManifestError file_error(const fs::path& path, std::size_t line, std::string problem, std::string hint) {
    return {path, "<manifest>", "<file>", line, std::move(problem), std::move(hint)};
}

std::size_t line_after(std::span<const std::uint8_t> bytes, std::size_t n) {
    n = std::min(n, bytes.size());
    return 1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n), '\n'));
}

ManifestError Location::error(const fs::path& path, std::string problem, std::string hint) const {
    return {path, section, key, line, std::move(problem), std::move(hint)};
}

std::string LocalizedTitle::get(std::string_view locale, std::string_view fallback) const {
    const std::string l = lower(locale);
    if (auto it = by_locale.find(l); it != by_locale.end()) return it->second;
    if (auto dash = l.find('-'); dash != std::string::npos) {
        if (auto it = by_locale.find(l.substr(0, dash)); it != by_locale.end()) return it->second;
    }
    if (default_title) return *default_title;
    return std::string(fallback);
}

std::expected<RulePolicy, std::string> read_rule(std::string_view key_text, RulePolicy policy, std::string_view value) {
    const std::string key = lower(key_text);
    struct Choice {
        std::string_view key;
        unsigned bit;
        std::string_view first, second;
    };
    static constexpr Choice kChoices[] = {
        {"allowwintags", 1, "RequireClear", "Ignore"},   {"computerparanoid", 2, "Disabled", "React"},
        {"crates", 3, "Keep", "Skip"},                   {"aibase", 4, "RetainAuthoredNodes", "ReplaceUnavailableNodes"},
        {"doubleowned", 5, "OwnerMask", "AllCountries"}, {"teamcreationlimitscope", 7, "AllHouses", "PerHouse"},
    };
    static constexpr std::pair<std::string_view, unsigned> kFlags[] = {
        {"modmapadditions", 6},
        {"dissolveunfilledteams", 8},
        {"sharedalliedvictory", 9},
        {"skipsnetworkscoredialog", 10},
        {"paranoidignoresalliesallowed", 11},
        {"networkdiplomacybriefing", 12},
        {"startinghouserolealliances", 13},
        {"ozzarpsychicrevealexclusions", 14},
        {"allowsconstructionyardredeploy", 15},
        {"allowsidleobjectsleep", 16},
        {"allowsownerlessterrainlogic", 17},
        {"usescountrydifficultybiases", 19},
        {"skipslocalplayerauthoredbuildings", 20},
        {"usesmanagedaibase", 21},
        {"usesaieconomy", 22},
        {"runsaistrategy", 23},
        {"useshouseteamrules", 24},
        {"usescampaigndiscovery", 25},
        {"usescampaignbasedefense", 26},
        {"usesdirectedhunterseekertargeting", 27},
        {"usesmatchcrates", 28},
        {"useseliminationresults", 29},
        {"usesroomoptions", 30},
        {"usescampaigndiplomacy", 31},
        {"allowsmanualalliances", 32},
    };
    if (key == "bootstrap") {
        if (!iequals(value, "Campaign")) return std::unexpected(std::string("Use Campaign for an authored [Houses] roster"));
        return policy.with_bit(0, false);
    }
    if (key == "countsplayercontrolashuman") {
        auto b = boolean(value);
        if (!b) return std::unexpected(std::string("Choose No for an authored multiplayer campaign"));
        if (*b) return std::unexpected(std::string("Use No. Assign human-controlled Houses in [Roles <stage>]"));
        return policy.with_bit(18, false);
    }
    for (const auto& c : kChoices) {
        if (key != c.key) continue;
        if (iequals(value, c.first)) return policy.with_bit(c.bit, false);
        if (iequals(value, c.second)) return policy.with_bit(c.bit, true);
        return std::unexpected(fmt::format("Choose {} or {}", c.first, c.second));
    }
    for (const auto& [name, bit] : kFlags) {
        if (key != name) continue;
        auto b = boolean(value);
        if (!b) return std::unexpected(std::string("Choose Yes or No"));
        return policy.with_bit(bit, *b);
    }
    return std::unexpected(std::string("Choose a rule field listed in docs/en/campaign-manifest.md"));
}

std::expected<void, ManifestError> CampaignStage::validate_house_names(std::span<const std::string> names) const {
    std::set<std::string> known;
    for (const auto& n : names) known.insert(lower(n));
    const std::pair<std::string, Location>* worst = nullptr;
    for (const auto& ref : house_references) {
        if (known.contains(lower(ref.first))) continue;
        if (worst == nullptr || ref.second.line < worst->second.line) worst = &ref;
    }
    if (worst == nullptr) return {};
    return std::unexpected(worst->second.error(*manifest_path,
                                               "House " + debug_quoted(worst->first) + " is missing from map " + debug_quoted(map),
                                               "Use a House declared by the selected map"));
}

std::expected<void, ManifestError> CampaignStage::verify_map_digest(std::string_view digest) const {
    if (!map_sha256 || iequals(*map_sha256, digest)) return {};
    return std::unexpected(map_sha256_location->error(
        *manifest_path, fmt::format("map SHA-256 mismatch (expected {}, read {})", *map_sha256, digest),
        "Restore the declared map or update MapSha256 for the intended map"));
}

std::expected<CampaignManifest, ManifestError> CampaignManifest::read(const fs::path& path, std::FILE* file) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t buf[8192];
    while (bytes.size() <= kMaxManifestBytes) {
        const std::size_t want = std::min(sizeof buf, kMaxManifestBytes + 1 - bytes.size());
        const std::size_t got = std::fread(buf, 1, want, file);
        bytes.insert(bytes.end(), buf, buf + got);
        if (got < want) {
            if (std::ferror(file)) {
                return std::unexpected(file_error(path, 1, util::platform::IoError::last_os_error().display(),
                                                  "Check access to campaign.ini"));
            }
            break;
        }
    }
    if (bytes.size() > kMaxManifestBytes) {
        return std::unexpected(file_error(path, line_after(bytes, kMaxManifestBytes), "manifest exceeds 64 KiB",
                                          "Shorten campaign.ini or split the series"));
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (auto bad = util::text::utf8::first_invalid(text)) {
        return std::unexpected(file_error(path, line_after(bytes, *bad), "invalid UTF-8", "Save campaign.ini as UTF-8"));
    }
    return parse(path, text, util::codecs::sha256_hex(bytes));
}

std::expected<CampaignManifest, ManifestError> CampaignManifest::parse(const fs::path& path, std::string_view text,
                                                                       std::string digest) {
    auto sections = parse_sections(path, text);
    if (!sections) return std::unexpected(sections.error());
    CampaignManifest m;
    m.digest = std::move(digest);
    const std::string dir = path.parent_path().filename().string();
    m.series_name = (!dir.empty() && util::text::utf8::valid(dir)) ? dir : "campaign";
    auto shared_path = std::make_shared<const fs::path>(path);
    std::map<std::string, std::size_t> index;

    for (const Section& s : *sections) {
        if (s.kind == SectionKind::Campaign) {
            for (const Entry& e : s.entries)
                if (auto ok = read_title(m.title_text, e, s, path); !ok) return std::unexpected(ok.error());
            continue;
        }
        if (s.kind != SectionKind::Stage) continue;
        CampaignStage stage;
        stage.id = s.id;
        stage.location = {s.header, "Map", s.line};
        stage.manifest_path = shared_path;
        index[lower(s.id)] = m.stages.size();
        bool has_map = false;
        for (const Entry& e : s.entries) {
            const std::string key = lower(e.key);
            if (key == "map") {
                if (!safe_map_path(e.value)) {
                    return std::unexpected(s.error(path, e, "unsafe map path",
                                                   "Use a relative path below the series directory, with / separators"));
                }
                stage.map = e.value;
                has_map = true;
            } else if (key == "mapsha256") {
                const std::string v = lower(e.value);
                if (!util::codecs::valid_source_sha256(v)) {
                    return std::unexpected(s.error(path, e, "invalid SHA-256",
                                                   "Use the 64 hexadecimal characters of the authored map file's SHA-256"));
                }
                stage.map_sha256 = v;
                stage.map_sha256_location = location_of(s, e);
            } else if (key == "minplayers" || key == "maxplayers") {
                auto n = player_count(e.value);
                if (!n) {
                    return std::unexpected(s.error(path, e, "invalid player count", "Enter a whole number between 1 and 128"));
                }
                (key == "minplayers" ? stage.min_players : stage.max_players) = *n;
                if (stage.min_players && stage.max_players && *stage.max_players < *stage.min_players) {
                    return std::unexpected(
                        s.error(path, e, "MinPlayers exceeds MaxPlayers", "Set MinPlayers at or below MaxPlayers"));
                }
            } else if (key == "title" || (key.size() >= 6 && key.starts_with("title."))) {
                if (auto ok = read_title(stage.title_text, e, s, path); !ok) return std::unexpected(ok.error());
            } else {
                return std::unexpected(s.error(path, e, "unknown stage key",
                                               "Use Map, MapSha256, MinPlayers, MaxPlayers, Title or Title.<locale>"));
            }
        }
        if (!has_map) {
            return std::unexpected(ManifestError{path, s.header, "Map", s.line, "stage has no map", "Add Map=<relative path>"});
        }
        m.stages.push_back(std::move(stage));
    }
    if (m.stages.empty()) {
        return std::unexpected(file_error(path, 1, "no stages declared", "Add a [Stage <id>] section with a Map entry"));
    }

    auto stage_of = [&](const Section& s) -> std::expected<CampaignStage*, ManifestError> {
        auto it = index.find(lower(s.id));
        if (it == index.end()) {
            return std::unexpected(
                s.header_error(path, "section names an undeclared stage", "Add the corresponding [Stage <id>] section"));
        }
        return &m.stages[it->second];
    };

    for (const Section& s : *sections) {
        if (s.kind != SectionKind::Roles) continue;
        auto stage = stage_of(s);
        if (!stage) return std::unexpected(stage.error());
        for (const Entry& e : s.entries) {
            if ((*stage)->roles.size() >= 128) {
                return std::unexpected(s.error(path, e, "too many roles", "Keep at most 128 roles in a stage"));
            }
            if (!is_ident(e.key) || !is_house_name(e.value)) {
                return std::unexpected(
                    s.error(path, e, "invalid role or House name", "Use RoleId=HouseId as named in the map"));
            }
            (*stage)->roles.push_back({e.key, e.value});
            track_house(**stage, s, e, e.value);
        }
    }

    for (const Section& s : *sections) {
        if (s.kind == SectionKind::Campaign || s.kind == SectionKind::Stage || s.kind == SectionKind::Roles) continue;
        auto found = stage_of(s);
        if (!found) return std::unexpected(found.error());
        CampaignStage& stage = **found;
        for (const Entry& e : s.entries) {
            const auto fail = [&](std::string problem, std::string hint) {
                return std::unexpected(s.error(path, e, std::move(problem), std::move(hint)));
            };
            switch (s.kind) {
                case SectionKind::Rules: {
                    auto next = read_rule(e.key, stage.rule_policy, e.value);
                    if (!next) return fail("invalid rule override", next.error());
                    stage.rule_policy = *next;
                    break;
                }
                case SectionKind::Grants: {
                    const auto dot = e.key.find('.');
                    if (dot == std::string::npos) return fail("invalid grant key", "Use RoleId.HouseId=FullControl or UnitsOnly");
                    const std::string_view role_name = std::string_view(e.key).substr(0, dot);
                    const std::string target = e.key.substr(dot + 1);
                    auto role = std::find_if(stage.roles.begin(), stage.roles.end(),
                                             [&](const CampaignRole& r) { return iequals(r.name, role_name); });
                    if (role == stage.roles.end()) return fail("grant names an undeclared role", "Add this role to [Roles <stage>]");
                    if (!is_house_name(target) || iequals(target, role->house)) {
                        return fail("grant does not name a distinct target House",
                                    "Name another House from the map. Control of the role's own House is automatic");
                    }
                    ManifestControlScope scope;
                    if (iequals(e.value, "FullControl")) scope = ManifestControlScope::FullControl;
                    else if (iequals(e.value, "UnitsOnly")) scope = ManifestControlScope::UnitsOnly;
                    else return fail("invalid grant scope", "Choose FullControl or UnitsOnly");
                    stage.grants.push_back({role->name, target, scope});
                    track_house(stage, s, e, target);
                    break;
                }
                case SectionKind::Routes: {
                    if (!is_ident(e.key)) return fail("invalid branch name", "Use an identifier such as Win or Retry");
                    if (iequals(e.key, "Retry") && !iequals(e.value, stage.id)) {
                        return fail("Retry must restart the current stage",
                                    "Name the current stage or use a different branch name");
                    }
                    auto target = index.find(lower(e.value));
                    if (target == index.end()) return fail("route targets an undeclared stage", "Name an existing [Stage <id>] section");
                    stage.routes[lower(e.key)] = target->second;
                    break;
                }
                case SectionKind::CarryOver: {
                    const std::string key = lower(e.key);
                    if (key == "globals" || key == "countdown" || key == "mapstage") {
                        auto b = boolean(e.value);
                        if (!b) return fail("invalid carry setting", "Choose Yes or No");
                        (key == "globals" ? stage.carry_over.globals
                                          : key == "countdown" ? stage.carry_over.countdown : stage.carry_over.map_stage) = *b;
                    } else if (key.starts_with("house.")) {
                        const std::string house = e.key.substr(6);
                        if (!is_house_name(house)) return fail("invalid House name", "Use House.<HouseId> from the map");
                        CarryHouse carry{house, false, false};
                        std::size_t start = 0;
                        for (;;) {
                            const auto comma = e.value.find(',', start);
                            const std::string_view item = util::text::utf8::trim(std::string_view(e.value).substr(
                                start, comma == std::string::npos ? std::string::npos : comma - start));
                            bool* field = iequals(item, "Credits")      ? &carry.credits
                                          : iequals(item, "Difficulty") ? &carry.difficulty
                                                                                     : nullptr;
                            if (field == nullptr) return fail("invalid House carry field", "Select Credits, Difficulty, or both");
                            if (*field) return fail("duplicate House carry field", "List each selected field once");
                            *field = true;
                            if (comma == std::string::npos) break;
                            start = comma + 1;
                        }
                        stage.carry_over.houses.push_back(carry);
                        track_house(stage, s, e, house);
                    } else {
                        return fail("unknown carry setting", "Use Globals, Countdown, MapStage, or House.<HouseId>");
                    }
                    break;
                }
                default: break;
            }
        }
    }
    return m;
}

const CampaignStage* CampaignManifest::stage(std::string_view id) const {
    for (const auto& s : stages)
        if (iequals(s.id, id)) return &s;
    return nullptr;
}

std::optional<std::size_t> CampaignManifest::stage_index(std::string_view id) const {
    for (std::size_t i = 0; i < stages.size(); ++i)
        if (iequals(stages[i].id, id)) return i;
    return std::nullopt;
}

std::vector<const CampaignStage*> CampaignManifest::stages_by_title(std::string_view locale) const {
    std::vector<const CampaignStage*> out;
    for (const auto& s : stages) out.push_back(&s);
    std::stable_sort(out.begin(), out.end(), [&](const CampaignStage* a, const CampaignStage* b) {
        const std::string ta = unicode_lower(a->title(locale)), tb = unicode_lower(b->title(locale));
        if (ta != tb) return ta < tb;
        return a->id < b->id;
    });
    return out;
}

}  // namespace zarnik::map::files
