#pragma once
// The INI loader rules of the Ozzar extension, used instead of the classic
// reading for the Ozzar dialect (`IniDialect::Ozzar`):
// - a key written as a lone '+' becomes a numbered key "var_N";
// - "[Child]:[Parent]" first copies every entry of an already read section;
// - keys are told apart by name CRC: a key given again replaces the earlier
//   one and moves to the end of the key order;
// - a section without entries is dropped;
// - sections are found through a live CRC index, sorted only when a search
//   needs it, that remembers its last hit.

#include "rules/ini/ini_parser.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_set>

namespace zarnik::rules::ini::ozzar_syntax {

// The live section index of one load.
class LiveSectionIndex {
public:
    // The index to read more text into a document.
    static LiveSectionIndex resume(const IniFile& doc);
    std::optional<std::size_t> find(std::int32_t crc);
    void add(std::int32_t crc, std::size_t position);
    // The entries in search order, as the document's sorted section index.
    SectionIndex store() &&;

    std::size_t growth_mark() const { return growth_mark_; }
    std::optional<std::size_t> last_hit() const { return last_hit_; }
    bool sorted() const { return sorted_; }
    const SectionIndex& entries() const { return entries_; }

private:
    void sort();
    std::optional<std::size_t> last_hit_;
    SectionIndex entries_;
    std::size_t growth_mark_ = 0;
    bool sorted_ = false;
    std::size_t sorted_prefix_ = 0;  // entries_[0, sorted_prefix_) are in classic sorted order
    std::unordered_set<std::int32_t> crcs_;
    bool duplicates_ = false;  // some CRC stands in more than one entry
};

// Reads text into a new document.
IniFile load_fresh(std::string_view text);

// Reads an included file's bytes into `target`; returns the entries that the
// bytes gave their own section named `include_section` ("#include" or
// "$Include"), as a section of that name.
IniSection load_into(IniFile& target, std::span<const std::uint8_t> bytes, std::string_view include_section);

// The parent named after a header's ']' ("[Child]:[Parent]"), looked up in the
// index; logs a warning when a well-formed name is not found.
std::optional<std::size_t> pre_process(LiveSectionIndex& index, std::string_view rest);

}  // namespace zarnik::rules::ini::ozzar_syntax
