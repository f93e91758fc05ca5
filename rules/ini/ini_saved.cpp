// The saved form of INI documents inside saved games and snapshots.

#include "rules/ini/ini_parser.h"

#include <unordered_set>

namespace zarnik::rules::ini {

SavedSection IniSection::saved_view() const {
    SavedSection out;
    out.name = name_;
    out.key_order = key_order_;
    for (const auto& key : key_order_) out.entries.emplace(key, std::string(*get(key)));
    for (const auto& [key, values] : projected_) out.projected_values.emplace(key, values);
    return out;
}

std::expected<void, std::string> IniSection::saved_assign(SavedSection&& saved) {
    const std::string refused = "invalid saved INI key order";
    std::unordered_set<std::string_view> distinct;
    for (const auto& key : saved.key_order) {
        if (!distinct.insert(key).second || !saved.entries.contains(key)) return std::unexpected(refused);
    }
    if (saved.key_order.size() != saved.entries.size()) return std::unexpected(refused);
    for (const auto& [key, values] : saved.projected_values) {
        if (!saved.entries.contains(key)) return std::unexpected(refused);
    }
    IniSection section{std::move(saved.name)};
    section.key_order_ = std::move(saved.key_order);
    for (auto& [key, value] : saved.entries) section.entries_.emplace(key, std::move(value));
    for (auto& [key, values] : saved.projected_values) section.projected_.emplace(key, std::move(values));
    *this = std::move(section);
    return {};
}

void IniFile::saved_assign(SavedIni&& saved) {
    IniFile doc;
    doc.sections_ = std::move(saved.sections);
    doc.rebuild_first_sections();
    *this = std::move(doc);
}

}  // namespace zarnik::rules::ini
