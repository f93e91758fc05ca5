#include "util/platform/iv2_launch.h"

#include <algorithm>

#include "util/platform/case_insensitive_path.h"
#include "util/text/utf8.h"

namespace zarnik::util::platform::iv2_launch {

void configure(std::span<const std::string> args) {
    bool requested = std::any_of(args.begin(), args.end(), [](const std::string& arg) {
        return platform::case_insensitive_path::names_equal(text::utf8::lossy(arg), "-iv2");
    });
    IV2_REQUESTED.store(requested, std::memory_order_relaxed);
}

}  // namespace zarnik::util::platform::iv2_launch
