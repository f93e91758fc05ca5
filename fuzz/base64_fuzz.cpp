// Base64 text from maps, INI files and peers: the strict decoder either fails
// with a message or gives bytes that encode and decode back to themselves; the
// lenient packed-section stream yields at most three bytes per four characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "util/codecs/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto bytes = zarnik::util::codecs::base64_decode(text)) {
        if (bytes->size() > size) std::abort();
        auto again = zarnik::util::codecs::base64_decode(zarnik::util::codecs::base64_encode(*bytes));
        if (!again || *again != *bytes) std::abort();
    } else if (bytes.error().display().empty()) {
        std::abort();
    }
    std::size_t count = 0;
    for (std::uint8_t b : zarnik::util::codecs::packed_section_bytes(text)) {
        (void)b;
        ++count;
    }
    if (count > (size + 3) / 4 * 3) std::abort();
    return 0;
}
