#include "rules/readers/warhead_verses.h"

#include <bit>
#include <cstdint>

#include "rules/ini/ini_value.h"
#include "util/classic/x87_masked.h"

namespace zarnik::rules::readers::warhead_type {

double verses_value(std::string_view text) {
    using util::classic::MaskedX87Chop53;
    if (text.find('%') == std::string_view::npos)
        return ini::ini_value::try_parse_leading_f64(text, false).value_or(0.0);
    std::size_t at = 0;
    while (at < text.size() && ini::ini_value::is_classic_blank(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    std::uint32_t n = 0;  // wraps as the classic reader does
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') n = n * 10u + static_cast<std::uint32_t>(text[at++] - '0');
    if (negative) n = 0u - n;
    const auto value = static_cast<std::int32_t>(n);
    if (value == 0) return 0.0;
    const auto product = MaskedX87Chop53::mul(MaskedX87Chop53::load_f64(std::bit_cast<std::uint64_t>(double(value))),
                                              MaskedX87Chop53::load_f64(std::bit_cast<std::uint64_t>(0.01)));
    return std::bit_cast<double>(MaskedX87Chop53::store_f64_masked_chop(product));
}

}  // namespace zarnik::rules::readers::warhead_type
