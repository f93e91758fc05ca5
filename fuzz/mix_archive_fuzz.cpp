// MIX archive parsing on arbitrary bytes: the three header forms (the
// enciphered one under both the classic and the test key), every lookup, nested
// archives and the complete-layout check. Nothing may crash or read past the data.
// When the header asks for a body digest, the digest is recomputed on the
// mutated input and the archive parsed again, so the layout check runs past it.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <span>
#include <vector>

#include "assets/archive/mix_archive.h"
#include "util/codecs/sha1.h"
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
            zarnik::assets::store::SharedBytes::from_vector(bytes), *key);
        if (!archive) continue;
        exercise(*archive, 0);
        const std::size_t body_end = archive->body_offset() + std::size_t{archive->body_size()};
        if ((archive->flags() & zarnik::assets::archive::MixArchive::kChecksumFlag) != 0 && body_end <= size &&
            size - body_end == 20) {
            const auto digest = zarnik::util::codecs::sha1_bytes(
                std::span<const std::uint8_t>(bytes).subspan(archive->body_offset(), archive->body_size()));
            std::copy(digest.begin(), digest.end(), bytes.begin() + static_cast<std::ptrdiff_t>(body_end));
            auto again = zarnik::assets::archive::MixArchive::from_data(
                zarnik::assets::store::SharedBytes::from_vector(std::move(bytes)), *key);
            if (again) (void)again->validate_complete_layout();
        }
    }
    return 0;
}
