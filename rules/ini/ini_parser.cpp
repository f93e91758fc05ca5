#include "rules/ini/ini_parser.h"

#include "assets/archive/mix_hash.h"
#include "rules/ini/ini_access.h"
#include "rules/ini/ini_value.h"
#include "rules/ini/ozzar_syntax.h"
#include "util/fatal.h"
#include "util/classic/string_routines.h"
#include "util/classic/pointer_sort.h"
#include "util/text/ascii.h"

#include <algorithm>
#include <cstring>

namespace zarnik::rules::ini {

namespace {

bool all_ascii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

int compare_crc(std::int32_t a, std::int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

std::int32_t ini_name_crc(std::string_view name) {
    if (all_ascii(name)) {
        name = name.substr(0, name.find('\0'));
        return static_cast<std::int32_t>(assets::archive::mix_hash::crc_engine(name));
    }
    std::vector<std::uint8_t> bytes = util::classic::narrow_widened(name);
    auto nul = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    bytes.erase(nul, bytes.end());
    return static_cast<std::int32_t>(assets::archive::mix_hash::crc_engine(std::span<const std::uint8_t>(bytes)));
}

bool is_native_none_type_name(std::string_view text) {
    return util::text::ascii::iequals(text, "none") || util::text::ascii::iequals(text, "<none>");
}

// ---------------------------------------------------------------------------
// Line lexer

std::optional<std::string_view> read_lines(std::string_view line, std::string& scratch) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) return std::nullopt;
    if (line.find('\r') != std::string_view::npos) {
        scratch.clear();
        for (char c : line) {
            if (c != '\r') scratch.push_back(c);
        }
        if (scratch.empty()) return std::nullopt;
        line = scratch;
    }
    if (line.size() > 511) line = ini::ini_value::truncate_native_bytes(line, 511);
    if (auto nul = line.find('\0'); nul != std::string_view::npos) line = line.substr(0, nul);
    return line;
}

LexedLine lex_line(std::string_view line) {
    std::string_view trimmed = ini::ini_value::strtrim_ascii(line);
    if (trimmed.empty()) return {};
    if (trimmed.front() == '[') {
        if (auto close = trimmed.find(']'); close != std::string_view::npos) {
            return {LexedLine::Kind::Header, trimmed.substr(1, close - 1), trimmed.substr(close + 1)};
        }
    }
    std::string_view text = trimmed;
    if (auto semi = line.find(';'); semi != std::string_view::npos) {
        text = ini::ini_value::strtrim_ascii(line.substr(0, semi));
    }
    auto eq = text.find('=');
    if (eq == std::string_view::npos) return {};
    std::string_view key = ini::ini_value::strtrim_ascii(text.substr(0, eq));
    std::string_view value = ini::ini_value::strtrim_ascii(text.substr(eq + 1));
    if (key.empty() || value.empty()) return {};
    return {LexedLine::Kind::Entry, key, value};
}

// ---------------------------------------------------------------------------
// IniSection

const IniSection& IniSection::empty() {
    static const IniSection shared{std::string{}};
    return shared;
}

void IniSection::insert_initial(std::string_view key, std::string_view value) {
    auto [it, inserted] = entries_.try_emplace(std::string(key));
    if (!inserted) {
        repeated_.push_back(RepeatedEntry{std::string(key), key_order_.size() + repeated_.size(), std::string(value)});
        return;
    }
    it->second.assign(value);
    key_order_.emplace_back(key);
}

std::vector<PhysicalEntry> IniSection::physical_slots() const {
    std::vector<PhysicalEntry> out;
    out.reserve(physical_count());
    std::size_t next_repeat = 0;
    std::size_t next_first = 0;
    const std::size_t total = physical_count();
    for (std::size_t p = 0; p < total; ++p) {
        if (next_repeat < repeated_.size() && repeated_[next_repeat].ordinal == p) {
            out.push_back(PhysicalEntry::repeat(next_repeat++));
        } else if (next_first < key_order_.size()) {
            out.push_back(PhysicalEntry::first(next_first++));
        }
    }
    return out;
}

void IniSection::build_fresh_index() {
    KeyIndex index;
    index.reserve(physical_count());
    for (PhysicalEntry entry : physical_slots()) {
        const std::string& key =
            entry.kind == PhysicalEntry::Kind::Repeat ? repeated_[entry.n].key : key_order_[entry.n];
        index.emplace_back(ini_name_crc(key), entry);
    }
    util::classic::pointer_sort::sort_by(index, [](const auto& a, const auto& b) { return compare_crc(a.first, b.first); });
    fresh_key_index_ = std::move(index);
}

std::optional<std::string_view> IniSection::get(std::string_view key) const {
    if (fresh_key_index_) {
        const auto* hit = index_search(*fresh_key_index_, ini_name_crc(key));
        if (!hit) return std::nullopt;
        return physical_entry(hit->second).second;
    }
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    return std::string_view(it->second);
}

std::pair<std::string_view, std::string_view> IniSection::physical_entry(PhysicalEntry entry) const {
    if (entry.kind == PhysicalEntry::Kind::Repeat) {
        ZARNIK_ASSERT(entry.n < repeated_.size(), "physical entry names an existing repeat");
        const auto& r = repeated_[entry.n];
        return {r.key, r.value};
    }
    ZARNIK_ASSERT(entry.n < key_order_.size(), "physical entry names an existing key");
    const std::string& key = key_order_[entry.n];
    auto it = entries_.find(key);
    ZARNIK_ASSERT(it != entries_.end(), "every key_order key has its entry");
    return {key, it->second};
}

std::vector<std::string_view> IniSection::physical_keys() const {
    std::vector<std::string_view> out;
    out.reserve(physical_count());
    for (PhysicalEntry entry : physical_slots()) {
        out.push_back(entry.kind == PhysicalEntry::Kind::Repeat ? std::string_view(repeated_[entry.n].key)
                                                                : std::string_view(key_order_[entry.n]));
    }
    return out;
}

std::vector<std::string_view> IniSection::registry_ids() const {
    std::vector<std::string_view> out;
    out.reserve(key_order_.size());
    for (const auto& key : key_order_) out.push_back(entries_.find(key)->second);
    return out;
}

std::vector<std::pair<std::string_view, std::string_view>> IniSection::raw_entries() const {
    std::vector<std::pair<std::string_view, std::string_view>> out;
    out.reserve(key_order_.size());
    for (const auto& key : key_order_) out.emplace_back(key, entries_.find(key)->second);
    return out;
}

void IniSection::set(std::string_view key, std::string_view value) {
    fresh_key_index_.reset();
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        key_order_.emplace_back(key);
        entries_.emplace(std::string(key), std::string(value));
    } else {
        it->second.assign(value);
    }
    if (auto p = projected_.find(key); p != projected_.end()) projected_.erase(p);
}

void IniSection::overlay(const IniSection& other) {
    for (const auto& key : other.key_order_) {
        auto it = other.entries_.find(key);
        if (it != other.entries_.end()) set(key, it->second);
    }
}

void IniSection::overlay_rules_pass(const IniSection& other) {
    for (const auto& key : other.key_order_) {
        auto v = other.get(key);
        if (!v) continue;
        fresh_key_index_.reset();
        auto it = entries_.find(key);
        if (it == entries_.end()) {
            key_order_.push_back(key);
            entries_.emplace(key, std::string(*v));
        } else {
            it->second.assign(*v);
        }
        auto p = projected_.find(key);
        if (p == projected_.end()) p = projected_.emplace(key, std::vector<std::string>{}).first;
        p->second.emplace_back(*v);
    }
}

const std::vector<std::string>* IniSection::projected_values(std::string_view key) const {
    if (projected_.empty()) return nullptr;
    auto it = projected_.find(key);
    if (it == projected_.end()) return nullptr;
    return &it->second;
}

std::pair<std::vector<std::pair<std::string_view, std::string_view>>, bool> IniSection::kept_entries(
    std::span<const std::string_view> excluded) const {
    std::vector<std::pair<std::string_view, std::string_view>> kept;
    const auto slots = physical_slots();
    kept.reserve(slots.size());
    for (PhysicalEntry entry : slots) {
        auto kv = physical_entry(entry);
        if (std::find(excluded.begin(), excluded.end(), kv.first) != excluded.end()) continue;
        kept.push_back(kv);
    }
    return {std::move(kept), !slots.empty()};
}

bool operator==(const IniSection& a, const IniSection& b) {
    return a.name_ == b.name_ && a.key_order_ == b.key_order_ && a.repeated_ == b.repeated_ &&
           a.fresh_key_index_ == b.fresh_key_index_ && a.entries_ == b.entries_ && a.projected_ == b.projected_;
}

// ---------------------------------------------------------------------------
// IniFile: parsing and lookups

IniFile IniFile::from_bytes(std::span<const std::uint8_t> bytes, IniDialect dialect) {
    std::size_t keep = 0;
    for (std::size_t i = bytes.size(); i > 0; --i) {
        if (bytes[i - 1] == '\n') {
            keep = i;
            break;
        }
    }
    auto kept = bytes.first(keep);
    bool ascii = true;
    for (auto b : kept) {
        if (b >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) return from_str(std::string_view(reinterpret_cast<const char*>(kept.data()), kept.size()), dialect);
    std::string text = util::classic::widen_bytes(kept);
    return from_str(text, dialect);
}

IniFile IniFile::from_str(std::string_view text, IniDialect dialect) {
    if (dialect == IniDialect::Ozzar) return ozzar_syntax::load_fresh(text);
    return classic_load(text);
}

IniFile IniFile::classic_load(std::string_view text) {
    IniFile doc;
    std::string scratch;
    bool have_current = false;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('\n', start);
        std::string_view raw = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (auto line = read_lines(raw, scratch)) {
            LexedLine lexed = lex_line(*line);
            if (lexed.kind == LexedLine::Kind::Header) {
                doc.sections_.emplace_back(std::string(lexed.first));
                have_current = true;
            } else if (lexed.kind == LexedLine::Kind::Entry && have_current) {
                doc.sections_.back().insert_initial(lexed.first, lexed.second);
            }
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    std::erase_if(doc.sections_, [](const IniSection& s) { return s.entries().empty(); });
    doc.rebuild_first_sections();
    SectionIndex index;
    index.reserve(doc.sections_.size());
    for (std::size_t i = 0; i < doc.sections_.size(); ++i) {
        doc.sections_[i].build_fresh_index();
        index.emplace_back(ini_name_crc(doc.sections_[i].name()), i);
    }
    util::classic::pointer_sort::sort_by(index, [](const auto& a, const auto& b) { return compare_crc(a.first, b.first); });
    doc.sorted_section_index_ = std::move(index);
    return doc;
}

std::optional<std::size_t> IniFile::section_position(std::string_view name) const {
    if (sorted_section_index_) {
        const auto* hit = index_search(*sorted_section_index_, ini_name_crc(name));
        if (!hit) return std::nullopt;
        return hit->second;
    }
    auto it = first_sections_.find(name);
    if (it == first_sections_.end()) return std::nullopt;
    return it->second;
}

const IniSection* IniFile::section(std::string_view name) const {
    auto pos = section_position(name);
    if (!pos || *pos >= sections_.size()) return nullptr;
    return &sections_[*pos];
}

IniSection* IniFile::section_mut(std::string_view name) {
    auto pos = section_position(name);
    if (!pos || *pos >= sections_.size()) return nullptr;
    return &sections_[*pos];
}

const IniSection& IniFile::section_or_empty(std::string_view name) const {
    const IniSection* s = section(name);
    return s ? *s : IniSection::empty();
}

std::vector<std::string_view> IniFile::section_names() const {
    std::vector<std::string_view> out;
    out.reserve(sections_.size());
    for (const auto& s : sections_) out.push_back(s.name());
    return out;
}

bool operator==(const IniFile& a, const IniFile& b) {
    return a.sections_ == b.sections_ && a.sorted_section_index_ == b.sorted_section_index_ &&
           a.first_sections_ == b.first_sections_ && a.source_size_ == b.source_size_ &&
           a.inherited_size_ == b.inherited_size_ && a.anonymous_entry_counter_ == b.anonymous_entry_counter_;
}

// ---------------------------------------------------------------------------
// IniFile: overlay, patch merge and projection

void IniFile::rebuild_first_sections() {
    first_sections_.clear();
    for (std::size_t i = 0; i < sections_.size(); ++i) first_sections_.try_emplace(sections_[i].name(), i);
}

namespace {

// Is the section at `pos` the first of its name in `doc`?
bool is_first_of_name(const IniFile& doc, std::size_t pos) {
    auto it = doc.first_sections().find(doc.sections()[pos].name());
    return it != doc.first_sections().end() && it->second == pos;
}

// Keeps one pair per distinct CRC (the one the classic search finds), in
// order, then inserts `pair` before the first pair whose CRC is not less.
template <typename T>
void reindex_with(std::vector<std::pair<std::int32_t, T>>& index, std::pair<std::int32_t, T> pair) {
    std::vector<std::pair<std::int32_t, T>> out;
    out.reserve(index.size() + 1);
    for (std::size_t i = 0; i < index.size();) {
        std::size_t j = i;
        while (j < index.size() && index[j].first == index[i].first) ++j;
        out.push_back(*index_search(index, index[i].first));
        i = j;
    }
    auto at = std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.first >= pair.first; });
    out.insert(at, pair);
    index = std::move(out);
}

}  // namespace

void IniFile::merge(const IniFile& other) {
    sorted_section_index_.reset();
    for (std::size_t pos = 0; pos < other.sections_.size(); ++pos) {
        if (!is_first_of_name(other, pos)) continue;
        const IniSection& s = other.sections_[pos];
        if (auto it = first_sections_.find(s.name()); it != first_sections_.end()) {
            sections_[it->second].overlay(s);
        } else {
            IniSection copy = s;
            IniAccess::drop_index(copy);
            first_sections_.emplace(copy.name(), sections_.size());
            sections_.push_back(std::move(copy));
        }
    }
}

void IniFile::merge_source_sections(const IniFile& patch, bool add_new) {
    if (patch.sections_.empty()) return;
    for (std::size_t pos = 0; pos < patch.sections_.size(); ++pos) {
        if (!is_first_of_name(patch, pos)) continue;
        const std::string& name = patch.sections_[pos].name();
        const IniSection* m = patch.section(name);
        ZARNIK_ASSERT(m != nullptr, "the name is one of patch's own sections");
        auto target_pos = section_position(name);
        if (target_pos && *target_pos < sections_.size()) {
            IniSection& t = sections_[*target_pos];
            for (const auto& key : m->key_order()) {
                auto v = m->get(key);
                if (!v) continue;
                IniAccess::patch_key(t, key, *v);
            }
        } else if (add_new) {
            std::size_t new_pos = sections_.size();
            sections_.push_back(*m);
            first_sections_.try_emplace(m->name(), new_pos);
            if (sorted_section_index_) reindex_with(*sorted_section_index_, {ini_name_crc(m->name()), new_pos});
        }
    }
}

void IniAccess::patch_key(IniSection& t, std::string_view key, std::string_view value) {
    if (!t.fresh_key_index_) {
        t.set(key, value);
        return;
    }
    const std::int32_t crc = ini_name_crc(key);
    const auto* hit = index_search(*t.fresh_key_index_, crc);
    if (hit) {
        PhysicalEntry entry = hit->second;
        if (entry.kind == PhysicalEntry::Kind::Repeat) {
            t.repeated_[entry.n].value.assign(value);
        } else {
            auto it = t.entries_.find(t.key_order_[entry.n]);
            ZARNIK_ASSERT(it != t.entries_.end(), "every key_order key has its entry");
            it->second.assign(value);
        }
        return;
    }
    reindex_with(*t.fresh_key_index_, {crc, PhysicalEntry::first(t.key_order_.size())});
    // The key is new by CRC, so it is new by text too (equal texts have equal CRCs).
    t.insert_initial(key, value);
}

void IniFile::merge_rules_projection(const IniFile& layer) {
    sorted_section_index_.reset();
    for (std::size_t pos = 0; pos < layer.sections_.size(); ++pos) {
        if (!is_first_of_name(layer, pos)) continue;
        const std::string& name = layer.sections_[pos].name();
        const IniSection* m = layer.section(name);
        ZARNIK_ASSERT(m != nullptr, "the name is one of patch's own sections");
        if (auto it = first_sections_.find(name); it != first_sections_.end()) {
            sections_[it->second].overlay_rules_pass(*m);
        } else {
            IniSection fresh{std::string(name)};
            fresh.overlay_rules_pass(*m);
            first_sections_.emplace(name, sections_.size());
            sections_.push_back(std::move(fresh));
        }
    }
}

void IniFile::replace_first_section(IniSection section) {
    sorted_section_index_.reset();
    if (auto it = first_sections_.find(section.name()); it != first_sections_.end()) {
        sections_[it->second] = std::move(section);
    } else {
        first_sections_.emplace(section.name(), sections_.size());
        sections_.push_back(std::move(section));
    }
}

IniFile IniFile::from_sections(std::vector<IniSection> sections) {
    IniFile doc;
    for (auto& s : sections) doc.replace_first_section(std::move(s));
    return doc;
}

}  // namespace zarnik::rules::ini
