// Smoke target: keeps the fuzz build honest until parsers bring their own.
#include <cstddef>
#include <cstdint>
#include <string>

#include "util/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto e = zarnik::util::ContextError(text).context("outer");
    (void)e.display();
    return 0;
}
