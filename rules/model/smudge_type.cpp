#include "rules/model/smudge_type.h"

#include <utility>

#include "util/text/unicode_case.h"

namespace zarnik::rules::model {

bool SmudgeTypeRegistry::add(SmudgeTypeDef def) {
    if (def.name.empty() || positions_.contains(def.name) || types_.size() > 0xFFFF) return false;
    positions_.emplace(def.name, static_cast<std::uint16_t>(types_.size()));
    types_.push_back(std::move(def));
    return true;
}

std::optional<std::uint16_t> SmudgeTypeRegistry::find_by_name(std::string_view name) const {
    auto it = positions_.find(util::text::unicode_upper(name));
    if (it == positions_.end()) return std::nullopt;
    return it->second;
}

}  // namespace zarnik::rules::model
