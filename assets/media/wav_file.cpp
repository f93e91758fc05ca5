#include "assets/media/wav_file.h"

#include <algorithm>
#include <cstring>

#include "util/codecs/read_helpers.h"

namespace zarnik::assets::media {

namespace {

bool tag_at(std::span<const std::uint8_t> bytes, std::size_t offset, const char (&tag)[5]) {
    return std::memcmp(bytes.data() + offset, tag, 4) == 0;
}

}  // namespace

std::optional<WavFile> WavFile::parse(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 44 || !tag_at(bytes, 0, "RIFF") || !tag_at(bytes, 8, "WAVE")) return std::nullopt;
    WavFile wav;
    bool have_format = false;
    const std::uint64_t end = bytes.size();
    std::uint64_t p = 20;  // data of the first chunk; its header is at p - 8
    while (p <= end) {
        const auto header = static_cast<std::size_t>(p - 8);
        const std::uint32_t size = *util::codecs::read_u32_le(bytes, header + 4);
        if (tag_at(bytes, header, "fmt ") && p + size <= end) {
            if (size < 16) return std::nullopt;
            const auto at = static_cast<std::size_t>(p);
            wav.format_tag = *util::codecs::read_u16_le(bytes, at);
            wav.channels = *util::codecs::read_u16_le(bytes, at + 2);
            wav.sample_rate = *util::codecs::read_u32_le(bytes, at + 4);
            wav.block_align = *util::codecs::read_u16_le(bytes, at + 12);
            wav.bits_per_sample = *util::codecs::read_u16_le(bytes, at + 14);
            have_format = true;
        } else if (tag_at(bytes, header, "data") && have_format) {
            const auto start = static_cast<std::size_t>(p);
            const auto stop = static_cast<std::size_t>(std::min<std::uint64_t>(p + size, end));
            wav.data = bytes.subspan(start, stop - start);
            wav.data_offset = start;
            wav.data_size = size;
            return wav;
        }
        p += std::uint64_t{size} + (size & 1) + 8;
    }
    return std::nullopt;
}

std::optional<WavPcmCursor> WavPcmCursor::make(const WavFile& wav) {
    // One optional built in place on every path, so no cursor is moved.
    std::optional<WavPcmCursor> cursor;
    if (wav.format_tag == WavFile::kFormatPcm && wav.bits_per_sample == 8) {
        cursor.emplace(Pcm8{});
    } else if (wav.format_tag == WavFile::kFormatPcm && wav.bits_per_sample == 16) {
        cursor.emplace(Pcm16{});
    } else if (wav.format_tag == WavFile::kFormatImaAdpcm) {
        cursor.emplace(wav.channels, wav.block_align);
    }
    return cursor;
}

bool WavPcmCursor::decode_next(std::span<const std::uint8_t> data, std::vector<std::int16_t>& out) {
    if (auto* ima = std::get_if<Ima>(&state_)) return ima->decoder.decode_next(data, out);
    const bool sixteen = std::holds_alternative<Pcm16>(state_);
    std::size_t& position = sixteen ? std::get<Pcm16>(state_).position : std::get<Pcm8>(state_).position;
    const std::size_t start = std::min(position, data.size());
    std::size_t take = std::min(kPcmPiece, data.size() - start);
    if (sixteen) take &= ~std::size_t{1};
    if (take == 0) return false;
    const std::uint8_t* src = data.data() + start;
    const std::size_t base = out.size();
    if (sixteen) {
        out.resize(base + take / 2);
        for (std::size_t i = 0; i < take / 2; ++i) {
            out[base + i] = static_cast<std::int16_t>(src[2 * i] | (src[2 * i + 1] << 8));
        }
    } else {
        out.resize(base + take);
        for (std::size_t i = 0; i < take; ++i) {
            out[base + i] = static_cast<std::int16_t>(static_cast<std::uint16_t>((src[i] << 8) ^ 0x8000));
        }
    }
    position = start + take;
    return true;
}

}  // namespace zarnik::assets::media
