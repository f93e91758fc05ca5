// INI bytes from the game folder, mods and peers: any bytes parse into a
// document, and the include and inheritance expansion over an in-memory set of
// files (carved from the same input, so files may include each other and
// themselves) stays within its limits, in both the classic and Ozzar readings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "rules/ini/directives.h"
#include "rules/ini/ini_parser.h"
#include "rules/ini/classic_readers.h"
#include "rules/ini/ozzar_readers.h"

using namespace zarnik::rules::ini;
using directives::IncludeAnswer;
using directives::IncludeReader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool ozzar = data[0] & 1;
    const bool strict = data[0] & 2;
    const bool dollar = data[0] & 4;
    std::span<const std::uint8_t> input(data + 1, size - 1);
    const IniDialect dialect = ozzar ? IniDialect::Ozzar : IniDialect::Classic;
    ReadRecorder recorder;

    IniFile root = IniFile::from_bytes(input, dialect);
    (void)root.save_to_pipe_without("Digest", {});
    (void)root.content_hash();
    for (const auto& section : root.sections()) {
        const SectionReader in{section, {dialect, &recorder}};
        (void)read_packed_text(in);
        for (auto key : section.physical_keys()) {
            if (section.get(key) == std::nullopt && section.fresh_key_index()) std::abort();
            (void)read_int(in, key, 0);
            (void)read_double(in, key, 0.0);
            (void)read_ozzar_coord3(in, key, {0, 0, 0});
        }
    }

    // Files "a.ini" to "h.ini" are slices of the input, so they repeat and nest.
    std::size_t calls = 0;
    IncludeReader reader = [&](std::string_view id) -> IncludeAnswer {
        ++calls;
        if (id.size() != 5 || id[0] < 'a' || id[0] > 'h' || id.substr(1) != ".ini") {
            return std::optional<std::vector<std::uint8_t>>{};
        }
        std::size_t part = static_cast<std::size_t>(id[0] - 'a');
        std::size_t from = input.size() * part / 8;
        return std::vector<std::uint8_t>(input.begin() + static_cast<std::ptrdiff_t>(from), input.end());
    };
    directives::DirectiveOptions options;
    options.max_depth = 1 + data[0] % 16;
    options.strict = strict;
    options.dollar_includes = dollar;
    options.hash_includes = true;
    options.dialect = dialect;
    options.recorder = &recorder;
    auto expanded = directives::process_directives(root, "root.ini", reader, options);
    if (calls > directives::kMaxIncludeReferences) std::abort();
    if (expanded) {
        for (const auto& d : expanded->diagnostics) {
            if (d.reference_chain.size() > options.max_depth + 2) std::abort();
            (void)d.display();
        }
        (void)expanded->ini.multiplayer_digest();
    }
    return 0;
}
