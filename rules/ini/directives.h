#pragma once
// Include and inheritance directives of rules INIs.
//
// `process_directives` expands one include syntax (the "$Include" list, loaded
// depth first, or the Ozzar "#include" section, whose keys are processed
// again whenever an included file names them anew), then lets every section
// with "$Inherits" receive the keys of its parents. Limits bound the active
// chain, the total number of include references and the inherited text.
// Problems become diagnostics, collected or, in strict mode, the error.

#include "rules/ini/ini_parser.h"
#include "rules/ini/read_recorder.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarnik::rules::ini::directives {

enum class DiagnosticKind : std::uint8_t {
    InvalidDepth,
    IncludeCycle,
    IncludeDepthLimit,
    IncludeWorkLimit,
    IncludeMissing,
    IncludeLoadFailed,
    InheritanceCycle,
    InheritanceDepthLimit,
    InheritanceParentMissing,
    InheritanceWorkLimit,
};
std::string_view kind_name(DiagnosticKind kind);

inline constexpr std::uint64_t kMaxIncludeReferences = 1024;

struct DirectiveDiagnostic {
    std::string source_name;
    std::vector<std::string> reference_chain;  // outermost first
    std::string message;
    DiagnosticKind kind = DiagnosticKind::InvalidDepth;

    // "{kind} in {source}: {message} (chain: a -> b)"
    std::string display() const;
    friend bool operator==(const DirectiveDiagnostic&, const DirectiveDiagnostic&) = default;
};

struct DirectiveOptions {
    std::uint64_t max_depth = 64;
    bool strict = false;
    bool hash_includes = false;
    bool dollar_includes = false;
    // How included files are read, and the recorder (if any) that notes the
    // "$Inherits" and include keys found.
    IniDialect dialect = IniDialect::Classic;
    ReadRecorder* recorder = nullptr;

    // Depth 64, lenient, "#include" expanded when reading the Ozzar dialect.
    static DirectiveOptions production(IniDialect dialect);
    bool expands_includes(const IniFile& ini) const;
};

struct ExpandedIni {
    IniFile ini;
    std::vector<DirectiveDiagnostic> diagnostics;
};

// What an include reader answers for an identity: the file's bytes, nothing
// (the file is not there), or a failure with its message.
using IncludeAnswer = std::expected<std::optional<std::vector<std::uint8_t>>, std::string>;
using IncludeReader = std::function<IncludeAnswer(std::string_view identity)>;

// The normalised name used for repeat and cycle tests and handed to the
// reader: '\\' becomes '/', empty and "." components go, ".." removes the
// previous component where there is one, ASCII letters are lowered.
std::string include_identity(std::string_view name);
// True for an identity that climbs out of the including file's folder
// (its first component is ".."); such names are never handed to the reader.
bool identity_leaves_folder(std::string_view identity);

// 64 times the INI's key and value text, within 1 MiB and 32 MiB.
std::uint64_t inherited_text_budget(const IniFile& ini);

std::expected<ExpandedIni, DirectiveDiagnostic> process_directives(IniFile ini, std::string_view source_name,
                                                                   const IncludeReader& reader,
                                                                   const DirectiveOptions& options);

}  // namespace zarnik::rules::ini::directives
