#pragma once
// Parallel passes merged in position order.
//
// A pass cuts positions 0..n-1 into takes (Takes). The calling thread and up
// to most_helpers() helper jobs on a worker pool pull take numbers from one
// atomic cursor; each participant keeps what it produced with the start of
// every take (Taken), and in_index_order merges the participants' runs back
// into position order. The output is what a serial loop from first to last
// position produces, whatever the pool size, the number of helpers that
// actually started and the interleaving.
//
// Helpers start in a two-way fan-out, each before it pulls. A waiting thread
// waits only for helpers that have started: the pass closes when the caller's
// own pull ends, and a helper that starts after that returns at once. So a
// helper queued behind busy workers never holds up its pass, and a pass
// started on a pool worker runs this same engine without deadlock.
//
// A pass started on the calling thread while that thread pulls for an outer
// pass (PULLING) runs inline. Failures of callbacks reach the caller once
// every started helper has ended; the first failure wins.
//
// Callbacks read only state that nothing writes during the pass; callers apply
// the outputs afterwards, serially, in output order.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <ranges>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/sim/determinism/worker_pool.h"
#include "util/fatal.h"

namespace zarnik::sim::determinism::parallel {

// How positions 0..end-1 are handed out: the first `singles` takes cover one
// position each, every later take `step` positions.
struct Takes {
    std::size_t end = 0;
    std::size_t singles = 0;
    std::size_t step = 1;

    struct Range {
        std::size_t begin = 0;
        std::size_t end = 0;
        bool empty() const { return begin >= end; }
    };

    // end n, singles 0, step n / (16 (P + 1)), at least 1.
    static Takes chunked(std::size_t n, std::size_t pool_threads);
    // a single takes, then n positions in steps computed from n alone.
    static Takes in_order_then_chunked(std::size_t a, std::size_t n, std::size_t pool_threads);

    // The number of takes: singles + ceil((end - singles) / step).
    std::size_t count() const;
    bool left_from(std::size_t k) const { return k < count(); }
    // The positions of take k; empty when the pass has no work left there.
    Range take(std::size_t k) const;

    friend bool operator==(const Takes&, const Takes&) = default;
};

// One participant's share of a pass: its values in the order produced and,
// per take that produced any, (first position of the take, values produced).
template <typename T>
struct Taken {
    std::vector<T> results;
    std::vector<std::pair<std::size_t, std::size_t>> runs;
};

// Capacity hints of a participant's results.
std::size_t mapping_hint(std::size_t n, std::size_t pool_threads);
std::size_t filtering_hint(std::size_t n, std::size_t pool_threads);

// This thread's PULLING flag.
bool pulling();

// Sets PULLING for the life of the guard; clears it on every way out.
class Pulling {
public:
    Pulling();
    ~Pulling();
    Pulling(const Pulling&) = delete;
    Pulling& operator=(const Pulling&) = delete;
};

// Merges the participants' shares (the caller's first, then the helpers' in
// slot order) into position order.
template <typename T>
std::vector<T> in_index_order(std::vector<Taken<T>> parts) {
    std::erase_if(parts, [](const Taken<T>& t) { return t.results.empty(); });
    if (parts.empty()) return {};
    if (parts.size() == 1) return std::move(parts.front().results);

    struct Run {
        std::size_t start;
        std::size_t part;
        std::size_t count;
    };
    std::vector<Run> runs;
    std::size_t total = 0;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        total += parts[p].results.size();
        for (const auto& [start, count] : parts[p].runs) runs.push_back({start, p, count});
    }
    const auto by_start = [](const Run& x, const Run& y) { return x.start < y.start; };
    if (runs.size() <= 20) {
        for (std::size_t i = 1; i < runs.size(); ++i)
            for (std::size_t j = i; j > 0 && by_start(runs[j], runs[j - 1]); --j) std::swap(runs[j], runs[j - 1]);
    } else {
        std::sort(runs.begin(), runs.end(), by_start);
    }
    std::vector<std::size_t> front(parts.size(), 0);
    std::vector<T> out;
    out.reserve(total);
    for (const Run& run : runs) {
        auto& from = parts[run.part].results;
        ZARNIK_ASSERT(front[run.part] + run.count <= from.size(), "a merged run lies within its share");
        auto first = from.begin() + static_cast<std::ptrdiff_t>(front[run.part]);
        out.insert(out.end(), std::make_move_iterator(first),
                   std::make_move_iterator(first + static_cast<std::ptrdiff_t>(run.count)));
        front[run.part] += run.count;
    }
    return out;
}

namespace detail {

// The part of a pass that queued helper jobs may outlive: reference counted,
// it never points into the caller's frame once the pass has closed.
struct PassControl {
    static constexpr std::uint32_t kClosed = 0x80000000u;

    WorkerPool* pool = nullptr;
    std::atomic<std::uint32_t> state{0};  // kClosed | started helpers still running
    std::atomic<std::uint32_t> refs{1};
    void* ctx = nullptr;                  // valid to started helpers only
    void (*pull_into)(void* ctx, std::size_t slot) = nullptr;
    bool (*work_left)(void* ctx) = nullptr;
    std::mutex error_mutex;
    std::exception_ptr error;

    void record(std::exception_ptr e);
    void release();
    bool join();       // a starting helper registers; false when the pass has closed
    void leave();      // a started helper has ended
    void close_and_wait();
};

void enlist(PassControl* control, std::size_t first, std::size_t count);

// Runs pull(false) on helpers and pull(true) on the caller; returns the
// shares, the caller's first, then the helpers' in slot order. `work_left`
// tells a starting helper whether to start more helpers.
template <typename Part, typename Pull, typename Left>
std::vector<Part> run_pass(WorkerPool& pool, std::size_t take_count, Pull& pull, Left& work_left) {
    const bool worker = !caller_takes(pool);
    const std::size_t helpers = std::min(most_helpers(pool), take_count == 0 ? 0 : take_count - 1);
    if ((!worker && pulling()) || helpers == 0) {
        std::vector<Part> alone;
        alone.push_back(pull(true));
        return alone;
    }

    struct Ctx {
        Pull* pull;
        Left* work_left;
        std::vector<std::optional<Part>> slots;
    } ctx{&pull, &work_left, std::vector<std::optional<Part>>(helpers)};

    auto* control = new PassControl;
    control->pool = &pool;
    control->ctx = &ctx;
    control->pull_into = [](void* raw, std::size_t slot) {
        auto* c = static_cast<Ctx*>(raw);
        c->slots[slot].emplace((*c->pull)(false));
    };
    control->work_left = [](void* raw) { return (*static_cast<Ctx*>(raw)->work_left)(); };

    enlist(control, 0, helpers);
    std::optional<Part> own;
    try {
        if (worker) {
            own.emplace(pull(true));
        } else {
            Pulling guard;
            own.emplace(pull(true));
        }
    } catch (...) {
        control->record(std::current_exception());
    }
    control->close_and_wait();
    std::exception_ptr error;
    {
        std::lock_guard lock(control->error_mutex);
        error = control->error;
    }
    control->release();
    if (error) std::rethrow_exception(error);

    std::vector<Part> parts;
    parts.reserve(helpers + 1);
    parts.push_back(std::move(*own));
    for (auto& slot : ctx.slots)
        if (slot) parts.push_back(std::move(*slot));
    return parts;
}

// The pull loop of one participant: take numbers from the cursor until a take
// covers nothing; produce(position, results) appends zero or more values.
template <typename T, typename Produce>
void pull_takes(Taken<T>& out, const Takes& takes, std::atomic<std::size_t>& cursor, Produce&& produce) {
    for (;;) {
        const std::size_t k = cursor.fetch_add(1, std::memory_order_seq_cst);
        const Takes::Range r = takes.take(k);
        if (r.empty()) return;
        const std::size_t before = out.results.size();
        for (std::size_t i = r.begin; i < r.end; ++i) produce(i, out.results);
        if (out.results.size() > before) out.runs.emplace_back(r.begin, out.results.size() - before);
    }
}

template <typename Produce, typename T>
std::vector<T> ordered_pass(WorkerPool& pool, const Takes& takes, std::size_t hint, Produce& produce) {
    std::atomic<std::size_t> cursor{0};
    auto pull = [&](bool) {
        Taken<T> out;
        out.results.reserve(hint);
        pull_takes(out, takes, cursor, produce);
        return out;
    };
    auto left = [&] { return takes.left_from(cursor.load(std::memory_order_relaxed)); };
    return in_index_order(run_pass<Taken<T>>(pool, takes.count(), pull, left));
}

// Values a mapping pass may write straight into their output slots: every
// take of a mapping pass yields one value per position, so placing value i at
// slot i gives exactly the merged sequence without the per-participant
// vectors and the merge. (vector<bool> packs bits and is merged instead.)
template <typename R>
concept Placeable = std::is_default_constructible_v<R> && std::is_move_assignable_v<R> && !std::is_same_v<R, bool>;

// A mapping pass: make_worker(caller) gives each participant its callable
// position -> value (owning the participant's scratch value, if any).
template <typename R, typename MakeWorker>
std::vector<R> mapping_pass(WorkerPool& pool, const Takes& takes, std::size_t hint, MakeWorker& make_worker) {
    std::atomic<std::size_t> cursor{0};
    auto left = [&] { return takes.left_from(cursor.load(std::memory_order_relaxed)); };
    if constexpr (Placeable<R>) {
        std::vector<R> out(takes.end);
        auto pull = [&](bool caller) {
            auto worker = make_worker(caller);
            for (;;) {
                const Takes::Range r = takes.take(cursor.fetch_add(1, std::memory_order_seq_cst));
                if (r.empty()) break;
                for (std::size_t i = r.begin; i < r.end; ++i) out[i] = worker(i);
            }
            return 0;
        };
        run_pass<int>(pool, takes.count(), pull, left);
        return out;
    } else {
        auto pull = [&](bool caller) {
            auto worker = make_worker(caller);
            Taken<R> t;
            t.results.reserve(hint);
            pull_takes(t, takes, cursor, [&](std::size_t i, std::vector<R>& results) { results.push_back(worker(i)); });
            return t;
        };
        return in_index_order(run_pass<Taken<R>>(pool, takes.count(), pull, left));
    }
}

template <typename T>
struct optional_value;
template <typename T>
struct optional_value<std::optional<T>> {
    using type = T;
};

}  // namespace detail

// One value per item, in item order.
template <std::ranges::random_access_range Items, typename F>
auto map(WorkerPool& pool, const Items& items, F&& f) {
    using R = std::invoke_result_t<F&, std::ranges::range_reference_t<const Items>>;
    const std::size_t p = pool.thread_count();
    const std::size_t n = std::ranges::size(items);
    auto make_worker = [&](bool) { return [&](std::size_t i) { return f(items[i]); }; };
    return detail::mapping_pass<R>(pool, Takes::chunked(n, p), mapping_hint(n, p), make_worker);
}

// One value per item; every participant works with its own copy of `scratch`,
// each equal to the value passed in (the caller's own is the value passed in).
template <std::ranges::random_access_range Items, typename S, typename F>
auto map_with(WorkerPool& pool, const Items& items, S scratch, F&& f) {
    using R = std::invoke_result_t<F&, S&, std::ranges::range_reference_t<const Items>>;
    const std::size_t p = pool.thread_count();
    const std::size_t n = std::ranges::size(items);
    const S pristine = scratch;
    auto make_worker = [&](bool caller) {
        return [&, own = caller ? std::optional<S>() : std::optional<S>(pristine), caller](std::size_t i) mutable {
            return f(caller ? scratch : *own, items[i]);
        };
    };
    return detail::mapping_pass<R>(pool, Takes::chunked(n, p), mapping_hint(n, p), make_worker);
}

// One value per position 0..n-1, in position order.
template <typename F>
auto map_indices(WorkerPool& pool, std::size_t n, F&& f) {
    using R = std::invoke_result_t<F&, std::size_t>;
    const std::size_t p = pool.thread_count();
    auto make_worker = [&](bool) { return [&](std::size_t i) { return f(i); }; };
    return detail::mapping_pass<R>(pool, Takes::chunked(n, p), mapping_hint(n, p), make_worker);
}

// The present values of f over positions 0..n-1, in position order.
template <typename F>
auto filter_map_indices(WorkerPool& pool, std::size_t n, F&& f) {
    using R = typename detail::optional_value<std::remove_cvref_t<std::invoke_result_t<F&, std::size_t>>>::type;
    const std::size_t p = pool.thread_count();
    auto produce = [&](std::size_t i, std::vector<R>& out) {
        if (auto v = f(i)) out.push_back(std::move(*v));
    };
    return detail::ordered_pass<decltype(produce), R>(pool, Takes::chunked(n, p), filtering_hint(n, p), produce);
}

// The positions 0..n-1 where the predicate holds, ascending.
template <typename P>
std::vector<std::size_t> select_indices(WorkerPool& pool, std::size_t n, P&& pred) {
    const std::size_t p = pool.thread_count();
    auto produce = [&](std::size_t i, std::vector<std::size_t>& out) {
        if (pred(i)) out.push_back(i);
    };
    return detail::ordered_pass<decltype(produce), std::size_t>(pool, Takes::chunked(n, p), filtering_hint(n, p),
                                                                produce);
}

// The in-order items are handed out one per take, in item order, before any
// filtered position; returns (first's value per item, second's present values
// over 0..n-1), each in order.
template <std::ranges::random_access_range Items, typename F1, typename F2>
auto map_in_order_then_filter_map_indices(WorkerPool& pool, const Items& items, F1&& first, std::size_t n,
                                          F2&& second) {
    using R1 = std::invoke_result_t<F1&, std::ranges::range_reference_t<const Items>>;
    using R2 = typename detail::optional_value<std::remove_cvref_t<std::invoke_result_t<F2&, std::size_t>>>::type;
    using Part = std::pair<Taken<R1>, Taken<R2>>;
    const std::size_t a = std::ranges::size(items);
    const std::size_t p = pool.thread_count();
    const Takes takes = Takes::in_order_then_chunked(a, n, p);
    std::atomic<std::size_t> cursor{0};
    auto pull = [&](bool) {
        Part out;
        out.first.results.reserve(mapping_hint(a, p));
        out.second.results.reserve(filtering_hint(n, p));
        for (;;) {
            const std::size_t k = cursor.fetch_add(1, std::memory_order_seq_cst);
            const Takes::Range r = takes.take(k);
            if (r.empty()) break;
            if (r.begin < a) {
                out.first.results.push_back(first(items[r.begin]));
                out.first.runs.emplace_back(r.begin, 1);
                continue;
            }
            const std::size_t before = out.second.results.size();
            for (std::size_t i = r.begin; i < r.end; ++i)
                if (auto v = second(i - a)) out.second.results.push_back(std::move(*v));
            if (out.second.results.size() > before)
                out.second.runs.emplace_back(r.begin - a, out.second.results.size() - before);
        }
        return out;
    };
    auto left = [&] { return takes.left_from(cursor.load(std::memory_order_relaxed)); };
    auto parts = detail::run_pass<Part>(pool, takes.count(), pull, left);
    std::vector<Taken<R1>> firsts;
    std::vector<Taken<R2>> seconds;
    firsts.reserve(parts.size());
    seconds.reserve(parts.size());
    for (auto& part : parts) {
        firsts.push_back(std::move(part.first));
        seconds.push_back(std::move(part.second));
    }
    return std::pair{in_index_order(std::move(firsts)), in_index_order(std::move(seconds))};
}

// Whether some position 0..n-1 satisfies the predicate. No take starts once a
// participant has found one; a participant finishes its take up to its own hit.
template <typename P>
bool any_index(WorkerPool& pool, std::size_t n, P&& pred) {
    const Takes takes = Takes::chunked(n, pool.thread_count());
    std::atomic<std::size_t> cursor{0};
    std::atomic<bool> found{false};
    auto pull = [&](bool) {
        while (!found.load(std::memory_order_relaxed)) {
            const Takes::Range r = takes.take(cursor.fetch_add(1, std::memory_order_seq_cst));
            if (r.empty()) break;
            for (std::size_t i = r.begin; i < r.end; ++i) {
                if (pred(i)) {
                    found.store(true, std::memory_order_relaxed);
                    break;
                }
            }
        }
        return 0;
    };
    auto left = [&] {
        return !found.load(std::memory_order_relaxed) && takes.left_from(cursor.load(std::memory_order_relaxed));
    };
    detail::run_pass<int>(pool, takes.count(), pull, left);
    return found.load(std::memory_order_relaxed);
}

// Calls f once on every item. Chunks of the take step are handed out from the
// front under one lock, never held while f runs. A failing callback poisons
// the source, and the next taker stops with "no taker panics under the lock";
// the pass reports the first failure.
template <std::ranges::random_access_range Items, typename F>
void for_each_mut(WorkerPool& pool, Items& items, F&& f) {
    const std::size_t count = std::ranges::size(items);
    const Takes takes = Takes::chunked(count, pool.thread_count());
    std::mutex lock;
    std::size_t next = 0;
    bool poisoned = false;
    std::atomic<bool> drained{count == 0};
    auto pull = [&](bool) {
        for (;;) {
            std::size_t begin;
            std::size_t end;
            {
                std::lock_guard held(lock);
                if (poisoned) util::fatal("no taker panics under the lock");
                begin = next;
                end = begin + std::min(takes.step, count - begin);
                next = end;
                if (next == count) drained.store(true, std::memory_order_relaxed);
            }
            if (begin >= end) return 0;
            try {
                for (std::size_t i = begin; i < end; ++i) f(items[i]);
            } catch (...) {
                std::lock_guard held(lock);
                poisoned = true;
                throw;
            }
        }
    };
    auto left = [&] { return !drained.load(std::memory_order_relaxed); };
    detail::run_pass<int>(pool, takes.count(), pull, left);
}

// Runs b as one pool job and a on the calling thread; returns when both are
// done. When no worker has taken b by the time a ends, the caller runs b
// itself. The first failure (a's before b's) reaches the caller.
void alongside(WorkerPool& pool, const std::function<void()>& a, const std::function<void()>& b);

// Moves `value` into a pool job that only destroys it; returns at once. A
// failure while destroying is reported by the pool (logged).
template <typename T>
void drop_on_pool(WorkerPool& pool, T&& value) {
    using V = std::remove_cvref_t<T>;
    auto* held = new V(std::forward<T>(value));
    pool.submit(PoolJob{[](void* p, std::size_t, std::size_t) { delete static_cast<V*>(p); }, held, 0, 0});
}

// The same operations on the shared pool.
template <std::ranges::random_access_range Items, typename F>
auto map(const Items& items, F&& f) {
    return map(shared_pool(), items, std::forward<F>(f));
}
template <std::ranges::random_access_range Items, typename S, typename F>
auto map_with(const Items& items, S scratch, F&& f) {
    return map_with(shared_pool(), items, std::move(scratch), std::forward<F>(f));
}
template <typename F>
auto map_indices(std::size_t n, F&& f) {
    return map_indices(shared_pool(), n, std::forward<F>(f));
}
template <typename F>
auto filter_map_indices(std::size_t n, F&& f) {
    return filter_map_indices(shared_pool(), n, std::forward<F>(f));
}
template <typename P>
std::vector<std::size_t> select_indices(std::size_t n, P&& pred) {
    return select_indices(shared_pool(), n, std::forward<P>(pred));
}
template <std::ranges::random_access_range Items, typename F1, typename F2>
auto map_in_order_then_filter_map_indices(const Items& items, F1&& first, std::size_t n, F2&& second) {
    return map_in_order_then_filter_map_indices(shared_pool(), items, std::forward<F1>(first), n,
                                                std::forward<F2>(second));
}
template <typename P>
bool any_index(std::size_t n, P&& pred) {
    return any_index(shared_pool(), n, std::forward<P>(pred));
}
template <std::ranges::random_access_range Items, typename F>
void for_each_mut(Items& items, F&& f) {
    for_each_mut(shared_pool(), items, std::forward<F>(f));
}
inline void alongside(const std::function<void()>& a, const std::function<void()>& b) { alongside(shared_pool(), a, b); }
template <typename T>
void drop_on_pool(T&& value) {
    drop_on_pool(shared_pool(), std::forward<T>(value));
}

}  // namespace zarnik::sim::determinism::parallel
