#include "assets/formats/csf_file.h"

#include <algorithm>

#include <fmt/format.h>

#include "assets/store/asset_log.h"
#include "assets/formats/ozzar_labels.h"
#include "util/fatal.h"
#include "util/platform/iv2_launch.h"
#include "util/classic/string_routines.h"
#include "util/codecs/read_helpers.h"
#include "util/text/utf8.h"
#include "util/text/ascii.h"
#include "util/error.h"

namespace zarnik::assets::formats {
namespace {

constexpr std::string_view kTarget = "zarnik_assets::assets::csf_file";
constexpr std::string_view kLiteralPrefix = "NOSTR:";

store::AssetError csf_error(std::string detail) { return store::AssetError::parse_error("CSF", std::move(detail)); }

// One label record's head: its name and where its values begin.
struct LabelRecord {
    std::string name;
    std::uint32_t value_count = 0;
    std::size_t values_at = 0;
};

// Nothing ends the reading: too few bytes for the head, another tag, or a
// name running past the data.
std::optional<LabelRecord> read_label_record(std::span<const std::uint8_t> bytes, std::size_t at) {
    if (at > bytes.size() || bytes.size() - at < 12) return std::nullopt;
    if (*util::codecs::read_u32_le(bytes, at) != CsfFile::kLabelTag) return std::nullopt;
    LabelRecord record;
    record.value_count = *util::codecs::read_u32_le(bytes, at + 4);
    const std::uint32_t name_length = *util::codecs::read_u32_le(bytes, at + 8);
    if (bytes.size() - at - 12 < name_length) return std::nullopt;
    record.name = util::classic::widen_bytes(bytes.subspan(at + 12, name_length));
    record.values_at = at + 12 + name_length;
    return record;
}

}  // namespace

namespace csf_file {

std::string label_key(std::string_view label) {
    return util::text::ascii::upper(label);
}

CsfText decode_csf_string(std::span<const std::uint8_t> stored, std::string_view label) {
    // One pass over the code units builds both texts. Surrogates are neither
    // TAB, LF nor space, so normalising whole characters equals normalising
    // the units.
    CsfText out;
    const std::size_t units = stored.size() / 2;
    out.source_text.reserve(units);
    out.text.reserve(units);
    bool line_start = true;
    const auto unit_at = [&](std::size_t i) {
        return static_cast<std::uint16_t>(static_cast<std::uint8_t>(~stored[2 * i]) |
                                          (static_cast<std::uint8_t>(~stored[2 * i + 1]) << 8));
    };
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint16_t u = unit_at(i);
        if (u < 0x80) {
            const char c = static_cast<char>(u);
            out.source_text += c;
            if (u == 9 || u == 10) {
                if (!out.text.empty() && out.text.back() == ' ') out.text.pop_back();
                out.text += c;
                line_start = true;
            } else if (u == 32) {
                if (!line_start && (out.text.empty() || out.text.back() != ' ')) out.text += c;
            } else {
                out.text += c;
                line_start = false;
            }
            continue;
        }
        char32_t c = u;
        if (u >= 0xD800 && u <= 0xDBFF) {
            const std::uint16_t next = i + 1 < units ? unit_at(i + 1) : 0;
            if (next >= 0xDC00 && next <= 0xDFFF) {
                c = 0x10000 + ((char32_t{u} - 0xD800) << 10) + (char32_t{next} - 0xDC00);
                ++i;
            } else {
                c = 0xFFFD;
            }
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            c = 0xFFFD;
        }
        util::text::utf8::append(out.source_text, c);
        util::text::utf8::append(out.text, c);
        line_start = false;
    }
    if (!out.text.empty() && out.text.back() == ' ') out.text.pop_back();
    out.label = std::string(label);
    return out;
}

std::optional<std::pair<CsfText, std::size_t>> parse_value(std::span<const std::uint8_t> bytes, std::size_t offset,
                                                           std::string_view label) {
    const auto tag = util::codecs::read_u32_le(bytes, offset);
    if (!tag || (*tag != CsfFile::kValueTag && *tag != CsfFile::kExtraValueTag)) return std::nullopt;
    const auto count = util::codecs::read_u32_le(bytes, offset + 4);
    if (!count) return std::nullopt;
    const std::uint64_t text_bytes = 2 * std::uint64_t{*count};
    if (bytes.size() - offset - 8 < text_bytes) return std::nullopt;
    std::uint64_t next = offset + 8 + text_bytes;
    if (*tag == CsfFile::kExtraValueTag) {
        const auto extra = util::codecs::read_u32_le(bytes, next);
        if (!extra) return std::nullopt;
        next += 4 + std::uint64_t{*extra};
        if (next > bytes.size()) return std::nullopt;
    }
    return std::pair{decode_csf_string(bytes.subspan(offset + 8, text_bytes), label), static_cast<std::size_t>(next)};
}

CsfText localized(std::string_view key, std::string_view text) {
    return CsfText{std::string(text), std::string(text), label_key(key)};
}

std::string ozzar_dynamic_text(std::string_view text) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<std::uint8_t>(text[i]) & 0xC0) == 0x80) continue;
        if (characters == 101) return std::string(text.substr(0, i));
        ++characters;
    }
    return std::string(text);
}

}  // namespace csf_file

std::expected<CsfFile, store::AssetError> CsfFile::from_bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeaderSize) {
        return std::unexpected(csf_error(fmt::format("file too small: {} bytes (minimum {})", bytes.size(), kHeaderSize)));
    }
    const std::uint32_t magic = *util::codecs::read_u32_le(bytes, 0);
    if (magic != kMagic) {
        return std::unexpected(
            csf_error(fmt::format("bad header magic: 0x{:08X} (expected 0x{:08X})", magic, kMagic)));
    }
    const std::uint32_t label_count = *util::codecs::read_u32_le(bytes, 8);
    const std::uint32_t string_count = *util::codecs::read_u32_le(bytes, 12);
    if (label_count == 0 || string_count == 0) {
        return std::unexpected(csf_error("header label and string counts must both be nonzero"));
    }
    CsfFile out;
    out.version = *util::codecs::read_u32_le(bytes, 4);
    out.language = out.version >= 2 ? *util::codecs::read_u32_le(bytes, 20) : 0;

    CsfEntries::Hashed table;
    table.reserve(std::min<std::size_t>(label_count, bytes.size() / 22));
    std::size_t at = kHeaderSize;
    while (at < bytes.size()) {
        const auto record = read_label_record(bytes, at);
        if (!record) break;
        at = record->values_at;
        std::optional<CsfText> chosen;
        std::optional<CsfText> last;
        bool damaged = false;
        for (std::uint32_t v = 0; v < record->value_count; ++v) {
            auto value = formats::csf_file::parse_value(bytes, at, record->name);
            if (!value) {
                damaged = true;
                break;
            }
            at = value->second;
            if (!chosen && !value->first.text.empty()) chosen = std::move(value->first);
            else if (!chosen) last = std::move(value->first);
        }
        if (damaged) break;
        CsfText text = chosen ? std::move(*chosen)
                       : last ? std::move(*last)
                              : CsfText{std::string(), std::string(), record->name};
        table.insert_or_assign(formats::csf_file::label_key(record->name), std::move(text));
    }
    store::log::record(store::log::Level::Info, kTarget, "CSF: parsed {} entries (version={}, language={})", table.size(),
                out.version, out.language);
    out.table.form = std::move(table);
    return out;
}

const CsfText* CsfFile::lookup_text(std::string_view label) const {
    const std::string key = formats::csf_file::label_key(label);
    if (const auto it = overrides.find(key); it != overrides.end()) return &it->second;
    if (const auto* hashed = std::get_if<CsfEntries::Hashed>(&table.form)) {
        if (const auto it = hashed->find(key); it != hashed->end() && it->second) return &*it->second;
    } else {
        const auto& list = std::get<CsfEntries::Ordered>(table.form);
        if (const auto at = formats::csf_file::ozzar_labels::find(list, key); at && list[*at].second) return &*list[*at].second;
    }
    if (const auto it = fallbacks.find(key); it != fallbacks.end()) return &it->second;
    return nullptr;
}

std::optional<std::string> CsfFile::get(std::string_view label) const {
    if (table.ordered() && label.starts_with(kLiteralPrefix)) {
        return formats::csf_file::ozzar_dynamic_text(label.substr(kLiteralPrefix.size()));
    }
    if (const CsfText* found = lookup_text(label)) return found->text;
    return std::nullopt;
}

std::string CsfFile::text(std::string_view label) const {
    if (auto found = get(label)) return std::move(*found);
    std::string marker = fmt::format("MISSING:'{}'", label);
    return table.ordered() ? formats::csf_file::ozzar_dynamic_text(marker) : marker;
}

std::vector<std::pair<std::string_view, std::string_view>> CsfFile::entries() const {
    std::vector<std::pair<std::string_view, std::string_view>> out;
    std::visit(
        [&](const auto& form) {
            out.reserve(form.size());
            for (const auto& [key, value] : form)
                if (value) out.emplace_back(key, value->text);
        },
        table.form);
    return out;
}

void CsfFile::set_fallback(std::string_view label, std::string_view text) {
    fallbacks.insert_or_assign(formats::csf_file::label_key(label), formats::csf_file::localized(label, text));
}

void CsfFile::set_override(std::string_view label, std::string_view text) {
    overrides.insert_or_assign(formats::csf_file::label_key(label), formats::csf_file::localized(label, text));
}

void CsfFile::clear_localization() {
    overrides.clear();
    fallbacks.clear();
}

std::string CsfFile::active_csf_name() { return util::platform::iv2_launch::enabled() ? "iv2.csf" : "iv2md.csf"; }

std::vector<std::pair<std::string, bool>> CsfFile::ozzar_candidates(const CsfFile& table) {
    static constexpr const char* kCodes[] = {"us", "uk", "ge", "fr", "sp", "it", "ja", "jb", "ko", "ch"};
    std::vector<std::pair<std::string, bool>> out;
    out.reserve(102);
    out.emplace_back("ozzar.csf", true);
    out.emplace_back(fmt::format("ozzar_{}.csf", table.language <= 9 ? kCodes[table.language] : "us"), false);
    for (int n = 0; n < 100; ++n) out.emplace_back(fmt::format("stringtable{:02}.csf", n), false);
    return out;
}

bool CsfFile::append_ozzar(CsfFile& table, std::span<const std::uint8_t> bytes, bool any_language) {
    if (bytes.size() < kHeaderSize || *util::codecs::read_u32_le(bytes, 0) != kMagic ||
        static_cast<std::int32_t>(*util::codecs::read_u32_le(bytes, 4)) < 2) {
        return false;
    }
    const std::uint32_t language = *util::codecs::read_u32_le(bytes, 20);
    if (!any_language && language != 0xFFFFFFFFu && language != table.language) return false;
    auto* list = std::get_if<CsfEntries::Ordered>(&table.table.form);
    ZARNIK_ASSERT(list != nullptr, "string table supplements belong to the active ordered table");

    std::size_t at = kHeaderSize;
    while (at < bytes.size()) {
        const auto record = read_label_record(bytes, at);
        if (!record) break;
        at = record->values_at;
        std::string key = formats::csf_file::label_key(record->name);
        std::size_t index;
        if (const auto found = formats::csf_file::ozzar_labels::find(*list, key)) {
            index = *found;
        } else {
            index = list->size();
            list->emplace_back(std::move(key), std::nullopt);
        }
        (*list)[index].second.reset();
        bool damaged = false;
        for (std::uint32_t v = 0; v < record->value_count; ++v) {
            auto value = formats::csf_file::parse_value(bytes, at, record->name);
            if (!value) {
                damaged = true;
                break;
            }
            at = value->second;
            if (v == 0) (*list)[index].second = std::move(value->first);
        }
        if (damaged) break;
    }
    formats::csf_file::ozzar_labels::sort(*list, list->size(), list->size());
    return true;
}

std::expected<std::pair<CsfFile, std::vector<std::string>>, store::AssetError> CsfFile::load_active_from(const Fetch& fetch,
                                                                                                bool ozzar) {
    const std::string name = active_csf_name();
    const auto bytes = fetch(name);
    if (!bytes) return std::unexpected(store::AssetError::asset_not_found(name));
    ZARNIK_TRY_ASSIGN(auto table, from_bytes(*bytes));
    std::vector<std::string> applied;

    if (util::platform::iv2_launch::enabled()) {
        if (const auto expansion_bytes = fetch("iv2md.csf")) {
            if (auto expansion = from_bytes(*expansion_bytes)) {
                auto& active = std::get<CsfEntries::Hashed>(table.table.form);
                std::size_t adopted = 0;
                for (auto& [key, text] : std::get<CsfEntries::Hashed>(expansion->table.form)) {
                    if (active.try_emplace(key, std::move(text)).second) ++adopted;
                }
                if (adopted > 0) {
                    store::log::record(store::log::Level::Info, kTarget, "IV2 CSF fallback: adopted {} labels from iv2md.csf",
                                adopted);
                    applied.emplace_back("iv2md.csf");
                }
            }
        }
    }
    if (!ozzar) return std::pair{std::move(table), std::move(applied)};

    auto& hashed = std::get<CsfEntries::Hashed>(table.table.form);
    CsfEntries::Ordered list;
    list.reserve(hashed.size());
    for (auto& [key, text] : hashed) list.emplace_back(key, std::move(text));
    formats::csf_file::ozzar_labels::sort_labels(list);
    table.table.form = std::move(list);

    for (const auto& [candidate, any_language] : ozzar_candidates(table)) {
        const auto supplement = fetch(candidate);
        if (!supplement) continue;
        if (append_ozzar(table, *supplement, any_language)) applied.push_back(candidate);
    }
    return std::pair{std::move(table), std::move(applied)};
}

}  // namespace zarnik::assets::formats
