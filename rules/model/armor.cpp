#include "rules/model/armor.h"

#include "util/fatal.h"
#include "util/text/ascii.h"

namespace zarnik::rules::model::armor {

ArmorId armor_index(std::string_view name) {
    for (std::size_t i = 0; i < kClassicArmorNames.size(); ++i)
        if (util::text::ascii::iequals(name, kClassicArmorNames[i])) return static_cast<ArmorId>(i);
    return 0;
}

ArmorId from_index(std::uint64_t index) {
    ZARNIK_ASSERT(index <= 0xFFFFFFFFull, "armor registry exceeds the native index domain");
    return static_cast<ArmorId>(index);
}

}  // namespace zarnik::rules::model::armor
