#include "rules/model/ai_lists.h"

#include "util/classic/string_routines.h"
#include "util/text/utf8.h"

namespace zarnik::rules::model {

std::vector<std::pair<std::string, std::size_t>> identity_index(const std::vector<std::string_view>& identities) {
    std::vector<std::pair<std::string, std::size_t>> out;
    out.reserve(identities.size());
    for (std::size_t i = 0; i < identities.size(); ++i) {
        std::string id(util::text::utf8::trim(identities[i]));
        util::classic::detail::ascii_uppercase_in_place(id.data(), id.size());
        out.emplace_back(std::move(id), i);
    }
    return out;
}

std::map<std::string, std::size_t> identity_index_map(const std::vector<std::string_view>& identities) {
    std::map<std::string, std::size_t> out;
    for (auto& [id, pos] : identity_index(identities)) out.insert_or_assign(std::move(id), pos);
    return out;
}

std::vector<std::string> tuning_list_items(const std::vector<std::string_view>& items) {
    std::vector<std::string> out;
    for (auto item : items)
        if (!item.empty() && !util::classic::eq_ignore_ascii_case(item, "none")) out.emplace_back(item);
    return out;
}

}  // namespace zarnik::rules::model
