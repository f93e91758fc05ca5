#pragma once
// CSF string tables: labels mapped to UTF-16 texts, with the override and
// fallback layers of the interface language catalog, the extension's ordered
// form with its supplement files, and the filling of printf-style templates.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "assets/store/asset_error.h"
#include "util/save/lookup_hash.h"

namespace zarnik::assets::formats {

struct CsfText {
    // Shown text: the stored text with its spaces normalised.
    std::string text;
    // The stored text as decoded.
    std::string source_text;
    // The label as it stood in the file, in its letter case.
    std::string label;
    bool operator==(const CsfText&) const = default;
};

// Upper-cased label -> text; a string_view finds without a copy.
template <typename V>
using CsfLabelMap = std::unordered_map<std::string, V, util::save::lookup_hash::Hash<std::string>, std::equal_to<>>;

// (upper-cased label, text); an absent text is a label cleared by a supplement.
using CsfLabelEntry = std::pair<std::string, std::optional<CsfText>>;

struct CsfEntries {
    using Hashed = CsfLabelMap<std::optional<CsfText>>;
    // Kept in label order, searched by binary search.
    using Ordered = std::vector<CsfLabelEntry>;
    std::variant<Hashed, Ordered> form;

    bool ordered() const { return std::holds_alternative<Ordered>(form); }
};

struct CsfFile {
    static constexpr std::uint32_t kMagic = 0x43534620;  // " FSC"
    static constexpr std::uint32_t kLabelTag = 0x4c424c20;  // " LBL"
    static constexpr std::uint32_t kValueTag = 0x53545220;  // " RTS"
    static constexpr std::uint32_t kExtraValueTag = 0x53545257;  // "WRTS"
    static constexpr std::size_t kHeaderSize = 24;

    CsfLabelMap<CsfText> overrides;
    CsfLabelMap<CsfText> fallbacks;
    CsfEntries table;
    std::uint32_t version = 0;
    std::uint32_t language = 0;

    // A hashed table with both layers empty; ParseError "CSF" on a bad header.
    static std::expected<CsfFile, store::AssetError> from_bytes(std::span<const std::uint8_t> bytes);

    // --- lookups ---
    // Override layer, then the active table, then the fallback layer; the
    // label matches ignoring the case of ASCII letters.
    const CsfText* lookup_text(std::string_view label) const;
    // The literal text of a "NOSTR:" label (ordered form only), else the found text.
    std::optional<std::string> get(std::string_view label) const;
    // As `get`, else "MISSING:'<label>'".
    std::string text(std::string_view label) const;
    // (upper-cased label, text) of every label of the active table that has a
    // text; the layers are not included. List order in the ordered form.
    std::vector<std::pair<std::string_view, std::string_view>> entries() const;

    // --- localization layers ---
    void set_fallback(std::string_view label, std::string_view text);
    void set_override(std::string_view label, std::string_view text);
    void clear_localization();

    // --- the active table ---
    // "iv2.csf" in the classic launch mode, else "iv2md.csf".
    static std::string active_csf_name();
    // The active table and the names of the files applied to it (see the .cpp).
    // `fetch` gives a file's bytes by name, or nothing.
    using Fetch = std::function<std::optional<std::span<const std::uint8_t>>(std::string_view)>;
    static std::expected<std::pair<CsfFile, std::vector<std::string>>, store::AssetError> load_active_from(
        const Fetch& fetch, bool ozzar);
    template <typename Store>
    static std::expected<std::pair<CsfFile, std::vector<std::string>>, store::AssetError> load_active(const Store& store,
                                                                                             bool ozzar) {
        return load_active_from([&](std::string_view name) { return store.get_ref(name); }, ozzar);
    }
    // (file name, any-language) of the supplement files, in the order they apply.
    static std::vector<std::pair<std::string, bool>> ozzar_candidates(const CsfFile& table);
    // Applies one supplement; true when accepted. The table must be ordered.
    static bool append_ozzar(CsfFile& table, std::span<const std::uint8_t> bytes, bool any_language);
};

namespace csf_file {

// The label key: ASCII a-z upper-cased, every other byte kept.
std::string label_key(std::string_view label);

// One value record at `offset`: its text and the offset just past it; nothing
// when the tag is unknown or the record runs past the data.
std::optional<std::pair<CsfText, std::size_t>> parse_value(std::span<const std::uint8_t> bytes, std::size_t offset,
                                                           std::string_view label);
// Bit-inverted UTF-16LE to text, normalised and as stored.
CsfText decode_csf_string(std::span<const std::uint8_t> stored, std::string_view label);

// A layer text: `text` and `source_text` are the text as given.
CsfText localized(std::string_view key, std::string_view text);
// At most the first 101 characters.
std::string ozzar_dynamic_text(std::string_view text);

// A template argument: a text or a number.
using CsfArg = std::variant<std::string, std::int64_t>;
// Fills %d/%i/%u, %s/%S and %% placeholders the way the classic texts expect.
std::string format_csf(std::string_view format, std::span<const CsfArg> args);
// The display name of a rule type from its UIName label.
std::string type_ui_name(std::optional<std::string_view> label, const CsfFile* table);

}  // namespace csf_file
}  // namespace zarnik::assets::formats
