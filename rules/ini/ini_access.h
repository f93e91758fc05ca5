#pragma once
// Privileged access to the internals of IniFile and IniSection for the
// modules that build documents directly: the Ozzar syntax loader, the
// directive expansion and the saved form. Not for other users.

#include "rules/ini/ini_parser.h"

namespace zarnik::rules::ini {

struct IniAccess {
    static void drop_index(IniSection& s) { s.fresh_key_index_.reset(); }
    static void patch_key(IniSection& t, std::string_view key, std::string_view value);

    static std::vector<std::string>& key_order(IniSection& s) { return s.key_order_; }
    static StringMap& entries(IniSection& s) { return s.entries_; }
    static ProjectedMap& projected(IniSection& s) { return s.projected_; }

    static std::vector<IniSection>& sections(IniFile& f) { return f.sections_; }
    static std::optional<SectionIndex>& sorted_index(IniFile& f) { return f.sorted_section_index_; }
    static PositionMap& first_sections(IniFile& f) { return f.first_sections_; }
    static std::uint64_t& source_size(IniFile& f) { return f.source_size_; }
    static std::uint64_t& inherited_size(IniFile& f) { return f.inherited_size_; }
    static std::int32_t& anonymous_counter(IniFile& f) { return f.anonymous_entry_counter_; }
};

}  // namespace zarnik::rules::ini
