#pragma once
// One entry of a warhead's Verses list: a damage multiplier.

#include <string_view>

namespace zarnik::rules::readers::warhead_type {

// With a '%' anywhere, the leading signed integer (32-bit wrap) times the
// double 0.01 in the classic 53-bit chop arithmetic; otherwise the leading
// number of the text; 0.0 when there is none.
double verses_value(std::string_view text);

}  // namespace zarnik::rules::readers::warhead_type
