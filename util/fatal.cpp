#include "util/fatal.h"

#include <fmt/format.h>

namespace zarnik::util {

namespace {
std::string describe(const std::string& invariant, const std::source_location& where) {
    return fmt::format("invariant broken: {} ({}:{})", invariant, where.file_name(), where.line());
}
}  // namespace

FatalError::FatalError(std::string invariant, std::source_location where)
    : std::logic_error(describe(invariant, where)), invariant_(std::move(invariant)), where_(where) {}

void fatal(std::string_view invariant, std::source_location where) {
    throw FatalError(std::string(invariant), where);
}

}  // namespace zarnik::util
