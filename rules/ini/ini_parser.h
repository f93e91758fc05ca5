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

#include "rules/ini/ini_value.h"
#include "util/save/saved.h"

#include <array>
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

    // Lookups. `get` records nothing; `value`, `raw_value` and `is_present`
    // note a found key in the thread's read recorder.
    std::optional<std::string_view> get(std::string_view key) const;
    std::optional<std::string_view> value(std::string_view key) const;
    std::optional<std::string_view> raw_value(std::string_view key) const { return value(key); }
    bool is_present(std::string_view key) const { return value(key).has_value(); }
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
    // The values a key took in successive rule layers (notes a found list).
    const std::vector<std::string>* projected_values(std::string_view key) const;

    // Canonical text: the physical entries whose key is none of `excluded`,
    // and whether the section has any physical entry at all.
    std::pair<std::vector<std::pair<std::string_view, std::string_view>>, bool> kept_entries(
        std::span<const std::string_view> excluded) const;

    // ---- Classic typed readers ----
    std::int32_t read_int(std::string_view key, std::int32_t def) const;
    std::optional<std::int32_t> read_int_value(std::string_view key) const;
    bool read_bool(std::string_view key, bool def) const;
    std::optional<bool> read_bool_value(std::string_view key) const;
    double read_double(std::string_view key, double def) const;
    std::uint64_t read_double_bits(std::string_view key, std::uint64_t def) const;
    float read_double_to_float(std::string_view key, float def) const;
    std::int32_t read_range(std::string_view key, std::int32_t def) const;
    std::int32_t read_speed(std::string_view key, std::int32_t def) const;
    std::int32_t read_techno_speed(std::string_view key, std::int32_t def) const;
    std::int32_t read_campaign_score_time(std::string_view key, std::int32_t def) const;
    std::int32_t read_talk_bubble_time(std::uint32_t def_frames) const;
    std::string read_string(std::string_view key, std::string_view def, std::size_t size) const;
    std::optional<std::string_view> read_name(std::string_view key, std::size_t size) const;
    std::optional<std::vector<std::string_view>> read_list(std::string_view key, std::size_t size) const;
    std::optional<std::vector<std::string_view>> read_trimmed_list(std::string_view key, std::size_t size) const;
    std::optional<std::vector<std::int32_t>> read_int_list(std::string_view key) const;
    std::string read_packed_text() const;
    std::vector<std::uint16_t> read_comma_hex_utf16(std::string_view key, std::span<const std::uint16_t> def,
                                                    std::size_t max) const;
    std::string read_object_alpha_image(std::string_view def) const;
    std::int32_t read_factory(std::string_view key, std::int32_t def) const;
    // `from_ini` maps a speed type name to its code (255 for an unknown name).
    std::int32_t read_speed_type(std::string_view key, std::int32_t def,
                                 const std::function<std::uint8_t(std::string_view)>& from_ini) const;
    std::int32_t read_edge(std::string_view key, std::int32_t def) const;
    std::int32_t read_techno_type_category(std::int32_t def) const;
    std::optional<std::string_view> read_action_name_with(std::string_view key,
                                                          std::span<const std::string_view> extra) const;
    // `find_index` gives a movie's index or -1 (for an empty or unknown name).
    std::int32_t read_movie(std::string_view key, std::int32_t def,
                            const std::function<std::int32_t(std::string_view)>& find_index) const;

    // ---- Composite readers ----
    using Pair = std::array<std::int32_t, 2>;
    using Triple = std::array<std::int32_t, 3>;
    using Rect = std::array<std::int32_t, 4>;  // x, y, width, height
    using Rgb = ini::ini_value::Rgb;
    Pair read_minmax(std::string_view key, Pair def) const;
    Triple read_coord3_fold(std::string_view key, Triple def) const;
    Triple read_coord_tokens(std::string_view key, Triple def) const;
    std::array<float, 3> read_float_tokens(std::string_view key, std::array<float, 3> def) const;
    Rect read_rect(std::string_view key, Rect def) const;
    std::optional<Pair> read_int_fields_present(std::string_view key, std::size_t size, std::optional<Pair> current,
                                                Pair fill) const;
    std::optional<Triple> read_int_fields_present(std::string_view key, std::size_t size,
                                                  std::optional<Triple> current, Triple fill) const;
    Rgb read_color_rgb(std::string_view key, Rgb def, Triple* scratch = nullptr) const;
    std::optional<std::vector<Rgb>> read_color_list(std::string_view key) const;
    std::int32_t read_color_scheme(std::string_view key, std::int32_t current,
                                   std::span<const std::string_view> scheme_names) const;
    std::int32_t read_houses_list(std::string_view key, std::int32_t def,
                                  std::span<const std::string_view> house_names) const;
    std::int32_t read_pip_with(std::string_view key, std::int32_t current, bool name_read) const;

    // ---- Generic readers for callers' own parse steps ----
    // The step gets the cut length, the current value and the cut, trimmed,
    // non-blank raw value.
    template <typename T, typename Step>
    T read_string_with(std::string_view key, std::size_t size, T current, Step step) const {
        if (size == 0) return current;
        const std::size_t cut = size - 1;
        auto apply = [&](std::string_view raw, T value) -> T {
            std::string_view v = ini::ini_value::strtrim_ascii(ini::ini_value::truncate_native_bytes(raw, cut));
            if (v.empty()) return value;
            return step(cut, std::move(value), v);
        };
        if (const auto* list = projected_values(key)) {
            for (const auto& raw : *list) current = apply(raw, std::move(current));
            return current;
        }
        if (auto raw = value(key)) return apply(*raw, std::move(current));
        return current;
    }
    template <typename T, typename Step>
    T read_double_with(std::string_view key, T current, Step step) const {
        if (const auto* list = projected_values(key)) {
            for (const auto& raw : *list) current = step(std::move(current), ini::ini_value::parse_read_double(raw));
            return current;
        }
        if (auto raw = value(key)) return step(std::move(current), ini::ini_value::parse_read_double(*raw));
        return current;
    }

    // The classic read protocol: fold `rule` over the projected values, or
    // apply it once to the found value (noting the read), else the default.
    template <typename T, typename Rule>
    T read_protocol(std::string_view key, T def, Rule rule) const {
        if (const auto* list = projected_values(key)) {
            for (const auto& raw : *list) def = rule(std::string_view(raw), std::move(def));
            return def;
        }
        if (auto raw = value(key)) return rule(*raw, std::move(def));
        return def;
    }

    // ---- Extension-dialect readers ----
    using Nullable32 = std::optional<std::int32_t>;
    std::int32_t read_ozzar_int(std::string_view key, std::int32_t def) const;
    bool read_ozzar_bool(std::string_view key, bool def) const;
    std::int32_t read_ozzar_leptons(std::string_view key, std::int32_t def) const;
    std::uint32_t read_ozzar_float_bits(std::string_view key, std::uint32_t def) const;
    std::uint64_t read_ozzar_double_bits(std::string_view key, std::uint64_t def) const;
    Triple read_ozzar_coord3(std::string_view key, Triple def) const;
    std::optional<std::vector<std::int32_t>> read_ozzar_int_list(std::string_view key) const;
    std::string read_ozzar_csf_label(std::string_view key, std::string_view def) const;
    std::optional<std::string> read_ozzar_pcx_filename(std::string_view key) const;
    std::int32_t read_ozzar_emp_threshold(std::string_view key, std::int32_t def) const;
    std::pair<Pair, std::uint8_t> read_ozzar_partial_int_pair(std::string_view key, Pair def,
                                                              std::uint8_t count) const;
    Nullable32 read_ozzar_nullable_int(std::string_view key, Nullable32 current) const;
    std::optional<bool> read_ozzar_nullable_bool(std::string_view key, std::optional<bool> current) const;
    std::optional<Rgb> read_ozzar_nullable_color(std::string_view key, std::optional<Rgb> current) const;
    std::optional<Triple> read_ozzar_nullable_coord3(std::string_view key, std::optional<Triple> current) const;
    Nullable32 read_ozzar_nullable_leptons(std::string_view key, Nullable32 current) const;
    std::optional<std::uint64_t> read_ozzar_nullable_double_bits(std::string_view key,
                                                                 std::optional<std::uint64_t> current) const;
    std::int32_t read_ozzar_mouse_cursor(std::string_view key, std::int32_t def,
                                         std::span<const std::string_view> cursor_names) const;
    std::int32_t read_ozzar_color_scheme_index(std::string_view key, std::int32_t def,
                                               std::span<const std::string_view> color_names) const;
    std::int32_t read_pellux_int(std::string_view key, std::int32_t def) const;
    Pair read_pellux_int_pair(std::string_view key, Pair def) const;
    Triple read_pellux_coord3(std::string_view key, Triple def) const;
    Rgb read_pellux_color(std::string_view key, Rgb def) const;
    double read_pellux_double(std::string_view key, double def) const;
    Nullable32 read_pellux_nullable_int(std::string_view key, Nullable32 current) const;
    std::optional<bool> read_pellux_nullable_bool(std::string_view key, std::optional<bool> current) const;
    std::optional<Rgb> read_pellux_nullable_color(std::string_view key, std::optional<Rgb> current) const;
    std::optional<Triple> read_pellux_nullable_coord3(std::string_view key, std::optional<Triple> current) const;
    std::optional<double> read_pellux_nullable_double(std::string_view key, std::optional<double> current) const;
    std::optional<Pair> read_pellux_nullable_int_pair(std::string_view key, std::optional<Pair> current) const;
    // The Pellux nullable scheme: reset words unset; otherwise `parse` decides
    // (a value it refuses keeps the current one).
    template <typename T, typename Parse>
    std::optional<T> read_pellux_nullable_with(std::string_view key, std::optional<T> current, Parse parse) const {
        return read_string_with(key, 2048, std::move(current),
                                [&](std::size_t, std::optional<T> cur, std::string_view v) -> std::optional<T> {
                                    if (is_pellux_reset_word(v)) return std::nullopt;
                                    std::optional<T> parsed = parse(v);
                                    return parsed ? std::move(parsed) : std::move(cur);
                                });
    }
    Triple read_thrane_coord3(std::string_view key, Triple def) const;

    static bool is_pellux_reset_word(std::string_view v);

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
    static IniFile from_bytes(std::span<const std::uint8_t> bytes);
    static IniFile from_str(std::string_view text);
    // The classic reading whatever the thread's Ozzar mode.
    static IniFile from_str_classic(std::string_view text);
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
    std::vector<IniSection> sections_;
    std::optional<SectionIndex> sorted_section_index_;
    PositionMap first_sections_;
    std::uint64_t source_size_ = 0;
    std::uint64_t inherited_size_ = 0;
    std::int32_t anonymous_entry_counter_ = 0;
};

}  // namespace zarnik::rules::ini
