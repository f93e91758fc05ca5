#include "rules/model/warhead_type.h"

#include "rules/ini/classic_float.h"
#include "rules/ini/ini_value.h"

namespace zarnik::rules::model::warhead_type {

namespace iv = ini::ini_value;

double verses_value(std::string_view text) {
    if (text.find('%') != std::string_view::npos) {
        std::size_t i = 0;
        while (i < text.size() && iv::is_classic_blank(text[i])) ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        std::uint32_t value = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
        if (negative) value = 0u - value;
        const auto n = static_cast<std::int32_t>(value);
        if (n == 0) return 0.0;
        return ini::classic_float::chop_mul_f64(static_cast<double>(n), 0.01);
    }
    return iv::try_parse_leading_f64(text, false).value_or(0.0);
}

}  // namespace zarnik::rules::model::warhead_type
