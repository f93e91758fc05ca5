#pragma once
// Rule names as the rules log shows them inside its own brackets.

#include <string>
#include <string_view>

#include "util/text/utf8.h"

namespace zarnik::rules::extensions {

// The name with control characters, quotes and backslashes escaped (no
// surrounding quotes): a hostile name cannot forge or hide log lines.
inline std::string log_name(std::string_view name) {
    std::string quoted = util::text::utf8::debug_quoted(name);
    return quoted.substr(1, quoted.size() - 2);
}

}  // namespace zarnik::rules::extensions
