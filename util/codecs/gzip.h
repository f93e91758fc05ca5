#pragma once
// Gzip archives of finished files: logs, diagnostics and replays are compressed
// into "<name>.gz" beside the original, at the fastest deflate level, with a
// fixed header (no name, no time stamp) so archives of equal files are equal.

#include <expected>
#include <filesystem>
#include <optional>

#include "util/platform/io_error.h"

namespace zarnik::util::codecs::gzip {

// The archive of `path`: ".gz" appended to its file name, in the same folder.
std::filesystem::path archive_path(const std::filesystem::path& path);

// Compresses `source` into `destination`, which must not exist yet (created
// with permission bits 0666 before the umask). On failure the destination is
// removed and the first error is returned; the source is never changed.
std::expected<void, platform::IoError> gzip_copy(const std::filesystem::path& source, const std::filesystem::path& destination);

// Replaces the file at `path` by its archive. Returns the archive path when
// one was written, none when the file is already a ".gz" or its archive name
// is taken (then nothing is touched). The source is removed only after the
// archive is complete and synced.
std::expected<std::optional<std::filesystem::path>, platform::IoError> gzip_file(const std::filesystem::path& path);

}  // namespace zarnik::util::codecs::gzip
