#include "testsupport/zip_writer.h"

#include <array>
#include <fstream>
#include <stdexcept>

namespace zarnik::testsupport {
namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void put_bytes(std::vector<std::uint8_t>& out, const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }

}  // namespace

std::uint32_t crc32_of(const std::string& data) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : data) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

ZipWriterEntry zip_file(std::string name, std::string data) {
    ZipWriterEntry e;
    e.name = std::move(name);
    e.data = std::move(data);
    return e;
}

ZipWriterEntry zip_folder(std::string name) {
    ZipWriterEntry e;
    e.name = std::move(name) + "/";
    e.unix_mode = 040755;
    return e;
}

ZipWriterEntry zip_symlink(std::string name, std::string target) {
    ZipWriterEntry e;
    e.name = std::move(name);
    e.data = std::move(target);
    e.unix_mode = 0120777;
    return e;
}

std::vector<std::uint8_t> build_zip(const std::vector<ZipWriterEntry>& entries) {
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> central;
    for (const ZipWriterEntry& e : entries) {
        const auto offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t crc = e.crc.value_or(crc32_of(e.data));
        const auto stored = static_cast<std::uint32_t>(e.data.size());
        const std::uint32_t declared = e.declared_size.value_or(stored);
        const std::uint32_t flags = e.utf8_flag ? 0x0800 : 0;
        const std::uint32_t made_by = e.unix_mode ? (3u << 8) | 20u : 20u;
        const std::uint32_t external = e.unix_mode ? (*e.unix_mode << 16) : 0;

        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, flags);
        put16(out, 0);  // stored
        put16(out, 0);  // time
        put16(out, 0x21);  // date: 1980-01-01
        put32(out, crc);
        put32(out, stored);
        put32(out, declared);
        put16(out, static_cast<std::uint32_t>(e.name.size()));
        put16(out, 0);
        put_bytes(out, e.name);
        put_bytes(out, e.data);

        put32(central, 0x02014b50);
        put16(central, made_by);
        put16(central, 20);
        put16(central, flags);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, crc);
        put32(central, stored);
        put32(central, declared);
        put16(central, static_cast<std::uint32_t>(e.name.size()));
        put16(central, 0);  // extra
        put16(central, 0);  // comment
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        put32(central, external);
        put32(central, offset);
        put_bytes(central, e.name);
    }
    const auto central_offset = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, central_offset);
    put16(out, 0);
    return out;
}

std::filesystem::path write_zip(const std::filesystem::path& path, const std::vector<ZipWriterEntry>& entries) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    auto bytes = build_zip(entries);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path.string());
    return path;
}

}  // namespace zarnik::testsupport
