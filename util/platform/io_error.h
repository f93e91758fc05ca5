#pragma once
// The error of a file or folder operation: the operating system's error number
// (0 for errors this engine raises itself), a portable kind callers test, and
// the text shown to users.

#include <cerrno>
#include <string>
#include <system_error>

namespace zarnik::util::platform {

enum class IoErrorKind {
    NotFound,
    PermissionDenied,
    AlreadyExists,
    InvalidInput,
    InvalidData,
    Unsupported,
    Interrupted,
    WouldBlock,
    StorageFull,
    UnexpectedEof,
    WriteZero,
    Other,
};

class IoError {
public:
    IoError() = default;

    // An error reported by the operating system, with the errno it gave.
    static IoError from_errno(int error_number);
    // The errno of the last failed call.
    static IoError last_os_error() { return from_errno(errno); }
    // An error of our own with the given kind and text.
    static IoError custom(IoErrorKind kind, std::string text);

    IoErrorKind kind() const noexcept { return kind_; }
    int os_error() const noexcept { return os_error_; }
    bool is(IoErrorKind kind) const noexcept { return kind_ == kind; }
    std::string display() const;

private:
    IoErrorKind kind_ = IoErrorKind::Other;
    int os_error_ = 0;
    std::string text_;
};

IoErrorKind io_error_kind_of(int error_number) noexcept;

}  // namespace zarnik::util::platform
