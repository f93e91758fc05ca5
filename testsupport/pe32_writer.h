#pragma once
// Writes small 32-bit Windows DLL images for tests of the mod DLL reader:
// headers, a section table laid out automatically unless a test overrides a
// field to break it, and helpers for patch records and name tables.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarnik::testsupport {

struct Pe32Section {
    Pe32Section(std::string section_name, std::vector<std::uint8_t> bytes,
                std::optional<std::uint32_t> address = std::nullopt, std::optional<std::uint32_t> vsize = std::nullopt,
                std::optional<std::uint32_t> pointer = std::nullopt, std::optional<std::uint32_t> rsize = std::nullopt)
        : name(std::move(section_name)), data(std::move(bytes)), virtual_address(address), virtual_size(vsize),
          raw_pointer(pointer), raw_size(rsize) {}

    std::string name;  // up to 8 bytes, NUL-padded
    std::vector<std::uint8_t> data;
    // Overrides of the automatic layout (virtual size = raw size = data size).
    std::optional<std::uint32_t> virtual_address;
    std::optional<std::uint32_t> virtual_size;
    std::optional<std::uint32_t> raw_pointer;
    std::optional<std::uint32_t> raw_size;
};

struct Pe32Image {
    std::uint32_t image_base = 0x10000000;
    std::uint16_t machine = 0x14C;
    std::uint16_t characteristics = 0x2102;  // DLL, 32-bit, executable
    std::uint16_t magic = 0x10B;
    std::uint32_t pe_offset = 0x80;
    std::uint16_t optional_header_size = 224;
    std::optional<std::uint16_t> section_count;  // default: sections.size()
    std::optional<std::uint32_t> size_of_headers;
    std::vector<Pe32Section> sections;

    static Pe32Image with_sections(std::vector<Pe32Section> list) {
        Pe32Image image;
        image.sections = std::move(list);
        return image;
    }

    // The virtual address a section gets (after any override).
    std::uint32_t section_address(std::size_t index) const;
};

std::vector<std::uint8_t> write_pe32(const Pe32Image& image);

// ".patch" records: (host address, payload) pairs, then a terminating address 0.
struct PatchRecord {
    std::uint32_t address;
    std::vector<std::uint8_t> payload;
};
std::vector<std::uint8_t> patch_records(const std::vector<PatchRecord>& records, bool terminate = true);
std::vector<std::uint8_t> bytes_of(std::string_view text);

// A 16-byte-record table whose u32 at `field` of each record is the given value.
std::vector<std::uint8_t> address_table(const std::vector<std::uint32_t>& addresses, std::size_t field);

}  // namespace zarnik::testsupport
