// The sound and font readers on arbitrary bytes. The first byte picks the
// reader: AUD, WAV through the PCM cursor, IMA ADPCM blocks, an audio index
// with its bag (classic and extension), or the bitmap font (the rest of the
// input placed after a valid header, since a font is at least 131100 bytes).
// Nothing may crash, read past the data or allocate without bound.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "assets/media/audio_bag.h"
#include "assets/media/aud_file.h"
#include "assets/formats/fnt_file.h"
#include "assets/media/ima_adpcm.h"
#include "assets/media/wav_file.h"

namespace {

using namespace zarnik::assets::formats;
using namespace zarnik::assets::media;

void wav(std::span<const std::uint8_t> bytes) {
    const auto file = WavFile::parse(bytes);
    if (!file) return;
    auto cursor = WavPcmCursor::make(*file);
    if (!cursor) return;
    std::vector<std::int16_t> out;
    for (int calls = 0; calls < 4096 && cursor->decode_next(file->data, out); ++calls) {
    }
}

void bag(std::span<const std::uint8_t> bytes, bool ozzar) {
    // idx length in the first two bytes, the bag after the idx.
    if (bytes.size() < 2) return;
    const std::size_t idx_len = std::min<std::size_t>(bytes[0] | (bytes[1] << 8), bytes.size() - 2);
    const auto idx = bytes.subspan(2, idx_len);
    const auto rest = bytes.subspan(2 + idx_len);
    auto index = AudioIndex::parse(idx, std::vector<std::uint8_t>(rest.begin(), rest.end()), ozzar);
    if (!index) return;
    std::vector<AudioIndex> both;
    both.push_back(*index);
    both.push_back(*index);
    const AudioIndex merged = AudioIndex::merge_ozzar(std::move(both));
    const AudioIndex& parsed = *index;
    for (const AudioIndex* i : {&parsed, &merged}) {
        for (const auto& entry : i->entries()) {
            if (auto hit = i->get(entry.name + ".aud")) (void)audio_bag::decode_bag_audio(hit->first, hit->second);
            if (auto hit = i->get(entry.name)) (void)audio_bag::decode_bag_audio(hit->first, hit->second);
        }
    }
}

void font(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> file(FntFile::kGlyphsOffset, 0);
    const std::uint8_t header[] = {'f', 'o', 'n', 'T', 0, 0, 0, 0};
    std::copy(std::begin(header), std::end(header), file.begin());
    // The input overwrites the header fields and the start of the table, then
    // becomes the glyph area.
    const std::size_t head = std::min<std::size_t>(bytes.size(), 512);
    std::copy_n(bytes.begin(), head, file.begin() + 8);
    file.insert(file.end(), bytes.begin() + static_cast<std::ptrdiff_t>(head), bytes.end());
    if (auto parsed = FntFile::from_bytes(file)) {
        (void)parsed->text_width("Zarnik \xE2\x98\xBA");
        (void)parsed->drawn_codepoints();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::vector<std::uint8_t> copy(data + 1, data + size);  // exact size, so overreads are caught
    const std::span<const std::uint8_t> bytes(copy);
    switch (data[0] % 6) {
        case 0: (void)aud_file::decode_aud(bytes); break;
        case 1: wav(bytes); break;
        case 2:
            if (!bytes.empty()) (void)ima_adpcm::decode_blocks(bytes.subspan(1), bytes[0] % 4, bytes[0] * 4u);
            break;
        case 3: bag(bytes, false); break;
        case 4: bag(bytes, true); break;
        default: font(bytes); break;
    }
    return 0;
}
