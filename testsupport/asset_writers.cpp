#include "testsupport/asset_writers.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "assets/media/ima_adpcm.h"
#include "assets/formats/tmp_decode.h"

namespace zarnik::testsupport {

void put_u8(Bytes& out, std::uint8_t v) { out.push_back(v); }
void put_u16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put_u32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put_bytes(Bytes& out, std::span<const std::uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
void set_u32(Bytes& out, std::size_t offset, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.at(offset + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(v >> (8 * i));
}

// --- palettes ---------------------------------------------------------------

Bytes write_pal(const std::vector<Rgb>& entries) {
    Bytes out(768, 0);
    for (std::size_t i = 0; i < std::min<std::size_t>(entries.size(), 256); ++i) {
        std::copy(entries[i].begin(), entries[i].end(), out.begin() + static_cast<std::ptrdiff_t>(3 * i));
    }
    return out;
}

Bytes write_vpl(std::uint32_t remap_start, std::uint32_t remap_end, const Bytes& tables,
                std::optional<std::uint32_t> section_count) {
    Bytes out;
    put_u32(out, remap_start);
    put_u32(out, remap_end);
    put_u32(out, section_count.value_or(static_cast<std::uint32_t>(tables.size() / 256)));
    put_u32(out, 0);
    out.resize(out.size() + 768, 0);
    put_bytes(out, tables);
    return out;
}

// --- SHP --------------------------------------------------------------------

Bytes encode_shp_rle(std::span<const std::uint8_t> pixels, std::size_t width, std::size_t height) {
    Bytes out;
    for (std::size_t r = 0; r < height; ++r) {
        Bytes line;
        std::size_t c = 0;
        while (c < width) {
            const std::uint8_t v = pixels[r * width + c];
            if (v != 0) {
                line.push_back(v);
                ++c;
                continue;
            }
            std::size_t run = 0;
            while (c < width && run < 255 && pixels[r * width + c] == 0) {
                ++run;
                ++c;
            }
            line.push_back(0);
            line.push_back(static_cast<std::uint8_t>(run));
        }
        put_u16(out, static_cast<std::uint16_t>(line.size() + 2));
        put_bytes(out, line);
    }
    return out;
}

Bytes write_shp(std::uint16_t canvas_width, std::uint16_t canvas_height, const std::vector<ShpFrameDef>& frames) {
    Bytes out;
    put_u16(out, 0);
    put_u16(out, canvas_width);
    put_u16(out, canvas_height);
    put_u16(out, static_cast<std::uint16_t>(frames.size()));
    const std::size_t table = out.size();
    out.resize(table + 24 * frames.size(), 0);
    std::vector<std::uint32_t> offsets(frames.size(), 0);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const ShpFrameDef& f = frames[i];
        if (f.share_data_of) {
            offsets[i] = offsets.at(*f.share_data_of);
            continue;
        }
        if (!f.raw_data && (f.width == 0 || f.height == 0)) continue;  // empty frame: offset 0
        Bytes data;
        if (f.raw_data) {
            data = *f.raw_data;
        } else if (f.flags & 2) {
            data = encode_shp_rle(f.pixels, f.width, f.height);
        } else {
            data = f.pixels;
        }
        offsets[i] = static_cast<std::uint32_t>(out.size());
        put_bytes(out, data);
    }
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const ShpFrameDef& f = frames[i];
        Bytes h;
        put_u16(h, f.x);
        put_u16(h, f.y);
        put_u16(h, f.width);
        put_u16(h, f.height);
        put_u8(h, f.flags);
        h.resize(12, 0);
        put_bytes(h, f.radar);
        h.resize(20, 0);
        put_u32(h, f.data_offset.value_or(offsets[i]));
        std::copy(h.begin(), h.end(), out.begin() + static_cast<std::ptrdiff_t>(table + 24 * i));
    }
    return out;
}

// --- TMP --------------------------------------------------------------------

std::size_t diamond_byte_count(std::uint32_t tile_width, std::uint32_t tile_height) {
    (void)tile_width;
    std::size_t total = 0;
    for (std::uint32_t i = 0; i < tile_height; ++i) total += assets::formats::tmp_decode::diamond_row_width(i, tile_height);
    return total;
}

Bytes write_tmp(std::uint32_t template_width, std::uint32_t template_height, std::uint32_t tile_width,
                std::uint32_t tile_height, const std::vector<std::optional<TmpCellDef>>& cells) {
    Bytes out;
    put_u32(out, template_width);
    put_u32(out, template_height);
    put_u32(out, tile_width);
    put_u32(out, tile_height);
    const std::size_t table = out.size();
    out.resize(table + 4 * cells.size(), 0);
    std::vector<std::uint32_t> offsets(cells.size(), 0);
    for (std::size_t j = 0; j < cells.size(); ++j) {
        if (!cells[j]) continue;
        const TmpCellDef& cell = *cells[j];
        if (cell.share_of) {
            offsets[j] = offsets.at(*cell.share_of);
            continue;
        }
        const std::size_t at = out.size();
        offsets[j] = static_cast<std::uint32_t>(at);
        const std::size_t diamond = cell.diamond_color.size();
        // Blocks follow the header: diamond colour, diamond depth, extra colour, extra depth.
        const std::size_t depth_rel = 52 + diamond;
        const std::size_t extra_rel = depth_rel + (cell.diamond_depth ? cell.diamond_depth->size() : 0);
        const std::size_t extra_depth_rel = extra_rel + (cell.extra ? cell.extra->color.size() : 0);
        std::uint32_t flags = (cell.extra ? 1u : 0u) | (cell.diamond_depth ? 2u : 0u) | (cell.flag_bit2 ? 4u : 0u);
        Bytes h;
        put_u32(h, static_cast<std::uint32_t>(cell.x));
        put_u32(h, static_cast<std::uint32_t>(cell.y));
        put_u32(h, cell.extra ? static_cast<std::uint32_t>(extra_rel) : 0);
        put_u32(h, cell.diamond_depth ? static_cast<std::uint32_t>(depth_rel) : 0);
        put_u32(h, cell.extra && cell.extra->depth ? static_cast<std::uint32_t>(extra_depth_rel) : 0);
        put_u32(h, cell.extra ? static_cast<std::uint32_t>(cell.extra->x) : 0);
        put_u32(h, cell.extra ? static_cast<std::uint32_t>(cell.extra->y) : 0);
        put_u32(h, cell.extra ? cell.extra->width : 0);
        put_u32(h, cell.extra ? cell.extra->height : 0);
        put_u32(h, flags);
        put_u8(h, cell.height_level);
        put_u8(h, cell.land_type);
        put_u8(h, cell.ramp_type);
        put_bytes(h, cell.radar_left);
        put_bytes(h, cell.radar_right);
        h.resize(52, 0);
        put_bytes(out, h);
        put_bytes(out, cell.diamond_color);
        if (cell.diamond_depth) put_bytes(out, *cell.diamond_depth);
        if (cell.extra) {
            put_bytes(out, cell.extra->color);
            if (cell.extra->depth) put_bytes(out, *cell.extra->depth);
        }
    }
    for (std::size_t j = 0; j < cells.size(); ++j) set_u32(out, table + 4 * j, offsets[j]);
    return out;
}

// --- FNT --------------------------------------------------------------------

Bytes write_fnt(const FntDef& def) {
    const std::uint32_t stride = def.glyph_stride.value_or(1 + def.bitmap_rows * def.bytes_per_row);
    Bytes out;
    put_bytes(out, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("fonT"), 4));
    put_u32(out, 0);
    put_u32(out, def.bytes_per_row);
    put_u32(out, def.bitmap_rows);
    put_u32(out, def.cell_height);
    put_u32(out, def.glyph_count.value_or(static_cast<std::uint32_t>(def.glyphs.size())));
    put_u32(out, stride);
    const std::size_t table = out.size();
    out.resize(table + 131072, 0);
    for (const auto& [unit, record] : def.map) {
        out[table + 2 * std::size_t{unit}] = static_cast<std::uint8_t>(record);
        out[table + 2 * std::size_t{unit} + 1] = static_cast<std::uint8_t>(record >> 8);
    }
    for (const FntGlyphDef& g : def.glyphs) {
        if (stride == 0) break;  // a broken header: no records
        Bytes record(stride, 0);
        record[0] = g.width;
        std::copy_n(g.bitmap.begin(), std::min<std::size_t>(g.bitmap.size(), stride - 1), record.begin() + 1);
        put_bytes(out, record);
    }
    return out;
}

// --- IMA ADPCM --------------------------------------------------------------

namespace {

std::uint8_t encode_one(std::int16_t sample, ImaEncoderState& state) {
    const std::int32_t step = assets::media::ima_adpcm::kStepTable[static_cast<std::size_t>(state.index)];
    std::int32_t diff = std::int32_t{sample} - state.predictor;
    std::uint8_t nibble = 0;
    if (diff < 0) {
        nibble = 8;
        diff = -diff;
    }
    std::int32_t s = step;
    if (diff >= s) {
        nibble |= 4;
        diff -= s;
    }
    s >>= 1;
    if (diff >= s) {
        nibble |= 2;
        diff -= s;
    }
    s >>= 1;
    if (diff >= s) nibble |= 1;
    assets::media::ImaChannelState decoder{state.index, state.predictor};
    assets::media::ima_adpcm::decode_nibble(nibble, decoder);
    state.index = decoder.index;
    state.predictor = decoder.predictor;
    return nibble;
}

}  // namespace

Bytes encode_ima_nibbles(std::span<const std::int16_t> samples, ImaEncoderState& state) {
    Bytes out;
    for (std::size_t i = 0; i < samples.size(); i += 2) {
        const std::uint8_t lo = encode_one(samples[i], state);
        const std::uint8_t hi = i + 1 < samples.size() ? encode_one(samples[i + 1], state) : 0;
        out.push_back(static_cast<std::uint8_t>(lo | (hi << 4)));
    }
    return out;
}

Bytes encode_ima_blocks(std::span<const std::int16_t> samples, std::size_t channels, std::size_t block_size) {
    const std::size_t groups = (block_size - 4 * channels) / (4 * channels);
    const std::size_t frames_per_block = 1 + 8 * groups;
    const std::size_t frames = samples.size() / channels;
    std::vector<ImaEncoderState> states(channels);
    Bytes out;
    const auto frame_sample = [&](std::size_t frame, std::size_t c) {
        return samples[std::min(frame, frames - 1) * channels + c];
    };
    for (std::size_t first = 0; first < frames; first += frames_per_block) {
        for (std::size_t c = 0; c < channels; ++c) {
            const std::int16_t head = frame_sample(first, c);
            states[c].predictor = head;
            put_u16(out, static_cast<std::uint16_t>(head));
            put_u8(out, static_cast<std::uint8_t>(states[c].index));
            put_u8(out, 0);
        }
        for (std::size_t g = 0; g < groups; ++g) {
            for (std::size_t c = 0; c < channels; ++c) {
                std::int16_t eight[8];
                for (std::size_t k = 0; k < 8; ++k) eight[k] = frame_sample(first + 1 + 8 * g + k, c);
                put_bytes(out, encode_ima_nibbles(eight, states[c]));
            }
        }
        const std::size_t pad = block_size - (4 * channels + groups * 4 * channels);
        out.resize(out.size() + pad, 0);
    }
    return out;
}

// --- AUD --------------------------------------------------------------------

Bytes write_aud(std::uint16_t sample_rate, std::uint32_t uncompressed_size, std::uint8_t flags,
                std::uint8_t compression, const std::vector<AudChunkDef>& chunks) {
    Bytes body;
    for (const AudChunkDef& chunk : chunks) {
        put_u16(body, static_cast<std::uint16_t>(chunk.data.size()));
        put_u16(body, chunk.declared_output);
        put_u32(body, chunk.magic);
        put_bytes(body, chunk.data);
    }
    Bytes out;
    put_u16(out, sample_rate);
    put_u32(out, static_cast<std::uint32_t>(body.size()));
    put_u32(out, uncompressed_size);
    put_u8(out, flags);
    put_u8(out, compression);
    put_bytes(out, body);
    return out;
}

Bytes write_ima_aud(std::uint16_t sample_rate, std::span<const std::int16_t> samples, std::size_t chunk_samples) {
    ImaEncoderState state;
    std::vector<AudChunkDef> chunks;
    for (std::size_t i = 0; i < samples.size(); i += chunk_samples) {
        const auto piece = samples.subspan(i, std::min(chunk_samples, samples.size() - i));
        AudChunkDef chunk;
        chunk.data = encode_ima_nibbles(piece, state);
        chunk.declared_output = static_cast<std::uint16_t>(4 * chunk.data.size());
        chunks.push_back(std::move(chunk));
    }
    return write_aud(sample_rate, static_cast<std::uint32_t>(2 * samples.size()), 0, 99, chunks);
}

// --- WAV --------------------------------------------------------------------

Bytes write_wav(const WavDef& def) {
    Bytes fmt;
    put_u16(fmt, def.format_tag);
    put_u16(fmt, def.channels);
    put_u32(fmt, def.sample_rate);
    put_u32(fmt, def.sample_rate * def.block_align);
    put_u16(fmt, def.block_align);
    put_u16(fmt, def.bits_per_sample);
    if (def.samples_per_block) {
        put_u16(fmt, 2);
        put_u16(fmt, *def.samples_per_block);
    }
    Bytes out;
    const auto tag = [&](const char* t) { put_bytes(out, std::span(reinterpret_cast<const std::uint8_t*>(t), 4)); };
    tag("RIFF");
    put_u32(out, 0);
    tag("WAVE");
    tag("fmt ");
    put_u32(out, static_cast<std::uint32_t>(fmt.size()));
    put_bytes(out, fmt);
    tag("data");
    put_u32(out, def.declared_data_size.value_or(static_cast<std::uint32_t>(def.data.size())));
    put_bytes(out, def.data);
    if (def.data.size() & 1) out.push_back(0);
    set_u32(out, 4, static_cast<std::uint32_t>(out.size() - 8));
    return out;
}

// --- audio index and bag ----------------------------------------------------

AudioBagPair write_audio_bag(const std::vector<BagEntryDef>& entries, std::uint32_t word0, std::uint32_t version,
                             std::size_t entry_size) {
    if (entry_size != 32 && entry_size != 36) throw std::invalid_argument("entry size is 32 or 36");
    AudioBagPair pair;
    put_u32(pair.idx, word0);
    put_u32(pair.idx, version);
    put_u32(pair.idx, static_cast<std::uint32_t>(entries.size()));
    for (const BagEntryDef& e : entries) {
        const auto offset = static_cast<std::uint32_t>(pair.bag.size());
        put_bytes(pair.bag, e.sample);
        Bytes name(16, 0);
        std::memcpy(name.data(), e.name.data(), std::min<std::size_t>(e.name.size(), 16));
        put_bytes(pair.idx, name);
        put_u32(pair.idx, e.offset.value_or(offset));
        put_u32(pair.idx, e.size.value_or(static_cast<std::uint32_t>(e.sample.size())));
        put_u32(pair.idx, e.sample_rate);
        put_u32(pair.idx, e.flags);
        if (entry_size == 36) put_u32(pair.idx, e.chunk_size);
    }
    return pair;
}

}  // namespace zarnik::testsupport
