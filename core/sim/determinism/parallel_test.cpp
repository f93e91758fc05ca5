#include "core/sim/determinism/parallel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <latch>
#include <numeric>
#include <set>
#include <stdexcept>
#include <thread>

#include "testsupport/sim/test_world.h"
#include "util/fatal.h"

namespace zarnik::sim::determinism::parallel {
namespace {

using testsupport::sim::kPoolSizes;
using testsupport::sim::pool_of;

// A cheap mix of a position, for values and for deciding delays.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Injected delays: some positions sleep, some yield, so takes interleave
// differently from run to run and between participants.
void jitter(std::size_t i, std::uint64_t salt) {
    const std::uint64_t h = mix(i ^ (salt << 32));
    if (h % 29 == 0) std::this_thread::sleep_for(std::chrono::microseconds(h % 200));
    else if (h % 5 == 0) std::this_thread::yield();
}

TEST(Takes, PlansOfTheTakeTables) {
    struct Row {
        Takes plan;
        std::size_t step;
        std::size_t count;
        std::size_t last_take;
        Takes::Range last_range;
    };
    const Row rows[] = {
        // 8 pool threads: 10,000 positions in steps of 69, the last take 9,936..9,999.
        {Takes::chunked(10'000, 8), 69, 145, 144, {9936, 10'000}},
        // Below 16 (P + 1) positions every take is one position.
        {Takes::chunked(100, 8), 1, 100, 99, {99, 100}},
        // 3 in-order items before 1,000 filtered positions: step from n alone.
        {Takes::in_order_then_chunked(3, 1000, 8), 6, 170, 169, {999, 1003}},
        {Takes::chunked(1, 16), 1, 1, 0, {0, 1}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.plan.step, r.step);
        EXPECT_EQ(r.plan.count(), r.count);
        EXPECT_EQ(r.plan.take(r.last_take).begin, r.last_range.begin);
        EXPECT_EQ(r.plan.take(r.last_take).end, r.last_range.end);
        EXPECT_TRUE(r.plan.take(r.count).empty());
        EXPECT_TRUE(r.plan.left_from(r.count - 1));
        EXPECT_FALSE(r.plan.left_from(r.count));
    }
    const Takes mixed = Takes::in_order_then_chunked(3, 1000, 8);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(mixed.take(k).begin, k);
        EXPECT_EQ(mixed.take(k).end, k + 1);
    }
    EXPECT_EQ(mixed.take(3).begin, 3u);  // filtered positions 0..5
    EXPECT_EQ(mixed.take(3).end, 9u);

    const Takes empty = Takes::chunked(0, 8);
    EXPECT_EQ(empty.count(), 0u);
    EXPECT_TRUE(empty.take(0).empty());
    // Take numbers whose start overflows the word cover nothing.
    const Takes big{std::numeric_limits<std::size_t>::max(), 0, std::size_t{1} << 40};
    EXPECT_TRUE(big.take(std::size_t{1} << 30).empty());
    EXPECT_FALSE(big.take(5).empty());
}

TEST(Takes, HelperBoundAndCapacityHints) {
    EXPECT_EQ(most_helpers(8, 8), 7u);
    EXPECT_EQ(most_helpers(8, 1), 1u);    // one core still gets one helper
    EXPECT_EQ(most_helpers(16, 0), 16u);  // cores unknown: the pool bounds it
    EXPECT_EQ(most_helpers(2, 16), 2u);
    EXPECT_EQ(mapping_hint(10, 3), 3u);
    EXPECT_EQ(mapping_hint(0, 3), 0u);
    EXPECT_EQ(filtering_hint(10'000, 3), 512u);
    EXPECT_EQ(filtering_hint(100, 3), 6u);
}

TEST(InIndexOrder, MergesRunsOfEveryShare) {
    std::vector<Taken<int>> parts(3);
    parts[0] = {{0, 1, 6, 7}, {{0, 2}, {6, 2}}};
    parts[1] = {};
    parts[2] = {{2, 3, 4, 5}, {{2, 3}, {5, 1}}};
    EXPECT_EQ(in_index_order(std::move(parts)), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));

    // Past 20 runs the sort changes, the order does not.
    std::vector<Taken<int>> many(2);
    for (int i = 0; i < 50; ++i) {
        auto& t = many[static_cast<std::size_t>(i % 2)];
        t.results.push_back(i);
        t.runs.emplace_back(static_cast<std::size_t>(i), 1);
    }
    std::vector<int> expect(50);
    std::iota(expect.begin(), expect.end(), 0);
    EXPECT_EQ(in_index_order(std::move(many)), expect);

    // A single share is the output as it stands.
    std::vector<Taken<int>> one(1);
    one[0] = {{9, 8}, {{0, 2}}};
    EXPECT_EQ(in_index_order(std::move(one)), (std::vector<int>{9, 8}));
}

// Every operation against its serial loop, for every pool size, under delays.
TEST(ParallelPasses, EqualSerialLoopsForEveryPoolSize) {
    for (const std::size_t threads : kPoolSizes) {
        WorkerPool& pool = pool_of(threads);
        for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{17}, std::size_t{1000},
                                    std::size_t{20'011}}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, n = " << n);
            const bool slow = n <= 1000;
            std::vector<std::uint64_t> items(n);
            for (std::size_t i = 0; i < n; ++i) items[i] = mix(i);
            auto value = [&](std::size_t i) {
                if (slow) jitter(i, threads);
                return mix(i * 7 + 1);
            };

            std::vector<std::uint64_t> serial_map(n);
            std::vector<std::uint64_t> serial_filter;
            std::vector<std::size_t> serial_select;
            for (std::size_t i = 0; i < n; ++i) {
                serial_map[i] = mix(i * 7 + 1);
                if (serial_map[i] % 3 == 0) serial_filter.push_back(serial_map[i]);
                if (i % 2 == 1) serial_select.push_back(i);
            }

            EXPECT_EQ(map_indices(pool, n, value), serial_map);
            EXPECT_EQ(map(pool, items,
                          [&](std::uint64_t item) {
                              const auto i = static_cast<std::size_t>(&item - items.data());
                              (void)i;
                              return item;
                          }),
                      items);
            EXPECT_EQ(filter_map_indices(pool, n,
                                         [&](std::size_t i) -> std::optional<std::uint64_t> {
                                             const auto v = value(i);
                                             if (v % 3 == 0) return v;
                                             return std::nullopt;
                                         }),
                      serial_filter);
            EXPECT_EQ(select_indices(pool, n,
                                     [&](std::size_t i) {
                                         if (slow) jitter(i, threads + 1);
                                         return i % 2 == 1;
                                     }),
                      serial_select);
            // A scratch value that the callback resets gives the same output
            // whatever each participant's copy went through.
            EXPECT_EQ(map_with(pool, items, std::vector<std::uint64_t>{},
                               [&](std::vector<std::uint64_t>& scratch, const std::uint64_t& item) {
                                   EXPECT_TRUE(scratch.empty() || scratch.size() == 1);
                                   scratch.clear();
                                   scratch.push_back(item);
                                   const auto i = static_cast<std::size_t>(&item - items.data());
                                   return value(i);
                               }),
                      serial_map);
            const bool any_expected = n > 0;
            EXPECT_EQ(any_index(pool, n,
                                [&](std::size_t i) {
                                    if (slow) jitter(i, threads + 2);
                                    return i + 1 == n;
                                }),
                      any_expected);
            std::vector<std::uint32_t> visits(n, 0);
            for_each_mut(pool, visits, [&](std::uint32_t& v) {
                if (slow) jitter(static_cast<std::size_t>(&v - visits.data()), threads + 3);
                ++v;
            });
            EXPECT_EQ(std::count(visits.begin(), visits.end(), 1u), static_cast<std::ptrdiff_t>(n));

            const std::size_t a = n % 7;
            std::vector<std::uint64_t> requests(a);
            for (std::size_t i = 0; i < a; ++i) requests[i] = i * 11;
            auto [firsts, seconds] = map_in_order_then_filter_map_indices(
                pool, requests, [&](std::uint64_t r) { return r + 1; }, n,
                [&](std::size_t i) -> std::optional<std::uint64_t> {
                    const auto v = value(i);
                    if (v % 3 == 0) return v;
                    return std::nullopt;
                });
            std::vector<std::uint64_t> expect_firsts(a);
            for (std::size_t i = 0; i < a; ++i) expect_firsts[i] = i * 11 + 1;
            EXPECT_EQ(firsts, expect_firsts);
            EXPECT_EQ(seconds, serial_filter);
        }
    }
}

TEST(ParallelPasses, EdgeCasesOfTheOperations) {
    WorkerPool& pool = pool_of(3);
    std::atomic<int> calls{0};
    EXPECT_TRUE(map_indices(pool, 0, [&](std::size_t) { return ++calls; }).empty());
    EXPECT_FALSE(any_index(pool, 0, [&](std::size_t) { return ++calls > 0; }));
    EXPECT_EQ(calls.load(), 0);
    EXPECT_TRUE(filter_map_indices(pool, 500, [](std::size_t) { return std::optional<int>{}; }).empty());

    // A predicate true everywhere stops long before testing every position.
    std::atomic<std::size_t> tested{0};
    const std::size_t n = 1'000'000;
    EXPECT_TRUE(any_index(pool, n, [&](std::size_t) {
        tested.fetch_add(1, std::memory_order_relaxed);
        return true;
    }));
    EXPECT_LT(tested.load(), n / 10);

    // Values without a default (merged from the participants' shares) and
    // booleans (bit-packed) come out in position order too.
    struct Boxed {
        explicit Boxed(std::size_t v) : value(v) {}
        std::size_t value;
    };
    for (const std::size_t threads : kPoolSizes) {
        const auto boxed = map_indices(pool_of(threads), 3000, [](std::size_t i) {
            jitter(i, 11);
            return Boxed(i * 3);
        });
        ASSERT_EQ(boxed.size(), 3000u);
        for (std::size_t i = 0; i < boxed.size(); ++i) ASSERT_EQ(boxed[i].value, i * 3);
        const auto odd = map_indices(pool_of(threads), 3000, [](std::size_t i) { return i % 2 == 1; });
        for (std::size_t i = 0; i < odd.size(); ++i) ASSERT_EQ(odd[i], i % 2 == 1);
    }

    // Move-only values, also when a nested pass runs inline.
    const auto owned = map_indices(pool, 50, [&](std::size_t i) {
        const auto inner = filter_map_indices(pool, 4, [&](std::size_t j) {
            return j == 2 ? std::optional(std::make_unique<std::size_t>(i + j)) : std::nullopt;
        });
        return std::make_unique<std::size_t>(*inner.front());
    });
    for (std::size_t i = 0; i < owned.size(); ++i) ASSERT_EQ(*owned[i], i + 2);

    // Fewer items than participants: each still visited once.
    std::vector<int> two{0, 0};
    for_each_mut(pool_of(16), two, [](int& v) { ++v; });
    EXPECT_EQ(two, (std::vector<int>{1, 1}));

    // No in-order items: a plain filter; no filtered positions: a plain map.
    std::vector<int> none;
    auto [f0, s0] = map_in_order_then_filter_map_indices(
        pool, none, [](int v) { return v; }, 40, [](std::size_t i) { return i % 4 == 0 ? std::optional(i) : std::nullopt; });
    EXPECT_TRUE(f0.empty());
    EXPECT_EQ(s0.size(), 10u);
    std::vector<int> three{5, 6, 7};
    auto [f1, s1] = map_in_order_then_filter_map_indices(
        pool, three, [](int v) { return v * 2; }, 0, [](std::size_t i) { return std::optional(i); });
    EXPECT_EQ(f1, (std::vector<int>{10, 12, 14}));
    EXPECT_TRUE(s1.empty());
}

// The in-order items go out one per take, in item order, before any filtered
// position: each participant sees its items ascending and all of them before
// its first filtered position, whatever the delays.
TEST(ParallelPasses, InOrderItemsAreHandedOutFirstAndInOrder) {
    for (const std::size_t threads : kPoolSizes) {
        WorkerPool& pool = pool_of(threads);
        std::vector<std::size_t> items(40);
        std::iota(items.begin(), items.end(), 0);
        std::mutex mutex;
        std::map<std::thread::id, std::vector<std::int64_t>> seen;  // items as themselves, positions as -1 - i
        const auto note = [&](std::int64_t v) {
            std::lock_guard lock(mutex);
            seen[std::this_thread::get_id()].push_back(v);
        };
        std::atomic<std::uint64_t> published{0};
        auto [firsts, seconds] = map_in_order_then_filter_map_indices(
            pool, items,
            [&](std::size_t item) {
                note(static_cast<std::int64_t>(item));
                jitter(item, 99);
                // Reads what earlier items published: timing-dependent, and
                // still every item runs to completion.
                const std::uint64_t before = published.fetch_add(1);
                return std::pair{item, before};
            },
            300,
            [&](std::size_t i) -> std::optional<std::size_t> {
                note(-1 - static_cast<std::int64_t>(i));
                return i % 5 == 0 ? std::optional(i) : std::nullopt;
            });
        ASSERT_EQ(firsts.size(), items.size());
        for (std::size_t i = 0; i < firsts.size(); ++i) EXPECT_EQ(firsts[i].first, i);
        EXPECT_EQ(seconds.size(), 60u);
        for (const auto& [thread, order] : seen) {
            bool in_filtered = false;
            std::int64_t last_item = -1;
            for (std::int64_t v : order) {
                if (v < 0) {
                    in_filtered = true;
                    continue;
                }
                EXPECT_FALSE(in_filtered) << "an in-order item after a filtered position";
                EXPECT_GT(v, last_item);
                last_item = v;
            }
        }
    }
}

TEST(ParallelPasses, NestedPassesRunInlineOnTheCallerAndInParallelOnWorkers) {
    for (const std::size_t threads : kPoolSizes) {
        WorkerPool& pool = pool_of(threads);
        const auto caller = std::this_thread::get_id();
        std::atomic<int> inline_on_caller{0};
        std::atomic<int> misplaced{0};
        auto outer = map_indices(pool, 64, [&](std::size_t i) {
            const bool on_caller = std::this_thread::get_id() == caller;
            if (on_caller != pulling()) ++misplaced;
            std::set<std::thread::id> inner_threads;
            std::mutex m;
            auto inner = map_indices(pool, 200, [&](std::size_t j) {
                std::lock_guard lock(m);
                inner_threads.insert(std::this_thread::get_id());
                return i * 1000 + j;
            });
            if (on_caller && inner_threads == std::set{caller}) ++inline_on_caller;
            if (on_caller && inner_threads != std::set{caller}) ++misplaced;
            std::uint64_t sum = 0;
            for (std::size_t j = 0; j < inner.size(); ++j) sum += inner[j] == i * 1000 + j ? 1 : 0;
            return sum;
        });
        EXPECT_EQ(outer, std::vector<std::uint64_t>(64, 200));
        EXPECT_EQ(misplaced.load(), 0);
        EXPECT_FALSE(pulling());
    }
}

// The one worker of a pool pulls for a pass whose callbacks nest passes: the
// nested helpers it queues cannot start while it works, and it does not wait
// for them; the caller's own nested passes run inline.
TEST(ParallelPasses, NestingOnBusyWorkersNeverDeadlocks) {
    WorkerPool& pool = pool_of(1);
    std::atomic<std::uint64_t> total{0};
    const auto outer = map_indices(pool, 40, [&](std::size_t i) {
        jitter(i, 5);
        const auto inner = map_indices(pool, 40, [&](std::size_t j) {
            const auto deeper = map_indices(pool, 5, [&](std::size_t k) { return k; });
            return i + j + deeper.size();
        });
        total += inner.size();
        return inner.back();
    });
    EXPECT_EQ(outer.size(), 40u);
    EXPECT_EQ(outer[39], 39u + 39u + 5u);
    EXPECT_EQ(total.load(), 1600u);
}

struct Boom : std::runtime_error {
    using std::runtime_error::runtime_error;
};

TEST(ParallelPasses, FailuresReachTheCallerAfterEveryHelperEnded) {
    for (const std::size_t threads : kPoolSizes) {
        WorkerPool& pool = pool_of(threads);
        // Thrown on the caller, whenever the caller takes an item at all (a
        // starved caller may find every item taken by the workers).
        std::atomic<bool> caller_took{false};
        bool caller_threw = false;
        try {
            map_indices(pool, 5000, [&](std::size_t i) -> int {
                jitter(i, 7);
                if (!pool.on_worker()) {
                    caller_took = true;
                    throw Boom("caller");
                }
                return 0;
            });
        } catch (const Boom&) {
            caller_threw = true;
        }
        EXPECT_EQ(caller_threw, caller_took.load());
        EXPECT_FALSE(pulling());
        // Thrown on a helper (when one takes work at all).
        std::atomic<int> running{0};
        std::atomic<int> after_end{0};
        try {
            filter_map_indices(pool, 5000, [&](std::size_t i) -> std::optional<int> {
                ++running;
                jitter(i, 8);
                if (pool.on_worker()) {
                    --running;
                    throw Boom("helper");
                }
                --running;
                return std::nullopt;
            });
        } catch (const Boom&) {
            after_end = running.load();
        }
        EXPECT_EQ(after_end.load(), 0);
        EXPECT_FALSE(pulling());
        // A failing callback poisons for_each_mut's source; the first failure wins.
        std::vector<int> items(3000, 0);
        EXPECT_THROW(for_each_mut(pool, items,
                                  [&](int& v) {
                                      jitter(static_cast<std::size_t>(&v - items.data()), 9);
                                      if (&v - items.data() == 10) throw Boom("item");
                                      v = 1;
                                  }),
                     Boom);
        // The pool goes on serving passes.
        EXPECT_EQ(map_indices(pool, 100, [](std::size_t i) { return i; }).back(), 99u);
    }
}

TEST(Alongside, RunsBothAndReportsTheFirstFailure) {
    WorkerPool& pool = pool_of(2);
    std::atomic<int> done{0};
    alongside(pool, [&] { ++done; }, [&] { ++done; });
    EXPECT_EQ(done.load(), 2);

    EXPECT_THROW(alongside(pool, [] { throw Boom("a"); }, [] {}), Boom);
    EXPECT_THROW(alongside(pool, [] {}, [] { throw Boom("b"); }), Boom);
    try {
        alongside(pool, [] { throw Boom("a"); }, [] { throw Boom("b"); });
        ADD_FAILURE();
    } catch (const Boom& e) {
        EXPECT_STREQ(e.what(), "a");
    }

    // With every worker busy, the caller runs b itself.
    // The latches outlive the test: the worker may still be leaving them.
    WorkerPool& one = pool_of(1);
    static std::latch hold(1);
    static std::latch entered(1);
    struct Hold {
        std::latch* hold;
        std::latch* entered;
    };
    static Hold h{&hold, &entered};
    one.submit(PoolJob{[](void* raw, std::size_t, std::size_t) {
                           auto* p = static_cast<Hold*>(raw);
                           p->entered->count_down();
                           p->hold->wait();
                       },
                       &h, 0, 0});
    entered.wait();
    std::thread::id b_thread;
    alongside(one, [] {}, [&] { b_thread = std::this_thread::get_id(); });
    EXPECT_EQ(b_thread, std::this_thread::get_id());
    hold.count_down();
}

TEST(DropOnPool, DestroysOnAWorkerAndReportsFailures) {
    WorkerPool& pool = pool_of(2);
    static std::latch destroyed(1);
    static std::atomic<bool> on_worker{false};
    struct Big {
        std::latch* destroyed;
        std::atomic<bool>* on_worker;
        WorkerPool* pool;
        std::vector<int> payload = std::vector<int>(1000, 1);
        ~Big() {
            if (destroyed == nullptr) return;
            on_worker->store(pool->on_worker());
            destroyed->count_down();
        }
        Big(std::latch* d, std::atomic<bool>* w, WorkerPool* p) : destroyed(d), on_worker(w), pool(p) {}
        Big(Big&& o) noexcept
            : destroyed(std::exchange(o.destroyed, nullptr)), on_worker(o.on_worker), pool(o.pool),
              payload(std::move(o.payload)) {}
    };
    drop_on_pool(pool, Big(&destroyed, &on_worker, &pool));
    destroyed.wait();
    EXPECT_TRUE(on_worker.load());

    WorkerPool own(1);
    std::mutex m;
    std::vector<std::string> reports;
    std::latch reported(1);
    own.set_failure_report([&](std::string_view what) {
        std::lock_guard lock(m);
        reports.emplace_back(what);
        reported.count_down();
    });
    struct Throws {
        bool armed = true;
        Throws() = default;
        Throws(Throws&& o) noexcept : armed(std::exchange(o.armed, false)) {}
        ~Throws() noexcept(false) {
            if (armed) throw Boom("teardown");
        }
    };
    drop_on_pool(own, Throws{});
    reported.wait();
    std::lock_guard lock(m);
    EXPECT_EQ(reports, (std::vector<std::string>{"teardown"}));
}

}  // namespace
}  // namespace zarnik::sim::determinism::parallel
