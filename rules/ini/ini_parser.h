#pragma once
// INI documents of the classic dialect.
//
// Every INI text the engine reads (rules, art, AI, sound, theme, map, profile,
// mod and launcher files) becomes an `IniFile`: ordered `IniSection`s that
// keep every physical entry, duplicates included. Sections and keys are found
// the way the classic engine's CRC-sorted indexes found them: by the padded
// CRC of the name alone, with the classic quicksort deciding which of several
// equal names a lookup meets. Names are compared with case everywhere.
//
// Text is UTF-8 in which each byte of a classic file stands for the character
// of the same code (U+0000 to U+00FF); CRCs and the canonical text turn it
// back into bytes one per character.

#include "util/save/saved.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zarnik::rules::ini {

struct IniAccess;  // privileged access for the syntax, directive and saved-form modules

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using StringMap = std::unordered_map<std::string, std::string, StringHash, std::equal_to<>>;
using ProjectedMap = std::unordered_map<std::string, std::vector<std::string>, StringHash, std::equal_to<>>;
using PositionMap = std::unordered_map<std::string, std::size_t, StringHash, std::equal_to<>>;

// The signed CRC by which the classic indexes sort and search names: the
// padded archive CRC of the name's classic bytes (cut at a NUL), case kept.
std::int32_t ini_name_crc(std::string_view name);

// "none" or "<none>" in any ASCII case.
bool is_native_none_type_name(std::string_view text);

struct RepeatedEntry {
    std::string key;
    std::size_t ordinal = 0;  // position among all entries of the section when read
    std::string value;
    friend bool operator==(const RepeatedEntry&, const RepeatedEntry&) = default;
};

// One physical entry: the n-th key of the key order, or the n-th repeat.
struct PhysicalEntry {
    enum class Kind : std::uint8_t { First, Repeat };
    Kind kind = Kind::First;
    std::uint32_t n = 0;
    static PhysicalEntry first(std::size_t n) { return {Kind::First, static_cast<std::uint32_t>(n)}; }
    static PhysicalEntry repeat(std::size_t n) { return {Kind::Repeat, static_cast<std::uint32_t>(n)}; }
    friend bool operator==(const PhysicalEntry&, const PhysicalEntry&) = default;
};

using KeyIndex = std::vector<std::pair<std::int32_t, PhysicalEntry>>;
using SectionIndex = std::vector<std::pair<std::int32_t, std::size_t>>;

// The classic bisection over a CRC-sorted list: the first equal element it
// meets, not necessarily the first of a run.
template <typename T>
const std::pair<std::int32_t, T>* index_search(const std::vector<std::pair<std::int32_t, T>>& list,
                                               std::int32_t crc) {
    std::size_t base = 0;
    std::size_t size = list.size();
    while (size != 0) {
        std::size_t half = size / 2;
        std::size_t mid = base + half;
        std::int32_t at = list[mid].first;
        if (at > crc) {
            size = half;
        } else if (at < crc) {
            base = mid + 1;
            size = size - half - 1;
        } else {
            return &list[mid];
        }
    }
    return nullptr;
}

// One physical line split into its parts by the classic lexer.
struct LexedLine {
    enum class Kind : std::uint8_t { Ignored, Header, Entry };
    Kind kind = Kind::Ignored;
    std::string_view first;   // header name or key
    std::string_view second;  // header rest or value
};

// The per-line step: drops CRs, cuts at 511 characters and at a NUL. None
// for a line that is empty after the CR rules. May use scratch for the text.
std::optional<std::string_view> read_lines(std::string_view line, std::string& scratch);
LexedLine lex_line(std::string_view line);

// How a text is read: the classic loader, or the loader rules of the Ozzar
// extension (see ozzar_syntax.h). The dialect also decides a few readers'
// buffer sizes and value forms. Always the caller's choice: nothing here
// guesses it from the installed game.
enum class IniDialect : std::uint8_t { Classic, Ozzar };

// Outcome of checking a document's own Digest section.
enum class DigestCheck : std::uint8_t { NotChecked, Missing, Valid, Mismatch, Malformed };

// The saved form of a section: only what a reader needs after loading. The
// value saved for a key is the one lookup gives, so a key read more than once
// reads the same after a reload.
struct SavedSection {
    std::string name;
    std::map<std::string, std::string> entries;
    std::vector<std::string> key_order;
    std::map<std::string, std::vector<std::string>> projected_values;
    ZARNIK_SAVED(SavedSection, name, entries, key_order, projected_values)
};

class IniSection {
public:
    IniSection() = default;
    explicit IniSection(std::string name) : name_(std::move(name)) {}
    // The shared empty section (empty name, nothing in it).
    static const IniSection& empty();

    const std::string& name() const { return name_; }
    const std::vector<std::string>& key_order() const { return key_order_; }
    const std::vector<RepeatedEntry>& repeated_entries() const { return repeated_; }
    const std::optional<KeyIndex>& fresh_key_index() const { return fresh_key_index_; }
    const StringMap& entries() const { return entries_; }
    const ProjectedMap& projected_map() const { return projected_; }

    // Parsing.
    void insert_initial(std::string_view key, std::string_view value);
    void build_fresh_index();

    // Lookups. They only look: noting which keys a reading found is the
    // business of the caller's `ReadRecorder` (see `SectionReader`).
    std::optional<std::string_view> get(std::string_view key) const;
    bool contains(std::string_view key) const { return get(key).has_value(); }
    std::pair<std::string_view, std::string_view> physical_entry(PhysicalEntry entry) const;
    // Every physical entry in physical order (lines order for a parsed section).
    std::vector<PhysicalEntry> physical_slots() const;
    std::vector<std::string_view> physical_keys() const;
    std::vector<std::string_view> registry_ids() const;
    std::vector<std::pair<std::string_view, std::string_view>> raw_entries() const;
    std::size_t physical_count() const { return key_order_.size() + repeated_.size(); }

    // Overlays.
    void set(std::string_view key, std::string_view value);
    void overlay(const IniSection& other);
    void overlay_rules_pass(const IniSection& other);
    // The values a key took in successive rule layers, if it has any.
    const std::vector<std::string>* projected_values(std::string_view key) const;

    // Canonical text: the physical entries whose key is none of `excluded`,
    // and whether the section has any physical entry at all.
    std::pair<std::vector<std::pair<std::string_view, std::string_view>>, bool> kept_entries(
        std::span<const std::string_view> excluded) const;


    // Saved form: the section without repeats and without its classic index.
    using saved_type = SavedSection;
    SavedSection saved_view() const;
    // Refuses key orders that do not match the entries ("invalid saved INI key order").
    std::expected<void, std::string> saved_assign(SavedSection&& saved);

    friend bool operator==(const IniSection& a, const IniSection& b);

private:
    friend struct IniAccess;
    std::string name_;
    std::vector<std::string> key_order_;
    std::vector<RepeatedEntry> repeated_;
    std::optional<KeyIndex> fresh_key_index_;
    StringMap entries_;
    ProjectedMap projected_;
};

struct SavedIni {
    std::vector<IniSection> sections;
    ZARNIK_SAVED(SavedIni, sections)
};

class IniFile {
public:
    static IniFile empty() { return IniFile{}; }
    // Bytes are cut after their last line feed and widened one character per
    // byte when any is above 0x7F; the dialect picks the loader rules.
    static IniFile from_bytes(std::span<const std::uint8_t> bytes, IniDialect dialect);
    static IniFile from_str(std::string_view text, IniDialect dialect);
    static IniFile from_sections(std::vector<IniSection> sections);

    const std::vector<IniSection>& sections() const { return sections_; }
    std::vector<IniSection>& sections_mut() { return sections_; }
    const std::optional<SectionIndex>& sorted_section_index() const { return sorted_section_index_; }
    const PositionMap& first_sections() const { return first_sections_; }
    std::uint64_t source_size() const { return source_size_; }
    std::uint64_t inherited_size() const { return inherited_size_; }
    std::int32_t anonymous_entry_counter() const { return anonymous_entry_counter_; }

    std::optional<std::size_t> section_position(std::string_view name) const;
    const IniSection* section(std::string_view name) const;
    IniSection* section_mut(std::string_view name);
    const IniSection& section_or_empty(std::string_view name) const;
    std::vector<std::string_view> section_names() const;

    // Overlay, patch merge and rules projection.
    void merge(const IniFile& other);
    void merge_source_sections(const IniFile& patch, bool add_new);
    void merge_rules_projection(const IniFile& layer);
    void replace_first_section(IniSection section);
    void rebuild_first_sections();

    // Canonical text, digests and checksums.
    std::vector<std::uint8_t> save_to_pipe_without(std::optional<std::string_view> excluded_section,
                                                   std::span<const std::string_view> excluded_keys) const;
    std::uint32_t native_crc() const;
    std::uint32_t digest_checked_crc() const;
    std::string multiplayer_digest() const;
    std::string multiplayer_digest_without(std::span<const std::string_view> excluded_keys) const;
    std::uint64_t content_hash() const;
    DigestCheck verify_digest(bool applies) const;
    void remove_digest_for_checked_load();
    std::vector<std::string> differing_sections_without(const IniFile& other,
                                                        std::span<const std::string_view> excluded_keys) const;

    // Saved form: the sections; a loaded document finds sections by their first occurrence.
    using saved_type = SavedIni;
    SavedIni saved_view() const { return SavedIni{sections_}; }
    void saved_assign(SavedIni&& saved);

    friend bool operator==(const IniFile& a, const IniFile& b);

private:
    friend struct IniAccess;
    static IniFile classic_load(std::string_view text);
    std::vector<IniSection> sections_;
    std::optional<SectionIndex> sorted_section_index_;
    PositionMap first_sections_;
    std::uint64_t source_size_ = 0;
    std::uint64_t inherited_size_ = 0;
    std::int32_t anonymous_entry_counter_ = 0;
};

}  // namespace zarnik::rules::ini
