#include "core/sim/determinism/worker_pool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <latch>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "testsupport/sim/test_world.h"

namespace zarnik::sim::determinism {
namespace {

std::string comm_of(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// Runs one job on every worker at once (each waits for the others), and
// returns per worker its name from /proc and its stack size.
std::map<std::string, std::size_t> worker_facts(WorkerPool& pool) {
    const std::size_t n = pool.thread_count();
    struct Shared {
        std::latch all;
        std::mutex mutex;
        std::map<std::string, std::size_t> facts;
        explicit Shared(std::size_t n) : all(static_cast<std::ptrdiff_t>(n)) {}
    } shared(n);
    std::latch done(static_cast<std::ptrdiff_t>(n));
    struct Arg {
        Shared* shared;
        std::latch* done;
    } arg{&shared, &done};
    for (std::size_t i = 0; i < n; ++i) {
        pool.submit(PoolJob{[](void* raw, std::size_t, std::size_t) {
                                auto* a = static_cast<Arg*>(raw);
                                a->shared->all.arrive_and_wait();
                                pthread_attr_t attr;
                                std::size_t stack = 0;
                                if (pthread_getattr_np(pthread_self(), &attr) == 0) {
                                    pthread_attr_getstacksize(&attr, &stack);
                                    pthread_attr_destroy(&attr);
                                }
                                const std::string name = comm_of(static_cast<pid_t>(::syscall(SYS_gettid)));
                                {
                                    std::lock_guard lock(a->shared->mutex);
                                    a->shared->facts[name] = stack;
                                }
                                a->done->count_down();
                            },
                            &arg, 0, 0});
    }
    done.wait();
    return shared.facts;
}

TEST(WorkerPool, ThreadsAreNamedAndGetTheirStacks) {
    for (const std::size_t threads : testsupport::sim::kPoolSizes) {
        WorkerPool& pool = testsupport::sim::pool_of(threads);
        ASSERT_EQ(pool.thread_count(), threads);
        EXPECT_TRUE(pool.stack_as_asked()) << pool.start_error();
        const auto facts = worker_facts(pool);
        ASSERT_EQ(facts.size(), threads);
        for (std::size_t i = 0; i < threads; ++i) {
            const auto it = facts.find("worker " + std::to_string(i));
            ASSERT_NE(it, facts.end()) << "worker " << i;
            EXPECT_GE(it->second, kWorkerStackBytes);
        }
    }
}

TEST(WorkerPool, KnowsItsOwnWorkers) {
    WorkerPool& a = testsupport::sim::pool_of(2);
    WorkerPool& b = testsupport::sim::pool_of(3);
    EXPECT_TRUE(caller_takes(a));
    EXPECT_EQ(current_worker_pool(), nullptr);
    std::latch done(1);
    struct Seen {
        WorkerPool* a;
        WorkerPool* b;
        bool on_a = false, on_b = true, takes_b = false;
        std::latch* done;
    } seen{&a, &b, false, true, false, &done};
    a.submit(PoolJob{[](void* raw, std::size_t, std::size_t) {
                         auto* s = static_cast<Seen*>(raw);
                         s->on_a = s->a->on_worker();
                         s->on_b = s->b->on_worker();
                         s->takes_b = caller_takes(*s->b);
                         s->done->count_down();
                     },
                     &seen, 0, 0});
    done.wait();
    EXPECT_TRUE(seen.on_a);
    EXPECT_FALSE(seen.on_b);
    EXPECT_TRUE(seen.takes_b);
}

TEST(WorkerPool, DefaultSizeComesFromTheAffinityMask) {
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
    EXPECT_EQ(available_cores(), static_cast<std::size_t>(CPU_COUNT(&set)));
    EXPECT_EQ(shared_pool().thread_count(), available_cores());
    start_worker_pool();  // later calls do nothing
    EXPECT_EQ(&shared_pool(), &shared_pool());
    EXPECT_EQ(most_helpers(), most_helpers(available_cores(), available_cores()));
}

TEST(WorkerPool, RunsQueuedJobsBeforeItEnds) {
    std::atomic<int> ran{0};
    {
        WorkerPool pool(WorkerPool::Options{2, kWorkerStackBytes, 0});  // parks at once
        for (int i = 0; i < 100; ++i)
            pool.submit(PoolJob{[](void* raw, std::size_t, std::size_t) { ++*static_cast<std::atomic<int>*>(raw); },
                                &ran, 0, 0});
    }
    EXPECT_EQ(ran.load(), 100);
}

}  // namespace
}  // namespace zarnik::sim::determinism
