// Allocation counts of the hot lookups: a counting replacement of the global
// allocation functions for this test program (each forwards to malloc).
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "rules/model/foundation.h"
#include "rules/model/rule_set.h"
#include "testsupport/rule_set_builder.h"

namespace {
thread_local std::size_t g_allocations = 0;
}

void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
// The nothrow forms too (std::stable_sort's buffer takes one), so that every
// pointer the replaced delete frees came from malloc.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return ::operator new(n, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace zarnik::rules::model {
namespace {

template <typename F>
std::size_t allocations_of(F&& f) {
    const std::size_t before = g_allocations;
    f();
    return g_allocations - before;
}

TEST(RuleSetAllocations, NameLookupsUpTo64BytesAllocateNothing) {
    const std::string long_name(64, 'q');
    const RuleSet rs = testsupport::RuleSetBuilder()
                           .type(ObjectCategory::Vehicle, "MTNK")
                           .type(ObjectCategory::Building, std::string(64, 'Q'))
                           .build();
    const std::string mixed = "mTnK";
    EXPECT_EQ(allocations_of([&] { EXPECT_TRUE(rs.type_handle(mixed)); }), 0u);
    EXPECT_EQ(allocations_of([&] { EXPECT_TRUE(rs.type_handle(long_name)); }), 0u);
    EXPECT_EQ(allocations_of([&] { EXPECT_TRUE(rs.ai_trigger_object(long_name)); }), 0u);
    EXPECT_EQ(allocations_of([&] { EXPECT_FALSE(rs.type_handle("zzzz")); }), 0u);
    // Past 64 bytes one copy is made.
    const std::string longer(65, 'q');
    EXPECT_EQ(allocations_of([&] { EXPECT_FALSE(rs.type_handle(longer)); }), 1u);
}

TEST(RuleSetAllocations, FoundationWalksAllocateNothing) {
    CustomFoundation c;
    c.width = 2;
    c.height = 2;
    c.cells = {{0, 0}, {1, 1}};
    c.outline.assign(11, kFoundationEndMarker);
    const Foundation shapes[] = {Foundation::stock(20), Foundation::stock(9), Foundation::custom(c)};
    for (const auto& f : shapes) {
        std::uint32_t sum = 0;
        EXPECT_EQ(allocations_of([&] {
                      walk_footprint(f, {5, 5}, [&](MapCell m) { sum += m.x; });
                      walk_movement_blocking(f, {5, 5}, true, [&](MapCell m) { sum += m.y; });
                      sum += f.cell_bounds().max_x;
                      sum += f.contains_cell_offset(1, 1);
                  }),
                  0u);
        EXPECT_GT(sum, 0u);
    }
}

}  // namespace
}  // namespace zarnik::rules::model
