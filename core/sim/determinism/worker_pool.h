#pragma once
// The data-parallel worker pool: our own threads, one shared job queue.
//
// Passes never steal work from each other: a pass balances itself through its
// own atomic cursor (core/sim/determinism/parallel.h), so a pool only has to
// run queued jobs. Workers are named "worker N", run on 8 MiB stacks, spin a
// few microseconds when the queue runs dry and then park: longer spinning
// takes the cores from the thread that starts the next pass. A thread that waits for a pass
// runs no other job while it waits, so a world being advanced on the
// simulation thread can never be dropped or re-entered by an unrelated job.
//
// The program uses one shared pool (start_worker_pool, shared_pool); tests
// build pools of any size beside it.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <pthread.h>

namespace zarnik::sim::determinism {

inline constexpr std::string_view kParallelTarget = "zarnik_core::sim::parallel";
inline constexpr std::size_t kWorkerStackBytes = 0x800000;

// One queued unit of work: a plain function and three words of payload, so
// queuing allocates nothing beyond the queue itself.
struct PoolJob {
    void (*run)(void* data, std::size_t a, std::size_t b) = nullptr;
    void* data = nullptr;
    std::size_t a = 0;
    std::size_t b = 0;
};

class WorkerPool {
public:
    struct Options {
        std::size_t threads = 0;                    // 0: the available cores
        std::size_t stack_bytes = kWorkerStackBytes;
        std::size_t spin_rounds = 256;              // idle polls (a few us) before parking
    };

    // Reports a job that ended by an exception outside any pass (drop jobs);
    // the default logs it as an error.
    using FailureReport = std::function<void(std::string_view what)>;

    explicit WorkerPool(std::size_t threads);
    explicit WorkerPool(Options options);
    // Runs every job still queued, then joins the workers.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    std::size_t thread_count() const { return workers_.size(); }
    // Whether the calling thread is one of this pool's workers.
    bool on_worker() const;
    // Whether the workers got the asked stack size; false when the platform
    // refused it and the pool fell back to the default stack.
    bool stack_as_asked() const { return stack_as_asked_; }
    const std::string& start_error() const { return start_error_; }

    void submit(PoolJob job);
    void set_failure_report(FailureReport report);
    void report_failure(std::string_view what);

private:
    static void* worker_main(void* self);
    void work(std::size_t index);
    bool take(PoolJob& job, std::size_t spin_rounds);

    Options options_;
    std::vector<pthread_t> workers_;
    bool stack_as_asked_ = true;
    std::string start_error_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<PoolJob> queue_;
    std::atomic<std::size_t> queued_{0};
    std::atomic<std::size_t> sleepers_{0};
    bool stopping_ = false;

    std::mutex report_mutex_;
    FailureReport report_;
};

// The pool the calling thread works for, or null on a thread of no pool.
WorkerPool* current_worker_pool();

// The machine's available cores: the CPUs of this process's affinity mask.
// Read once; 0 when the system does not tell.
std::size_t available_cores();

// Starts the shared pool once per process (later calls do nothing): as many
// workers as available cores, 8 MiB stacks. A refused stack size is logged as
// a warning and the pool runs with the default stack.
void start_worker_pool();
// The shared pool, started on first use if the entry point did not.
WorkerPool& shared_pool();

// True when the calling thread is not a worker of `pool`, so that it takes
// part in its passes itself.
bool caller_takes(const WorkerPool& pool);
bool caller_takes();

// The largest number of helpers one pass may start: min(pool threads,
// max(1, cores - 1)); only the pool bounds it when the cores are unknown.
std::size_t most_helpers(std::size_t pool_threads, std::size_t cores);
std::size_t most_helpers(const WorkerPool& pool);
std::size_t most_helpers();

}  // namespace zarnik::sim::determinism
