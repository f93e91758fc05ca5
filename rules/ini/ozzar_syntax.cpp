#include "rules/ini/ozzar_syntax.h"

#include "rules/ini/ini_access.h"
#include "rules/ini/ini_value.h"
#include "rules/rules_log.h"
#include "util/classic/string_routines.h"
#include "util/classic/pointer_sort.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace zarnik::rules::ini::ozzar_syntax {

namespace {

constexpr std::uint64_t kMinCopyBudget = 1u << 20;
constexpr std::uint64_t kMaxCopyBudget = 32u << 20;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

void classic_sort(SectionIndex& entries) {
    util::classic::pointer_sort::sort_by(entries, [](const auto& a, const auto& b) {
        return a.first < b.first ? -1 : (a.first > b.first ? 1 : 0);
    });
}

// Key CRC -> key text of one section being written.
using KeyCrcMap = std::unordered_map<std::int32_t, std::string>;

void replace_entry(IniSection& section, KeyCrcMap& crcs, std::string_view key, std::string_view value) {
    auto& key_order = IniAccess::key_order(section);
    auto& entries = IniAccess::entries(section);
    auto [it, inserted] = crcs.try_emplace(ini_name_crc(key));
    if (!inserted) {
        const std::string& old = it->second;
        if (auto e = entries.find(old); e != entries.end()) entries.erase(e);
        std::erase(key_order, old);
    }
    it->second.assign(key);
    key_order.emplace_back(key);
    entries.insert_or_assign(std::string(key), std::string(value));
}

KeyCrcMap crc_map_of(const IniSection& section) {
    KeyCrcMap map;
    for (const auto& key : section.key_order()) map[ini_name_crc(key)] = key;
    return map;
}

// One load's working state over a document.
struct Loader {
    IniFile& doc;
    LiveSectionIndex index;
    std::unordered_map<std::size_t, KeyCrcMap> touched;

    void put_string(std::string_view section_name, std::string_view key, std::string_view value) {
        const std::int32_t crc = ini_name_crc(section_name);
        auto& sections = IniAccess::sections(doc);
        std::size_t pos;
        if (auto found = index.find(crc)) {
            pos = *found;
        } else {
            pos = sections.size();
            sections.emplace_back(std::string(section_name));
            index.add(crc, pos);
        }
        auto t = touched.find(pos);
        if (t == touched.end()) t = touched.emplace(pos, crc_map_of(sections[pos])).first;
        replace_entry(sections[pos], t->second, key, value);
    }

    void link(std::optional<IniSection>& reading) {
        if (!reading) return;
        if (!reading->entries().empty()) {
            auto& sections = IniAccess::sections(doc);
            std::int32_t crc = ini_name_crc(reading->name());
            sections.push_back(std::move(*reading));
            index.add(crc, sections.size() - 1);
        }
        reading.reset();
    }

    void copy_section(std::size_t parent_pos, std::string_view child) {
        const IniSection& parent = doc.sections()[parent_pos];
        std::uint64_t sum = 0;
        std::vector<std::pair<std::string, std::string>> copies;
        for (PhysicalEntry e : parent.physical_slots()) {
            auto [k, v] = parent.physical_entry(e);
            sum = saturating_add(sum, saturating_add(k.size(), v.size()));
            copies.emplace_back(k, v);
        }
        const std::uint64_t source = doc.source_size();
        const std::uint64_t budget =
            source > kMaxCopyBudget / 64 ? kMaxCopyBudget : std::clamp(source * 64, kMinCopyBudget, kMaxCopyBudget);
        const std::uint64_t total = saturating_add(doc.inherited_size(), sum);
        if (total > budget) {
            rules_log::warn(rules_log::kOzzarSyntaxTarget,
                            fmt::format("Section '{}' does not inherit from '{}': the INI's inherited sections "
                                        "exceed ZARN's copy limit.",
                                        child, parent.name()));
            return;
        }
        IniAccess::inherited_size(doc) = total;
        for (const auto& [k, v] : copies) put_string(child, k, v);
    }

    void finish() {
        IniAccess::sorted_index(doc) = std::move(index).store();
        auto& sections = IniAccess::sections(doc);
        for (const auto& [pos, map] : touched) sections[pos].build_fresh_index();
        doc.rebuild_first_sections();
    }
};

// Blanks of the parent reference: U+0001 to U+0020 and U+0080 to U+00FF.
std::size_t skip_blanks(std::string_view text, std::size_t pos) {
    while (pos < text.size()) {
        auto c = static_cast<unsigned char>(text[pos]);
        if (c >= 0x01 && c <= 0x20) {
            ++pos;
        } else if ((c == 0xC2 || c == 0xC3) && pos + 1 < text.size() &&
                   (static_cast<unsigned char>(text[pos + 1]) & 0xC0) == 0x80) {
            pos += 2;
        } else {
            break;
        }
    }
    return pos;
}

std::string_view trim_blanks_end(std::string_view text) {
    while (!text.empty()) {
        auto c = static_cast<unsigned char>(text.back());
        if (c >= 0x01 && c <= 0x20) {
            text.remove_suffix(1);
        } else if (text.size() >= 2 && (c & 0xC0) == 0x80 &&
                   (static_cast<unsigned char>(text[text.size() - 2]) == 0xC2 ||
                    static_cast<unsigned char>(text[text.size() - 2]) == 0xC3)) {
            text.remove_suffix(2);
        } else {
            break;
        }
    }
    return text;
}

template <typename F>
void for_each_line(std::string_view text, F&& f) {
    std::string scratch;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('\n', start);
        std::string_view raw = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (auto line = read_lines(raw, scratch)) f(lex_line(*line));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// LiveSectionIndex

LiveSectionIndex LiveSectionIndex::resume(const IniFile& doc) {
    LiveSectionIndex index;
    if (doc.sorted_section_index()) {
        index.entries_ = *doc.sorted_section_index();
    } else {
        for (std::size_t i = 0; i < doc.sections().size(); ++i) {
            index.entries_.emplace_back(ini_name_crc(doc.sections()[i].name()), i);
        }
        classic_sort(index.entries_);
    }
    index.sorted_ = true;
    index.sorted_prefix_ = index.entries_.size();
    std::size_t mark = 0;
    if (!index.entries_.empty()) {
        mark = 10;
        while (mark < index.entries_.size()) mark *= 2;
    }
    index.growth_mark_ = mark;
    for (const auto& [crc, pos] : index.entries_) {
        if (!index.crcs_.insert(crc).second) index.duplicates_ = true;
    }
    return index;
}

void LiveSectionIndex::add(std::int32_t crc, std::size_t position) {
    const std::size_t count = entries_.size();
    if (count == growth_mark_) {
        growth_mark_ += count < 11 ? 10 : count;
        last_hit_.reset();
    }
    entries_.emplace_back(crc, position);
    if (!crcs_.insert(crc).second) duplicates_ = true;
    sorted_ = false;
}

void LiveSectionIndex::sort() {
    if (!duplicates_) {
        // Distinct keys have one sorted order, whatever algorithm finds it:
        // sort the new tail and merge it in instead of sorting everything.
        auto mid = entries_.begin() + static_cast<std::ptrdiff_t>(sorted_prefix_);
        std::sort(mid, entries_.end());
        SectionIndex merged;
        merged.reserve(entries_.size());
        std::merge(entries_.begin(), mid, mid, entries_.end(), std::back_inserter(merged));
        entries_ = std::move(merged);
    } else {
        classic_sort(entries_);
    }
    sorted_prefix_ = entries_.size();
    sorted_ = true;
}

std::optional<std::size_t> LiveSectionIndex::find(std::int32_t crc) {
    if (entries_.empty()) return std::nullopt;
    if (last_hit_ && *last_hit_ < entries_.size() && entries_[*last_hit_].first == crc) {
        return entries_[*last_hit_].second;
    }
    if (!sorted_) {
        sort();
        last_hit_.reset();
    }
    std::size_t base = 0;
    std::size_t n = entries_.size();
    while (n != 0) {
        std::size_t mid = base + n / 2;
        if (entries_[mid].first > crc) {
            n = n / 2;
        } else if (entries_[mid].first < crc) {
            base = mid + 1;
            n = n - n / 2 - 1;
        } else {
            last_hit_ = mid;
            return entries_[mid].second;
        }
    }
    return std::nullopt;
}

SectionIndex LiveSectionIndex::store() && {
    if (!sorted_) sort();
    return std::move(entries_);
}

// ---------------------------------------------------------------------------
// Loads

std::optional<std::size_t> pre_process(LiveSectionIndex& index, std::string_view rest) {
    std::size_t pos = skip_blanks(rest, 0);
    if (pos >= rest.size() || rest[pos] != ':') return std::nullopt;
    pos = skip_blanks(rest, pos + 1);
    if (pos >= rest.size() || rest[pos] != '[') return std::nullopt;
    pos = skip_blanks(rest, pos + 1);
    std::size_t end = rest.find_first_of("];", pos);
    if (end == std::string_view::npos || rest[end] == ';') return std::nullopt;
    std::string_view name = trim_blanks_end(rest.substr(pos, end - pos));
    if (name.empty()) return std::nullopt;
    if (auto found = index.find(ini_name_crc(name))) return found;
    rules_log::warn(rules_log::kOzzarSyntaxTarget,
                    fmt::format("An INI section inherits from section '{}', which doesn't exist or has not been "
                                "parsed yet.",
                                name));
    return std::nullopt;
}

IniFile load_fresh(std::string_view text) {
    IniFile doc;
    IniAccess::source_size(doc) = text.size();
    Loader loader{doc, LiveSectionIndex{}, {}};
    std::optional<IniSection> reading;
    KeyCrcMap reading_crcs;
    for_each_line(text, [&](const LexedLine& lexed) {
        if (lexed.kind == LexedLine::Kind::Header) {
            loader.link(reading);
            if (auto parent = pre_process(loader.index, lexed.second)) loader.copy_section(*parent, lexed.first);
            reading.emplace(std::string(lexed.first));
            reading_crcs.clear();
        } else if (lexed.kind == LexedLine::Kind::Entry && reading) {
            if (lexed.first == "+") {
                std::string key = fmt::format("var_{}", IniAccess::anonymous_counter(doc)++);
                replace_entry(*reading, reading_crcs, key, lexed.second);
            } else {
                replace_entry(*reading, reading_crcs, lexed.first, lexed.second);
            }
        }
    });
    loader.link(reading);
    IniAccess::sorted_index(doc) = std::move(loader.index).store();
    for (auto& section : IniAccess::sections(doc)) section.build_fresh_index();
    doc.rebuild_first_sections();
    return doc;
}

IniSection load_into(IniFile& target, std::span<const std::uint8_t> bytes, std::string_view include_section) {
    std::size_t split = 0;
    for (std::size_t i = bytes.size(); i > 0; --i) {
        if (bytes[i - 1] == '\n') {
            split = i;
            break;
        }
    }
    IniAccess::source_size(target) = saturating_add(target.source_size(), bytes.size());
    Loader loader{target, LiveSectionIndex::resume(target), {}};
    IniSection result{std::string(include_section)};
    KeyCrcMap result_crcs;
    std::optional<std::string> current;
    bool stopped = false;

    auto read_part = [&](std::span<const std::uint8_t> part, bool terminated) {
        const std::string text = util::classic::widen_bytes(part);
        for_each_line(text, [&](const LexedLine& lexed) {
            if (stopped) return;
            if (lexed.kind == LexedLine::Kind::Header) {
                std::optional<std::size_t> parent;
                if (current) parent = pre_process(loader.index, lexed.second);
                if (!terminated) {
                    stopped = true;
                    return;
                }
                if (parent) loader.copy_section(*parent, lexed.first);
                current = std::string(lexed.first);
            } else if (lexed.kind == LexedLine::Kind::Entry && current) {
                std::string key(lexed.first);
                std::string_view value = lexed.second;
                if (key == "+") {
                    key = fmt::format("var_{}", IniAccess::anonymous_counter(target)++);
                    value = ini::ini_value::truncate_native_bytes(value, key.size() >= 510 ? 0 : 510 - key.size());
                }
                loader.put_string(*current, key, value);
                if (*current == include_section) replace_entry(result, result_crcs, key, value);
            }
        });
    };
    read_part(bytes.first(split), true);
    if (split < bytes.size()) read_part(bytes.subspan(split), false);
    loader.finish();
    return result;
}

}  // namespace zarnik::rules::ini::ozzar_syntax
