#include "util/platform/io_error.h"

#include <fmt/format.h>

namespace zarnik::util::platform {

IoErrorKind io_error_kind_of(int error_number) noexcept {
    switch (error_number) {
        case ENOENT: return IoErrorKind::NotFound;
        case EACCES:
        case EPERM: return IoErrorKind::PermissionDenied;
        case EEXIST: return IoErrorKind::AlreadyExists;
        case EINVAL: return IoErrorKind::InvalidInput;
        case ENOSYS:
        case ENOTSUP: return IoErrorKind::Unsupported;
        case EINTR: return IoErrorKind::Interrupted;
        case EWOULDBLOCK: return IoErrorKind::WouldBlock;
        case ENOSPC:
        case EDQUOT: return IoErrorKind::StorageFull;
        default: return IoErrorKind::Other;
    }
}

IoError IoError::from_errno(int error_number) {
    IoError e;
    e.kind_ = io_error_kind_of(error_number);
    e.os_error_ = error_number;
    return e;
}

IoError IoError::custom(IoErrorKind kind, std::string text) {
    IoError e;
    e.kind_ = kind;
    e.text_ = std::move(text);
    return e;
}

std::string IoError::display() const {
    if (os_error_ != 0) {
        return fmt::format("{} (os error {})", std::generic_category().message(os_error_), os_error_);
    }
    return text_;
}

}  // namespace zarnik::util::platform
