#include "core/sim/determinism/parallel.h"

namespace zarnik::sim::determinism::parallel {

namespace {
thread_local bool tl_pulling = false;

std::size_t step_for(std::size_t n, std::size_t pool_threads) {
    const std::size_t per = 16 * (pool_threads + 1);
    return std::max<std::size_t>(1, n / per);
}
}  // namespace

Takes Takes::chunked(std::size_t n, std::size_t pool_threads) { return Takes{n, 0, step_for(n, pool_threads)}; }

Takes Takes::in_order_then_chunked(std::size_t a, std::size_t n, std::size_t pool_threads) {
    return Takes{a + n, a, step_for(n, pool_threads)};
}

std::size_t Takes::count() const {
    ZARNIK_ASSERT(step != 0, "a take covers at least one position");
    if (end <= singles) return end;
    const std::size_t rest = end - singles;
    return singles + rest / step + (rest % step != 0 ? 1 : 0);
}

Takes::Range Takes::take(std::size_t k) const {
    ZARNIK_ASSERT(step != 0, "a take covers at least one position");
    if (k < singles) return k < end ? Range{k, k + 1} : Range{};
    std::size_t offset;
    std::size_t start;
    if (__builtin_mul_overflow(step, k - singles, &offset) || __builtin_add_overflow(singles, offset, &start) ||
        start >= end)
        return Range{};
    return Range{start, start + std::min(step, end - start)};
}

std::size_t mapping_hint(std::size_t n, std::size_t pool_threads) {
    const std::size_t d = pool_threads + 1;
    return n / d + (n % d != 0 ? 1 : 0);
}

std::size_t filtering_hint(std::size_t n, std::size_t pool_threads) {
    return std::min<std::size_t>(512, n / (4 * (pool_threads + 1)));
}

bool pulling() { return tl_pulling; }
Pulling::Pulling() { tl_pulling = true; }
Pulling::~Pulling() { tl_pulling = false; }

namespace detail {

void PassControl::record(std::exception_ptr e) {
    std::lock_guard lock(error_mutex);
    if (!error) error = std::move(e);
}

void PassControl::release() {
    if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

bool PassControl::join() {
    const std::uint32_t before = state.fetch_add(1, std::memory_order_acq_rel);
    if ((before & kClosed) == 0) return true;
    leave();
    return false;
}

void PassControl::leave() {
    if (state.fetch_sub(1, std::memory_order_acq_rel) - 1 == kClosed) state.notify_all();
}

void PassControl::close_and_wait() {
    std::uint32_t s = state.fetch_or(kClosed, std::memory_order_acq_rel) | kClosed;
    while (s != kClosed) {
        state.wait(s, std::memory_order_acquire);
        s = state.load(std::memory_order_acquire);
    }
}

namespace {

void helper_job(void* raw, std::size_t first, std::size_t rest) {
    auto* control = static_cast<PassControl*>(raw);
    if (!control->join()) {
        control->release();
        return;
    }
    // Started before the pass closed: the caller waits for this helper, so the
    // pass's frame stays valid until leave().
    try {
        if (rest > 0 && control->work_left(control->ctx)) {
            const std::size_t left = rest - rest / 2;
            enlist(control, first + 1, left);
            if (rest > 1) enlist(control, first + 1 + left, rest / 2);
        }
        control->pull_into(control->ctx, first);
    } catch (...) {
        control->record(std::current_exception());
    }
    control->leave();
    control->release();
}

}  // namespace

void enlist(PassControl* control, std::size_t first, std::size_t count) {
    if (count == 0) return;
    control->refs.fetch_add(1, std::memory_order_relaxed);
    control->pool->submit(PoolJob{&helper_job, control, first, count - 1});
}

}  // namespace detail

namespace {

struct AlongsideControl {
    const std::function<void()>* b = nullptr;  // valid while the caller waits
    std::atomic<int> claim{0};                 // 0 open, 1 taken by a worker, 2 by the caller
    std::atomic<std::uint32_t> done{0};
    std::atomic<std::uint32_t> refs{2};
    std::exception_ptr error;                  // b's failure, read after done

    void release() {
        if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
};

void alongside_job(void* raw, std::size_t, std::size_t) {
    auto* c = static_cast<AlongsideControl*>(raw);
    int open = 0;
    if (c->claim.compare_exchange_strong(open, 1, std::memory_order_acq_rel)) {
        try {
            (*c->b)();
        } catch (...) {
            c->error = std::current_exception();
        }
        c->done.store(1, std::memory_order_release);
        c->done.notify_all();
    }
    c->release();
}

}  // namespace

void alongside(WorkerPool& pool, const std::function<void()>& a, const std::function<void()>& b) {
    auto* c = new AlongsideControl;
    c->b = &b;
    pool.submit(PoolJob{&alongside_job, c, 0, 0});
    std::exception_ptr a_error;
    try {
        a();
    } catch (...) {
        a_error = std::current_exception();
    }
    std::exception_ptr b_error;
    int open = 0;
    if (c->claim.compare_exchange_strong(open, 2, std::memory_order_acq_rel)) {
        try {
            b();
        } catch (...) {
            b_error = std::current_exception();
        }
    } else {
        c->done.wait(0, std::memory_order_acquire);
        b_error = c->error;
    }
    c->release();
    if (a_error) std::rethrow_exception(a_error);
    if (b_error) std::rethrow_exception(b_error);
}

}  // namespace zarnik::sim::determinism::parallel
