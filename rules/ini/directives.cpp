#include "rules/ini/directives.h"

#include "rules/ini/classic_readers.h"
#include "rules/ini/ozzar_syntax.h"
#include "util/error.h"
#include "util/text/ascii.h"
#include "util/text/utf8.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <variant>

namespace zarnik::rules::ini::directives {

namespace {

constexpr std::string_view kHashInclude = "#include";
constexpr std::string_view kDollarInclude = "$Include";
constexpr std::string_view kInherits = "$Inherits";

enum class RefKind : std::uint8_t { HashInclude, DollarInclude, Inherit };

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

using Diag = DirectiveDiagnostic;
template <typename T>
using Result = std::expected<T, Diag>;

enum class Entered : std::uint8_t { Entered, Skipped };

struct Traversal {
    std::vector<std::string> chain;
    std::vector<std::string> ids;
    std::vector<Diag> diagnostics;
    std::uint64_t max_depth = 0;
    bool strict = false;
    ReadContext read;
    std::string source;
    std::unordered_set<std::string> seen;
    std::uint64_t total_refs = 0;
    std::uint64_t budget = 0;
    std::uint64_t used = 0;

    Diag make(DiagnosticKind kind, const std::optional<std::string_view>& name, std::string message) const {
        Diag d{source, chain, std::move(message), kind};
        if (name) d.reference_chain.emplace_back(*name);
        return d;
    }

    // Collects the diagnostic, or returns it as the error in strict mode.
    Result<void> report(DiagnosticKind kind, std::optional<std::string_view> name, std::string message) {
        Diag d = make(kind, name, std::move(message));
        if (strict) return std::unexpected(std::move(d));
        diagnostics.push_back(std::move(d));
        return {};
    }

    Result<Entered> enter(std::string_view name, RefKind kind) {
        std::string id = kind == RefKind::Inherit ? std::string(name) : include_identity(name);
        if (kind == RefKind::Inherit && std::find(ids.begin(), ids.end(), id) != ids.end()) {
            ZARNIK_TRY(report(DiagnosticKind::InheritanceCycle, name, "Circular reference skipped"));
            return Entered::Skipped;
        }
        if (chain.size() > max_depth) {
            auto kind_of = kind == RefKind::Inherit ? DiagnosticKind::InheritanceDepthLimit
                                                    : DiagnosticKind::IncludeDepthLimit;
            ZARNIK_TRY(report(kind_of, name, fmt::format("Maximum active reference depth {} exceeded", max_depth)));
            return Entered::Skipped;
        }
        chain.emplace_back(name);
        ids.push_back(std::move(id));
        return Entered::Entered;
    }

    void exit() {
        if (!chain.empty()) chain.pop_back();
        if (!ids.empty()) ids.pop_back();
    }

    Diag work_limit() const {
        return make(DiagnosticKind::IncludeWorkLimit, std::nullopt,
                    fmt::format("Maximum total include references {} exceeded", kMaxIncludeReferences));
    }

    Result<std::vector<std::string>> include_list(const IniSection* section) {
        std::vector<std::string> out;
        if (!section) return out;
        for (PhysicalEntry e : section->physical_slots()) {
            auto [k, v] = section->physical_entry(e);
            if (!v.empty()) out.emplace_back(v);
        }
        if (out.size() > kMaxIncludeReferences - std::min(total_refs, kMaxIncludeReferences)) {
            return std::unexpected(work_limit());
        }
        total_refs += out.size();
        return out;
    }
};

// A loaded include: the included file's own include section, if any.
struct Loaded {
    std::optional<IniSection> own_section;
};
enum class Skip : std::uint8_t { Skipped };
using ReadOutcome = std::variant<Loaded, Skip>;

IniFile including_ini(IniFile ini, IniDialect dialect) {
    if (dialect == IniDialect::Ozzar) return ini;
    IniFile out;
    out.merge(ini);
    return out;
}

std::optional<IniSection> load_included(IniFile& target, std::span<const std::uint8_t> bytes,
                                        std::string_view section_name, IniDialect dialect) {
    if (dialect == IniDialect::Ozzar) {
        IniSection own = ini::ozzar_syntax::load_into(target, bytes, section_name);
        if (own.key_order().empty()) return std::nullopt;
        return own;
    }
    IniFile parsed = IniFile::from_bytes(bytes, dialect);
    target.merge(parsed);
    if (const IniSection* own = parsed.section(section_name)) return *own;
    return std::nullopt;
}

struct Expansion {
    Traversal& t;
    const IncludeReader& reader;

    Result<ReadOutcome> read_include(std::string_view name, IniFile& target, RefKind kind) {
        const std::string id = include_identity(name);
        if (kind == RefKind::DollarInclude) {
            if (!t.seen.insert(id).second) return Skip::Skipped;
        } else if (t.seen.contains(id)) {
            if (std::find(t.ids.begin(), t.ids.end(), id) != t.ids.end()) {
                ZARNIK_TRY(t.report(DiagnosticKind::IncludeCycle, name, "Circular reference skipped"));
            }
            return Skip::Skipped;
        }
        ZARNIK_TRY_ASSIGN(const Entered entered, t.enter(name, kind));
        if (entered == Entered::Skipped) return Skip::Skipped;

        IncludeAnswer answer = identity_leaves_folder(id)
                                   ? IncludeAnswer(std::unexpected("the include path leaves the INI's folder"))
                                   : reader(id);
        if (!answer) {
            ZARNIK_TRY(t.report(DiagnosticKind::IncludeLoadFailed, std::nullopt, fmt::format("Unable to load '{}': {}", name, answer.error())));
            return Loaded{};
        }
        if (*answer) {
            t.seen.insert(id);
            const auto section_name = kind == RefKind::HashInclude ? kHashInclude : kDollarInclude;
            return Loaded{load_included(target, **answer, section_name, t.read.dialect)};
        }
        std::string message = fmt::format("Included file '{}' is missing", name);
        if (kind == RefKind::DollarInclude) return std::unexpected(t.make(DiagnosticKind::IncludeMissing, std::nullopt, message));
        ZARNIK_TRY(t.report(DiagnosticKind::IncludeMissing, std::nullopt, std::move(message)));
        return Loaded{};
    }

    Result<void> load_listed(const std::vector<std::string>& names, IniFile& target) {
        for (const auto& name : names) {
            ZARNIK_TRY_ASSIGN(ReadOutcome outcome, read_include(name, target, RefKind::DollarInclude));
            auto* loaded = std::get_if<Loaded>(&outcome);
            if (!loaded) continue;
            ZARNIK_TRY_ASSIGN(const auto list, t.include_list(loaded->own_section ? &*loaded->own_section : nullptr));
            ZARNIK_TRY(load_listed(list, target));
            t.exit();
        }
        return {};
    }

    struct Pending {
        std::uint64_t generation = 0;
        std::vector<std::string> chain;
        std::vector<std::string> ids;
    };

    Result<void> walk_ozzar_includes(IniFile& working) {
        std::unordered_map<std::string, std::uint64_t> processed;
        std::unordered_map<std::string, Pending> pending;
        const std::vector<std::string> root_chain = t.chain;
        const std::vector<std::string> root_ids = t.ids;
        auto pending_generation = [&](const std::string& key) -> std::uint64_t {
            auto it = pending.find(key);
            return it == pending.end() ? 0 : it->second.generation;
        };
        auto needs = [&](const std::string& key) {
            auto it = processed.find(key);
            return it == processed.end() || it->second != pending_generation(key);
        };
        for (;;) {
            const IniSection* section = working.section(kHashInclude);
            if (!section) break;
            const auto slots = section->physical_slots();
            std::optional<std::size_t> at;
            for (std::size_t i = 0; i < slots.size(); ++i) {
                if (needs(std::string(section->physical_entry(slots[i]).first))) {
                    at = i;
                    break;
                }
            }
            if (!at) break;
            std::size_t waiting = 0;
            for (std::size_t i = *at + 1; i < slots.size(); ++i) {
                if (needs(std::string(section->physical_entry(slots[i]).first))) ++waiting;
            }
            if (saturating_add(saturating_add(t.total_refs, 1), waiting) > kMaxIncludeReferences) {
                return std::unexpected(t.work_limit());
            }
            t.total_refs += 1;
            const std::string key(section->physical_entry(slots[*at]).first);
            std::optional<std::string> value;
            if (auto v = read_name({*section, t.read}, key, 128)) value = std::string(*v);
            processed[key] = pending_generation(key);
            if (!value) continue;
            if (auto it = pending.find(key); it != pending.end()) {
                t.chain = it->second.chain;
                t.ids = it->second.ids;
            } else {
                t.chain = root_chain;
                t.ids = root_ids;
            }
            ZARNIK_TRY_ASSIGN(ReadOutcome outcome, read_include(*value, working, RefKind::HashInclude));
            auto* loaded = std::get_if<Loaded>(&outcome);
            if (!loaded) continue;
            if (loaded->own_section) {
                for (const auto& k : loaded->own_section->key_order()) {
                    Pending& p = pending[k];
                    p.generation += 1;
                    p.chain = t.chain;
                    p.ids = t.ids;
                }
            }
            t.exit();
        }
        t.chain = root_chain;
        t.ids = root_ids;
        return {};
    }
};

std::vector<std::string> parent_names(std::string_view value) {
    std::vector<std::string> out;
    for (std::string_view piece : ini::ini_value::strtok(value, ",").collect()) out.emplace_back(util::text::utf8::trim(piece));
    return out;
}

Result<bool> inherit(IniFile& ini, const std::string& name, std::unordered_set<std::string>& finished, Traversal& t) {
    if (finished.contains(name)) return true;
    ZARNIK_TRY_ASSIGN(const Entered entered, t.enter(name, RefKind::Inherit));
    if (entered == Entered::Skipped) return false;
    auto pos = ini.section_position(name);
    if (!pos || *pos >= ini.sections().size()) {
        finished.insert(name);
        t.exit();
        return true;
    }
    std::vector<std::string> parents;
    if (auto v = read_name({ini.sections()[*pos], t.read}, kInherits, std::numeric_limits<std::size_t>::max())) {
        parents = parent_names(*v);
    }
    bool unresolved = false;
    for (const auto& parent : parents) {
        auto parent_pos = ini.section_position(parent);
        if (!parent_pos || *parent_pos >= ini.sections().size()) {
            ZARNIK_TRY(t.report(DiagnosticKind::InheritanceParentMissing, parent, fmt::format("Parent section '{}' is missing", parent)));
            continue;
        }
        auto resolved = inherit(ini, parent, finished, t);
        if (!resolved) return resolved;
        if (!*resolved) {
            unresolved = true;
            continue;
        }
        IniSection& section = ini.sections_mut()[*pos];
        const IniSection& from = ini.sections()[*parent_pos];
        std::uint64_t count = 0;
        std::vector<std::pair<std::string, std::string>> copies;
        for (const auto& key : from.key_order()) {
            if (key == kDollarInclude || key == kHashInclude || key == kInherits) continue;
            if (section.get(key)) {
                if (t.read.recorder) t.read.recorder->note_found(section.name(), key);
                continue;
            }
            auto v = from.get(key);
            if (!v) continue;
            count = saturating_add(count, saturating_add(key.size(), v->size()));
            copies.emplace_back(key, *v);
        }
        const std::uint64_t total = saturating_add(t.used, count);
        if (total > t.budget) {
            return std::unexpected(t.make(DiagnosticKind::InheritanceWorkLimit, std::nullopt,
                                          fmt::format("Maximum expanded inheritance text {} bytes exceeded: {} bytes",
                                                      t.budget, total)));
        }
        t.used = total;
        for (const auto& [k, v] : copies) section.set(k, v);
    }
    t.exit();
    if (unresolved) return false;
    finished.insert(name);
    return true;
}

}  // namespace

std::string_view kind_name(DiagnosticKind kind) {
    switch (kind) {
        case DiagnosticKind::InvalidDepth: return "InvalidDepth";
        case DiagnosticKind::IncludeCycle: return "IncludeCycle";
        case DiagnosticKind::IncludeDepthLimit: return "IncludeDepthLimit";
        case DiagnosticKind::IncludeWorkLimit: return "IncludeWorkLimit";
        case DiagnosticKind::IncludeMissing: return "IncludeMissing";
        case DiagnosticKind::IncludeLoadFailed: return "IncludeLoadFailed";
        case DiagnosticKind::InheritanceCycle: return "InheritanceCycle";
        case DiagnosticKind::InheritanceDepthLimit: return "InheritanceDepthLimit";
        case DiagnosticKind::InheritanceParentMissing: return "InheritanceParentMissing";
        case DiagnosticKind::InheritanceWorkLimit: return "InheritanceWorkLimit";
    }
    return "?";
}

std::string DirectiveDiagnostic::display() const {
    std::string chain;
    for (const auto& link : reference_chain) {
        if (!chain.empty()) chain += " -> ";
        chain += link;
    }
    return fmt::format("{} in {}: {} (chain: {})", kind_name(kind), source_name, message, chain);
}

DirectiveOptions DirectiveOptions::production(IniDialect dialect) {
    DirectiveOptions o;
    o.max_depth = 64;
    o.strict = false;
    o.hash_includes = dialect == IniDialect::Ozzar;
    o.dialect = dialect;
    o.dollar_includes = false;
    return o;
}

bool DirectiveOptions::expands_includes(const IniFile& ini) const {
    return (dollar_includes && ini.section(kDollarInclude)) || (hash_includes && ini.section(kHashInclude));
}

std::string include_identity(std::string_view name) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    std::string normalised(name);
    std::replace(normalised.begin(), normalised.end(), '\\', '/');
    std::string_view text = normalised;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view part = text.substr(start, end - start);
        if (part.empty() || part == ".") {
        } else if (part == "..") {
            if (!parts.empty() && parts.back() != "..") parts.pop_back();
            else parts.emplace_back(part);
        } else {
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out.push_back('/');
        out += p;
    }
    util::text::ascii::lower_in_place(out);
    return out;
}

bool identity_leaves_folder(std::string_view identity) {
    return identity == ".." || identity.starts_with("../");
}

std::uint64_t inherited_text_budget(const IniFile& ini) {
    constexpr std::uint64_t kMin = 1u << 20, kMax = 32u << 20;
    std::uint64_t text = 0;
    for (const auto& section : ini.sections()) {
        for (const auto& key : section.key_order()) {
            text = saturating_add(text, key.size() + section.entries().find(key)->second.size());
        }
    }
    if (text > kMax / 64) return kMax;
    return std::clamp(text * 64, kMin, kMax);
}

std::expected<ExpandedIni, DirectiveDiagnostic> process_directives(IniFile ini, std::string_view source_name,
                                                                   const IncludeReader& reader,
                                                                   const DirectiveOptions& options) {
    if (options.max_depth == 0) {
        return std::unexpected(Diag{std::string(source_name), {}, "max_depth must be positive", DiagnosticKind::InvalidDepth});
    }
    std::optional<RefKind> kind;
    if (options.dollar_includes && ini.section(kDollarInclude)) kind = RefKind::DollarInclude;
    else if (options.hash_includes && ini.section(kHashInclude)) kind = RefKind::HashInclude;

    bool any_inherits = false;
    for (const auto& section : ini.sections()) {
        if (section.get(kInherits)) {
            if (options.recorder) options.recorder->note_found(section.name(), kInherits);
            any_inherits = true;
            break;
        }
    }
    if (!kind && !any_inherits) return ExpandedIni{std::move(ini), {}};

    Traversal t;
    t.max_depth = options.max_depth;
    t.strict = options.strict;
    t.read = ReadContext{options.dialect, options.recorder};
    t.source = std::string(source_name);
    Expansion expansion{t, reader};

    IniFile working;
    if (kind) {
        if (*kind == RefKind::HashInclude) t.seen.insert(include_identity(source_name));
        ZARNIK_TRY(t.enter(source_name, *kind));
        if (*kind == RefKind::DollarInclude) {
            ZARNIK_TRY_ASSIGN(const auto list, t.include_list(ini.section(kDollarInclude)));
            working = including_ini(std::move(ini), options.dialect);
            ZARNIK_TRY(expansion.load_listed(list, working));
        } else {
            working = including_ini(std::move(ini), options.dialect);
            ZARNIK_TRY(expansion.walk_ozzar_includes(working));
        }
        t.exit();
    } else {
        working = std::move(ini);
    }

    t.budget = inherited_text_budget(working);
    std::vector<std::string> names;
    names.reserve(working.sections().size());
    for (const auto& s : working.sections()) names.push_back(s.name());
    std::unordered_set<std::string> finished;
    for (const auto& name : names) {
        ZARNIK_TRY(inherit(working, name, finished, t));
    }
    return ExpandedIni{std::move(working), std::move(t.diagnostics)};
}

}  // namespace zarnik::rules::ini::directives
