#include "testsupport/pe32_writer.h"

#include <algorithm>
#include <cstring>

namespace zarnik::testsupport {

namespace {

void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
    if (out.size() < at + 2) out.resize(at + 2);
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    if (out.size() < at + 4) out.resize(at + 4);
    for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t align(std::uint64_t v, std::uint32_t to) { return static_cast<std::uint32_t>((v + to - 1) / to * to); }

std::uint32_t table_end(const Pe32Image& image) {
    return image.pe_offset + 24 + image.optional_header_size + 40u * static_cast<std::uint32_t>(image.sections.size());
}

}  // namespace

std::uint32_t Pe32Image::section_address(std::size_t index) const {
    std::uint32_t next = 0x1000;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const Pe32Section& s = sections[i];
        const std::uint32_t va = s.virtual_address.value_or(next);
        if (i == index) return va;
        const std::uint32_t vsize = s.virtual_size.value_or(static_cast<std::uint32_t>(s.data.size()));
        next = align(std::uint64_t{va} + std::max<std::uint32_t>(vsize, 1), 0x1000);
    }
    return 0;
}

std::vector<std::uint8_t> write_pe32(const Pe32Image& image) {
    std::vector<std::uint8_t> out(image.pe_offset + 24 + image.optional_header_size, 0);
    out[0] = 'M';
    out[1] = 'Z';
    put32(out, 0x3C, image.pe_offset);
    const std::size_t e = image.pe_offset;
    put32(out, e, 0x00004550);
    put16(out, e + 4, image.machine);
    put16(out, e + 6, image.section_count.value_or(static_cast<std::uint16_t>(image.sections.size())));
    put16(out, e + 20, image.optional_header_size);
    put16(out, e + 22, image.characteristics);
    put16(out, e + 24, image.magic);
    put32(out, e + 52, image.image_base);
    const std::uint32_t headers = image.size_of_headers.value_or(align(table_end(image), 0x200));
    put32(out, e + 84, headers);

    std::uint32_t raw_next = std::max<std::uint32_t>(headers, align(table_end(image), 0x200));
    std::vector<std::pair<std::uint32_t, const Pe32Section*>> placed;
    for (std::size_t i = 0; i < image.sections.size(); ++i) {
        const Pe32Section& s = image.sections[i];
        const std::size_t at = e + 24 + image.optional_header_size + 40 * i;
        out.resize(std::max(out.size(), at + 40));
        std::memcpy(out.data() + at, s.name.data(), std::min<std::size_t>(8, s.name.size()));
        const auto size = static_cast<std::uint32_t>(s.data.size());
        const std::uint32_t raw = s.raw_pointer.value_or(s.data.empty() ? 0 : raw_next);
        put32(out, at + 8, s.virtual_size.value_or(size));
        put32(out, at + 12, image.section_address(i));
        put32(out, at + 16, s.raw_size.value_or(size));
        put32(out, at + 20, raw);
        if (!s.data.empty()) {
            placed.emplace_back(raw, &s);
            raw_next = std::max(raw_next, align(std::uint64_t{raw} + size, 0x200));
        }
    }
    out.resize(std::max<std::size_t>(out.size(), headers), 0);
    for (const auto& [raw, s] : placed) {
        if (out.size() < raw + s->data.size()) out.resize(raw + s->data.size(), 0);
        std::memcpy(out.data() + raw, s->data.data(), s->data.size());
    }
    return out;
}

std::vector<std::uint8_t> patch_records(const std::vector<PatchRecord>& records, bool terminate) {
    std::vector<std::uint8_t> out;
    for (const PatchRecord& r : records) {
        const std::size_t at = out.size();
        put32(out, at, r.address);
        put32(out, at + 4, static_cast<std::uint32_t>(r.payload.size()));
        out.insert(out.end(), r.payload.begin(), r.payload.end());
    }
    if (terminate) put32(out, out.size(), 0);
    return out;
}

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> address_table(const std::vector<std::uint32_t>& addresses, std::size_t field) {
    std::vector<std::uint8_t> out(16 * addresses.size(), 0);
    for (std::size_t i = 0; i < addresses.size(); ++i) put32(out, 16 * i + field, addresses[i]);
    return out;
}

}  // namespace zarnik::testsupport
