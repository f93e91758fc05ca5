#pragma once
// Conventions for fallible operations.
//
// A fallible operation returns std::expected<T, E>, where E is the error type of
// its component (an enumeration of kinds with the details they need). Every
// error type gives its display text through a free or member `display()`.
// Start-up paths wrap errors in `ContextError`, a message with a chain of causes.
//
// Propagation: inside a function returning std::expected<U, E>,
//
//     ZARNIK_TRY(write_header(out));                  // returns its error, if any
//     ZARNIK_TRY_ASSIGN(auto size, read_u32(in));     // or binds its value
//     ZARNIK_TRY_ASSIGN(header.size, read_u32(in));   // to an existing object
//
// The error is moved out and returned as std::unexpected; it must convert
// implicitly to E (give E a converting constructor, or translate the error
// before: this standard library has no std::expected::transform_error yet).

#include <concepts>
#include <expected>
#include <string>
#include <utility>
#include <vector>

namespace zarnik::util {

template <typename E>
concept DisplayableError = requires(const E& e) {
    { e.display() } -> std::convertible_to<std::string>;
};

// An error with the context it happened in: the outermost message first, then
// each cause. Displayed as "outer: cause: root".
class ContextError {
public:
    ContextError() = default;
    explicit ContextError(std::string message) { chain_.push_back(std::move(message)); }

    template <DisplayableError E>
    explicit ContextError(const E& e) : ContextError(std::string(e.display())) {}

    // Adds an outer context: "Failed to read config file: x" around the cause.
    ContextError context(std::string outer) && {
        chain_.insert(chain_.begin(), std::move(outer));
        return std::move(*this);
    }
    ContextError context(std::string outer) const& {
        ContextError copy = *this;
        return std::move(copy).context(std::move(outer));
    }

    const std::string& message() const { return chain_.front(); }
    const std::vector<std::string>& chain() const { return chain_; }
    std::string display() const {
        std::string out;
        for (const auto& part : chain_) {
            if (!out.empty()) out += ": ";
            out += part;
        }
        return out;
    }

private:
    std::vector<std::string> chain_;
};

}  // namespace zarnik::util

#define ZARNIK_TRY_CONCAT_(a, b) a##b
#define ZARNIK_TRY_NAME_(line) ZARNIK_TRY_CONCAT_(zarnik_try_result_, line)

// Returns the error of the std::expected `expr` from the enclosing function.
#define ZARNIK_TRY(...)                                                    \
    do {                                                                   \
        if (auto zarnik_try_result_ = (__VA_ARGS__); !zarnik_try_result_)  \
            return ::std::unexpected(::std::move(zarnik_try_result_).error()); \
    } while (0)

// Returns the error of the std::expected `expr`, else moves its value into
// `target` (a declaration such as `auto x` or an existing lvalue). One use per
// source line.
#define ZARNIK_TRY_ASSIGN(target, ...)                                              \
    auto ZARNIK_TRY_NAME_(__LINE__) = (__VA_ARGS__);                               \
    if (!ZARNIK_TRY_NAME_(__LINE__))                                               \
        return ::std::unexpected(::std::move(ZARNIK_TRY_NAME_(__LINE__)).error()); \
    target = ::std::move(*ZARNIK_TRY_NAME_(__LINE__))
