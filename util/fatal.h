#pragma once
// The one way a broken invariant stops the program.
//
// `fatal` throws `FatalError`, which unwinds like a panic: nothing catches it
// but the top of a thread (the program's entry reports it, tests can observe
// it). Fallible operations never use it; they return std::expected with the
// error type of their component.

#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zarnik::util {

class FatalError : public std::logic_error {
public:
    FatalError(std::string invariant, std::source_location where);

    // The invariant that was broken, as the caller named it.
    const std::string& invariant() const noexcept { return invariant_; }
    const std::source_location& where() const noexcept { return where_; }

private:
    std::string invariant_;
    std::source_location where_;
};

// Reports a broken invariant. Never returns.
[[noreturn]] void fatal(std::string_view invariant,
                        std::source_location where = std::source_location::current());

// Checks an invariant: `ZARNIK_ASSERT(count <= limit, "queue count within its limit")`.
#define ZARNIK_ASSERT(cond, invariant)                                   \
    do {                                                                 \
        if (!(cond)) [[unlikely]]                                        \
            ::zarnik::util::fatal(invariant);                            \
    } while (0)

}  // namespace zarnik::util
