// MIX archive parsing on arbitrary bytes: the three header forms (the
// enciphered one under both the classic and the test key), every lookup, nested
// archives and the complete-layout check. Nothing may crash or read past the data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/archive/mix_archive.h"
#include "testsupport/mix_writer.h"

namespace {

void exercise(const zarnik::assets::archive::MixArchive& archive, int depth) {
    for (const auto& entry : archive.entries()) {
        const auto id = static_cast<std::uint32_t>(entry.id);
        auto bytes = archive.get_by_id(id);
        if (bytes && !bytes->empty()) {
            volatile std::uint8_t sink = (*bytes)[bytes->size() - 1];
            (void)sink;
        }
        (void)archive.get_shared_by_id(id);
        if (depth < 2) {
            if (auto nested = archive.nested_archive_by_id(id); nested && *nested) exercise(**nested, depth + 1);
        }
    }
    (void)archive.validate_complete_layout();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto test_key = zarnik::testsupport::test_public_key();
    static const auto classic_key = zarnik::assets::archive::mix_crypto::classic_public_key();
    for (const auto* key : {&test_key, &classic_key}) {
        // An exact-size buffer, so any read past the data is caught.
        std::vector<std::uint8_t> bytes(data, data + size);
        auto archive = zarnik::assets::archive::MixArchive::from_data(
            zarnik::assets::store::SharedBytes::from_vector(std::move(bytes)), *key);
        if (archive) exercise(*archive, 0);
    }
    return 0;
}
