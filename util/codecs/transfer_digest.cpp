#include "util/codecs/transfer_digest.h"

#include <algorithm>

namespace zarnik::util::codecs {

bool valid_source_sha256(std::string_view text) noexcept {
    return text.size() == 64 &&
           std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace zarnik::util::codecs
