#include "util/error.h"

#include <gtest/gtest.h>

#include <expected>
#include <memory>
#include <string>

namespace zarnik::util {
namespace {

enum class ParseError { Empty, TooLong };

struct WideError {
    ParseError kind;
    WideError(ParseError k) : kind(k) {}  // NOLINT: converts implicitly on purpose
};

std::expected<int, ParseError> parse(std::string_view text) {
    if (text.empty()) return std::unexpected(ParseError::Empty);
    if (text.size() > 3) return std::unexpected(ParseError::TooLong);
    return static_cast<int>(text.size());
}

std::expected<void, ParseError> check(std::string_view text) {
    ZARNIK_TRY(parse(text));
    return {};
}

std::expected<int, WideError> sum(std::string_view a, std::string_view b, int& steps) {
    ZARNIK_TRY(check(a));
    ++steps;
    ZARNIK_TRY_ASSIGN(const int first, parse(a));
    ++steps;
    int second = 0;
    ZARNIK_TRY_ASSIGN(second, parse(b));
    ++steps;
    return first + second;
}

TEST(ErrorTest, TryReturnsTheFirstErrorAndStopsThere) {
    struct Case {
        std::string_view a, b;
        std::expected<int, ParseError> result;
        int steps;
    } cases[] = {
        {"ab", "c", 3, 3},
        {"", "c", std::unexpected(ParseError::Empty), 0},
        {"ab", "long", std::unexpected(ParseError::TooLong), 2},
    };
    for (const auto& c : cases) {
        int steps = 0;
        const auto got = sum(c.a, c.b, steps);
        EXPECT_EQ(steps, c.steps) << c.a << "+" << c.b;
        ASSERT_EQ(got.has_value(), c.result.has_value()) << c.a << "+" << c.b;
        if (got) EXPECT_EQ(*got, *c.result);
        else EXPECT_EQ(got.error().kind, c.result.error());
    }
}

std::expected<std::unique_ptr<int>, std::string> make(bool ok) {
    if (!ok) return std::unexpected(std::string("no memory for the box"));
    return std::make_unique<int>(7);
}

std::expected<int, std::string> unbox(bool ok) {
    ZARNIK_TRY_ASSIGN(auto box, make(ok));  // move-only values and errors are moved, not copied
    return *box;
}

TEST(ErrorTest, TryMovesValuesAndErrors) {
    EXPECT_EQ(unbox(true), 7);
    EXPECT_EQ(unbox(false).error(), "no memory for the box");
}

}  // namespace
}  // namespace zarnik::util
