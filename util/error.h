#pragma once
// Conventions for fallible operations.
//
// A fallible operation returns std::expected<T, E>, where E is the error type of
// its component (an enumeration of kinds with the details they need). Every
// error type gives its display text through a free or member `display()`.
// Start-up paths wrap errors in `ContextError`, a message with a chain of causes.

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
