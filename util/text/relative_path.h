#pragma once
// The one splitter for relative names that come from outside (archive entries,
// mod files, paths written in INI files), used wherever such a name becomes a
// path under a folder we own.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarnik::util::text::relative_path {

// Splits `name` at "/" and "\" into its components; empty components (doubled
// or trailing separators) are dropped. None when the name could leave the
// folder it is resolved under or name something else than it seems: it holds a
// NUL byte, starts with a separator, starts with a drive ("C:"), or has a "."
// or ".." component. An empty name yields no components.
std::optional<std::vector<std::string>> split(std::string_view name);

}  // namespace zarnik::util::text::relative_path
