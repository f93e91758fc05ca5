// CSF string tables on arbitrary bytes: the whole read with lookups of what
// was read, supplements applied to an ordered table, and template filling
// with the bytes as a template. Nothing may crash, read past the data or
// allocate without bound.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assets/formats/csf_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using zarnik::assets::formats::CsfEntries;
    using zarnik::assets::formats::CsfFile;
    const std::vector<std::uint8_t> bytes(data, data + size);  // exact size, so overreads are caught
    if (auto csf = CsfFile::from_bytes(bytes)) {
        std::vector<std::string> keys;
        for (const auto& [key, text] : csf->entries()) keys.emplace_back(key);
        for (const auto& key : keys) (void)csf->text(key);
        (void)csf->text("NOSTR:probe");
    }
    CsfFile ordered;
    ordered.table.form = CsfEntries::Ordered{{"A", std::nullopt}, {"M", std::nullopt}};
    (void)CsfFile::append_ozzar(ordered, bytes, true);
    (void)CsfFile::append_ozzar(ordered, bytes, true);
    for (const auto& [key, text] : ordered.entries()) (void)ordered.get(key);

    const std::string_view format(reinterpret_cast<const char*>(data), size);
    const std::vector<zarnik::assets::formats::csf_file::CsfArg> args = {std::int64_t{-12}, std::string("x"),
                                                                std::int64_t{INT64_MIN}};
    (void)zarnik::assets::formats::csf_file::format_csf(format, args);
    (void)zarnik::assets::formats::csf_file::ozzar_dynamic_text(format);
    return 0;
}
