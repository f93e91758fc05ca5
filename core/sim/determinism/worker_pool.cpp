#include "core/sim/determinism/worker_pool.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <sched.h>

#include <fmt/format.h>

#include "util/fatal.h"
#include "util/platform/logging.h"

namespace zarnik::sim::determinism {

namespace {

thread_local WorkerPool* tl_pool = nullptr;

struct StartArg {
    WorkerPool* pool;
    std::size_t index;
};

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

WorkerPool::WorkerPool(std::size_t threads) : WorkerPool(Options{threads, kWorkerStackBytes, Options{}.spin_rounds}) {}

WorkerPool::WorkerPool(Options options) : options_(options) {
    std::size_t n = options_.threads;
    if (n == 0) n = std::max<std::size_t>(1, available_cores());
    workers_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        if (stack_as_asked_ && options_.stack_bytes != 0) {
            if (const int rc = pthread_attr_setstacksize(&attr, options_.stack_bytes); rc != 0) {
                stack_as_asked_ = false;
                start_error_ = fmt::format("stack size {} refused: {}", options_.stack_bytes, std::strerror(rc));
            }
        }
        auto* arg = new StartArg{this, i};
        pthread_t thread;
        int rc = pthread_create(&thread, &attr, &WorkerPool::worker_main, arg);
        if (rc != 0 && stack_as_asked_) {
            // The asked stack could not be mapped: fall back to the default one.
            stack_as_asked_ = false;
            start_error_ = fmt::format("worker with a {}-byte stack: {}", options_.stack_bytes, std::strerror(rc));
            pthread_attr_destroy(&attr);
            pthread_attr_init(&attr);
            rc = pthread_create(&thread, &attr, &WorkerPool::worker_main, arg);
        }
        pthread_attr_destroy(&attr);
        if (rc != 0) {
            delete arg;
            util::fatal("the worker pool starts its threads");
        }
        workers_.push_back(thread);
    }
}

WorkerPool::~WorkerPool() {
    ZARNIK_ASSERT(!on_worker(), "a worker pool is not destroyed by its own worker");
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (pthread_t t : workers_) pthread_join(t, nullptr);
}

bool WorkerPool::on_worker() const { return tl_pool == this; }

void* WorkerPool::worker_main(void* raw) {
    std::unique_ptr<StartArg> arg(static_cast<StartArg*>(raw));
    const std::string name = fmt::format("worker {}", arg->index);
    pthread_setname_np(pthread_self(), name.c_str());
    tl_pool = arg->pool;
    arg->pool->work(arg->index);
    tl_pool = nullptr;
    return nullptr;
}

void WorkerPool::submit(PoolJob job) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(job);
        queued_.fetch_add(1, std::memory_order_release);
    }
    if (sleepers_.load(std::memory_order_acquire) != 0) wake_.notify_one();
}

// A worker first claims one queued job through the counter, so that of the
// workers watching an idle queue only the one that won takes the lock.
bool WorkerPool::take(PoolJob& job, std::size_t spin_rounds) {
    for (std::size_t round = 0;; ++round) {
        std::size_t queued = queued_.load(std::memory_order_acquire);
        if (queued != 0) {
            if (queued_.compare_exchange_weak(queued, queued - 1, std::memory_order_acq_rel)) {
                std::lock_guard lock(mutex_);
                ZARNIK_ASSERT(!queue_.empty(), "a claimed job is queued");
                job = queue_.front();
                queue_.pop_front();
                return true;
            }
            continue;
        }
        if (round < spin_rounds) {
            cpu_relax();
            continue;
        }
        std::unique_lock lock(mutex_);
        sleepers_.fetch_add(1, std::memory_order_acq_rel);
        wake_.wait(lock, [&] { return queued_.load(std::memory_order_acquire) != 0 || stopping_; });
        sleepers_.fetch_sub(1, std::memory_order_acq_rel);
        if (queued_.load(std::memory_order_acquire) == 0 && stopping_) return false;
        round = 0;
    }
}

void WorkerPool::work(std::size_t) {
    PoolJob job;
    while (take(job, options_.spin_rounds)) {
        // Jobs of passes catch their own failures; what reaches here belongs
        // to no scope.
        try {
            job.run(job.data, job.a, job.b);
        } catch (const std::exception& e) {
            report_failure(e.what());
        } catch (...) {
            report_failure("unknown exception");
        }
    }
}

void WorkerPool::set_failure_report(FailureReport report) {
    std::lock_guard lock(report_mutex_);
    report_ = std::move(report);
}

void WorkerPool::report_failure(std::string_view what) {
    std::lock_guard lock(report_mutex_);
    if (report_) {
        report_(what);
        return;
    }
    ZARNIK_LOG_ERROR(kParallelTarget, "a pool job without a pass failed: {}", what);
}

WorkerPool* current_worker_pool() { return tl_pool; }

std::size_t available_cores() {
    static const std::size_t cores = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof(set), &set) != 0) return std::size_t{0};
        return static_cast<std::size_t>(CPU_COUNT(&set));
    }();
    return cores;
}

namespace {
std::once_flag g_started;
WorkerPool* g_shared = nullptr;
}  // namespace

void start_worker_pool() {
    std::call_once(g_started, [] {
        // Lives until the process ends: drop jobs may still be queued at exit.
        g_shared = new WorkerPool(WorkerPool::Options{});
        if (!g_shared->stack_as_asked()) {
            ZARNIK_LOG_WARN(kParallelTarget, "the worker pool keeps the default stack: {}", g_shared->start_error());
        }
    });
}

WorkerPool& shared_pool() {
    start_worker_pool();
    return *g_shared;
}

bool caller_takes(const WorkerPool& pool) { return !pool.on_worker(); }
bool caller_takes() { return caller_takes(shared_pool()); }

std::size_t most_helpers(std::size_t pool_threads, std::size_t cores) {
    if (cores == 0) return pool_threads;
    return std::min(pool_threads, std::max<std::size_t>(1, cores - 1));
}

std::size_t most_helpers(const WorkerPool& pool) { return most_helpers(pool.thread_count(), available_cores()); }
std::size_t most_helpers() { return most_helpers(shared_pool()); }

}  // namespace zarnik::sim::determinism
