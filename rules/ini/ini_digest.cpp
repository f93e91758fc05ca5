// The canonical text of an INI document and the digests and checksums that
// peers, replays, saves and the rules loader compare.

#include "assets/archive/mix_hash.h"
#include "rules/ini/ini_access.h"
#include "rules/ini/classic_readers.h"
#include "rules/ini/ini_parser.h"
#include "util/codecs/base64.h"
#include "util/classic/string_routines.h"
#include "util/codecs/sha1.h"
#include "util/codecs/sha256.h"
#include "util/save/state_hasher.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace zarnik::rules::ini {

namespace {

void append_classic(std::vector<std::uint8_t>& out, std::string_view text) {
    bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        out.insert(out.end(), text.begin(), text.end());
        return;
    }
    auto bytes = util::classic::narrow_widened(text);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

constexpr std::string_view kDigestSection = "Digest";

}  // namespace

std::vector<std::uint8_t> IniFile::save_to_pipe_without(std::optional<std::string_view> excluded_section,
                                                        std::span<const std::string_view> excluded_keys) const {
    std::optional<std::size_t> skipped;
    if (excluded_section) skipped = section_position(*excluded_section);
    std::vector<std::uint8_t> out;
    bool first = true;
    for (std::size_t pos = 0; pos < sections_.size(); ++pos) {
        if (skipped && *skipped == pos) continue;
        const IniSection& s = sections_[pos];
        auto [kept, has_any] = s.kept_entries(excluded_keys);
        if (has_any && kept.empty()) continue;
        if (!first) out.insert(out.end(), {'\r', '\n'});
        first = false;
        out.push_back('[');
        append_classic(out, s.name());
        out.insert(out.end(), {']', '\r', '\n'});
        for (const auto& [k, v] : kept) {
            append_classic(out, k);
            out.push_back('=');
            append_classic(out, v);
            out.insert(out.end(), {'\r', '\n'});
        }
    }
    return out;
}

std::uint32_t IniFile::native_crc() const {
    auto digest = util::codecs::sha1_bytes(save_to_pipe_without(std::nullopt, {}));
    return assets::archive::mix_hash::crc_engine(std::span<const std::uint8_t>(digest));
}

std::uint32_t IniFile::digest_checked_crc() const {
    IniFile copy = *this;
    copy.remove_digest_for_checked_load();
    return copy.native_crc();
}

std::string IniFile::multiplayer_digest() const { return multiplayer_digest_without({}); }

std::string IniFile::multiplayer_digest_without(std::span<const std::string_view> excluded_keys) const {
    return util::codecs::sha256_hex(save_to_pipe_without(std::nullopt, excluded_keys));
}

std::uint64_t IniFile::content_hash() const {
    // Each text is its bytes, then the byte 0xFF fed as a one-byte integer word.
    util::save::StateHasher hasher;
    auto text = [&](std::string_view t) {
        hasher.write(t);
        hasher.write_word(std::uint8_t{0xFF});
    };
    for (const IniSection& s : sections_) {
        text(s.name());
        for (const auto& key : s.key_order()) {
            text(key);
            if (auto v = s.get(key)) text(*v);
        }
    }
    return hasher.finish();
}

DigestCheck IniFile::verify_digest(bool applies) const {
    if (!applies) return DigestCheck::NotChecked;
    const IniSection* digest = section(kDigestSection);
    if (!digest) return DigestCheck::Missing;
    std::string packed = read_packed_text(*digest);
    if (packed.empty()) return DigestCheck::Missing;
    auto decoded = util::codecs::base64_decode(packed);
    if (!decoded || decoded->size() < 20) return DigestCheck::Malformed;
    auto want = util::codecs::sha1_bytes(save_to_pipe_without(kDigestSection, {}));
    return std::equal(want.begin(), want.end(), decoded->begin()) ? DigestCheck::Valid : DigestCheck::Mismatch;
}

void IniFile::remove_digest_for_checked_load() {
    auto pos = section_position(kDigestSection);
    if (!pos || *pos >= sections_.size()) return;
    if (read_packed_text(sections_[*pos]).empty()) return;
    const std::size_t removed = *pos;
    sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(removed));
    rebuild_first_sections();
    if (sorted_section_index_) {
        auto& index = *sorted_section_index_;
        std::erase_if(index, [&](const auto& p) { return p.second == removed; });
        for (auto& p : index) {
            if (p.second > removed) --p.second;
        }
    }
}

std::vector<std::string> IniFile::differing_sections_without(const IniFile& other,
                                                             std::span<const std::string_view> excluded_keys) const {
    using Entries = std::vector<std::pair<std::string_view, std::string_view>>;
    auto collect = [&](const IniFile& doc) {
        std::map<std::string_view, Entries> out;
        for (const IniSection& s : doc.sections()) {
            auto [kept, has_any] = s.kept_entries(excluded_keys);
            if (has_any && kept.empty()) continue;
            auto& list = out[s.name()];
            list.insert(list.end(), kept.begin(), kept.end());
        }
        return out;
    };
    auto mine = collect(*this);
    auto theirs = collect(other);
    std::vector<std::string> out;
    auto a = mine.begin();
    auto b = theirs.begin();
    while (a != mine.end() || b != theirs.end()) {
        if (b == theirs.end() || (a != mine.end() && a->first < b->first)) {
            out.emplace_back(a->first);
            ++a;
        } else if (a == mine.end() || b->first < a->first) {
            out.emplace_back(b->first);
            ++b;
        } else {
            if (a->second != b->second) out.emplace_back(a->first);
            ++a;
            ++b;
        }
    }
    return out;
}

}  // namespace zarnik::rules::ini
