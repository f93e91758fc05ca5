#pragma once
// Containers that sync into a peer copy by what was written since the last
// sync: ChunkedVec (a fixed-length vector in chunks of 256 elements, marking
// each chunk written through mutable access) and Synced (a whole value with a
// dirty mark). The presentation copy of the world is refreshed this way, at a
// cost that follows the writes, not the map size.
//
// A source remembers the identity of the target it last synced into; syncing
// into that target again copies only what was marked, any other target gets a
// whole copy. Copying a container (copy construction or assignment) takes its
// contents only: the copy is fresh (new identity and version, nothing synced,
// whole copy on its first sync). Moving keeps contents and sync state.
//
// Saved, described and hashed as a plain vector (ChunkedVec) or as the value
// alone (Synced); a loaded container is fresh.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "util/fatal.h"

namespace zarnik::util::save {

// The process-wide source of identities and versions; never 0.
std::uint64_t next_id();

template <typename T>
class ChunkedVec {
public:
    static constexpr std::uint64_t kChunk = 256;

    ChunkedVec() { make_fresh(); }
    ChunkedVec(const ChunkedVec& other) : chunks_(other.chunks_), len_(other.len_) { make_fresh(); }
    ChunkedVec& operator=(const ChunkedVec& other) {
        if (this != &other) {
            chunks_ = other.chunks_;
            len_ = other.len_;
            changed_.clear();
            make_fresh();
        }
        return *this;
    }
    // A moved container keeps its identity in its new place; the moved-from
    // one is empty with no identity, so nothing syncs into it incrementally.
    ChunkedVec(ChunkedVec&& other) noexcept { take(other); }
    ChunkedVec& operator=(ChunkedVec&& other) noexcept {
        if (this != &other) take(other);
        return *this;
    }

    static ChunkedVec filled(const T& value, std::uint64_t len) {
        ChunkedVec v;
        v.len_ = len;
        for (std::uint64_t at = 0; at < len; at += kChunk)
            v.chunks_.emplace_back(static_cast<std::size_t>(std::min(kChunk, len - at)), value);
        return v;
    }
    static ChunkedVec from(std::vector<T> elements) {
        ChunkedVec v;
        v.len_ = elements.size();
        v.chunks_.reserve((elements.size() + kChunk - 1) / kChunk);
        for (std::size_t at = 0; at < elements.size(); at += kChunk) {
            const std::size_t end = std::min<std::size_t>(at + kChunk, elements.size());
            v.chunks_.emplace_back(std::make_move_iterator(elements.begin() + static_cast<std::ptrdiff_t>(at)),
                                   std::make_move_iterator(elements.begin() + static_cast<std::ptrdiff_t>(end)));
        }
        return v;
    }
    std::vector<T> to_vec() const {
        std::vector<T> out;
        out.reserve(static_cast<std::size_t>(len_));
        for (const auto& c : chunks_) out.insert(out.end(), c.begin(), c.end());
        return out;
    }

    std::uint64_t size() const { return len_; }
    bool empty() const { return len_ == 0; }
    const std::vector<std::vector<T>>& chunks() const { return chunks_; }

    const T& index(std::uint64_t i) const {
        ZARNIK_ASSERT(i < len_, "chunked index in range");
        return chunks_[static_cast<std::size_t>(i >> 8)][static_cast<std::size_t>(i & 0xFF)];
    }
    const T& operator[](std::uint64_t i) const { return index(i); }
    // Mutable access; marks the element's chunk whether or not it changes.
    T& index_mut(std::uint64_t i) {
        ZARNIK_ASSERT(i < len_, "chunked index in range");
        return mark(i);
    }
    T* get_mut(std::uint64_t i) { return i < len_ ? &mark(i) : nullptr; }

    // Copies what changed since the last sync into `target`, calling
    // `on_range(start, end)` for every element range copied.
    template <typename OnRange>
    void sync_into_ranges(ChunkedVec& target, OnRange&& on_range) {
        if (whole_copy_due(target)) {
            copy_whole_into(target);
            on_range(std::uint64_t{0}, len_);
            target.version_ = next_id();
        } else {
            bool copied = false;
            for_each_marked([&](std::size_t c) {
                ZARNIK_ASSERT(c < target.chunks_.size(), "a marked chunk exists in the sync target");
                target.chunks_[c] = chunks_[c];
                on_range(std::uint64_t{c} * kChunk, std::uint64_t{c} * kChunk + chunks_[c].size());
                copied = true;
            });
            if (copied) target.version_ = next_id();
        }
        settle(target);
    }
    bool sync_into_changed(ChunkedVec& target) {
        bool called = false;
        sync_into_ranges(target, [&](std::uint64_t, std::uint64_t) { called = true; });
        return called;
    }
    // As sync_into_changed, but copies nothing that the target already holds.
    bool sync_into_changed_eq(ChunkedVec& target)
        requires std::equality_comparable<T>
    {
        bool copied = false;
        if (whole_copy_due(target)) {
            if (!(target.len_ == len_ && target.chunks_ == chunks_)) {
                copy_whole_into(target);
                copied = true;
            }
        } else {
            for_each_marked([&](std::size_t c) {
                ZARNIK_ASSERT(c < target.chunks_.size(), "a marked chunk exists in the sync target");
                if (target.chunks_[c] != chunks_[c]) {
                    target.chunks_[c] = chunks_[c];
                    copied = true;
                }
            });
        }
        if (copied) target.version_ = next_id();
        settle(target);
        return copied;
    }

    std::uint64_t writes() const { return writes_; }
    std::uint64_t id() const { return id_; }
    std::uint64_t version() const { return version_; }
    std::uint64_t synced_to() const { return synced_to_; }
    bool all_changed() const { return all_changed_; }
    const std::vector<std::uint64_t>& changed() const { return changed_; }

    // Same length and elements; chunking, marks and identities take no part.
    bool operator==(const ChunkedVec& other) const { return len_ == other.len_ && chunks_ == other.chunks_; }

    class const_iterator {
    public:
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        const_iterator(const std::vector<std::vector<T>>* chunks, std::size_t c, std::size_t p)
            : chunks_(chunks), c_(c), p_(p) {}
        const T& operator*() const { return (*chunks_)[c_][p_]; }
        const_iterator& operator++() {
            if (++p_ == (*chunks_)[c_].size()) {
                ++c_;
                p_ = 0;
            }
            return *this;
        }
        const_iterator operator++(int) {
            auto old = *this;
            ++*this;
            return old;
        }
        bool operator==(const const_iterator& o) const { return c_ == o.c_ && p_ == o.p_; }

    private:
        const std::vector<std::vector<T>>* chunks_ = nullptr;
        std::size_t c_ = 0, p_ = 0;
    };
    const_iterator begin() const { return const_iterator(&chunks_, 0, 0); }
    const_iterator end() const { return const_iterator(&chunks_, chunks_.size(), 0); }

    using saved_type = std::vector<T>;
    const ChunkedVec& saved_view() const { return *this; }
    void saved_assign(std::vector<T>&& elements) { *this = from(std::move(elements)); }

private:
    void take(ChunkedVec& o) noexcept {
        chunks_ = std::move(o.chunks_);
        changed_ = std::move(o.changed_);
        len_ = std::exchange(o.len_, 0);
        all_changed_ = std::exchange(o.all_changed_, true);
        writes_ = std::exchange(o.writes_, 0);
        id_ = std::exchange(o.id_, 0);
        synced_to_ = std::exchange(o.synced_to_, 0);
        version_ = std::exchange(o.version_, 0);
        o.chunks_.clear();
        o.changed_.clear();
    }
    void make_fresh() {
        id_ = next_id();
        version_ = next_id();
        synced_to_ = 0;
        changed_.clear();
        all_changed_ = true;
        writes_ = 0;
    }
    T& mark(std::uint64_t i) {
        ++writes_;
        const std::size_t w = static_cast<std::size_t>(i >> 14);
        if (changed_.size() <= w) changed_.resize(w + 1, 0);
        changed_[w] |= std::uint64_t{1} << ((i >> 8) & 63);
        version_ = next_id();
        return chunks_[static_cast<std::size_t>(i >> 8)][static_cast<std::size_t>(i & 0xFF)];
    }
    bool whole_copy_due(const ChunkedVec& target) const {
        return all_changed_ || synced_to_ == 0 || synced_to_ != target.id_;
    }
    void copy_whole_into(ChunkedVec& target) const {
        target.chunks_.resize(chunks_.size());
        for (std::size_t c = 0; c < chunks_.size(); ++c) target.chunks_[c] = chunks_[c];
        target.len_ = len_;
    }
    template <typename F>
    void for_each_marked(F&& f) const {
        for (std::size_t w = 0; w < changed_.size(); ++w) {
            for (std::uint64_t bits = changed_[w]; bits != 0; bits &= bits - 1)
                f(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
        }
    }
    void settle(const ChunkedVec& target) {
        std::fill(changed_.begin(), changed_.end(), 0);
        all_changed_ = false;
        synced_to_ = target.id_;
    }

    std::vector<std::vector<T>> chunks_;
    std::uint64_t len_ = 0;
    std::vector<std::uint64_t> changed_;
    bool all_changed_ = true;
    std::uint64_t writes_ = 0;
    std::uint64_t id_ = 0;
    std::uint64_t synced_to_ = 0;
    std::uint64_t version_ = 0;
};

template <typename T>
class Synced {
public:
    Synced() : Synced(T{}) {}
    explicit Synced(T value) : value_(std::move(value)) { make_fresh(); }
    Synced(const Synced& other) : value_(other.value_) { make_fresh(); }
    Synced& operator=(const Synced& other) {
        if (this != &other) {
            value_ = other.value_;
            make_fresh();
        }
        return *this;
    }
    Synced(Synced&& other) noexcept(std::is_nothrow_move_constructible_v<T>) : value_(std::move(other.value_)) {
        take_state(other);
    }
    Synced& operator=(Synced&& other) noexcept(std::is_nothrow_move_assignable_v<T>) {
        if (this != &other) {
            value_ = std::move(other.value_);
            take_state(other);
        }
        return *this;
    }

    const T& get() const { return value_; }
    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }
    // Mutable access marks the value dirty and gives it a new version.
    T& get_mut() {
        dirty_ = true;
        version_ = next_id();
        return value_;
    }

    bool sync_into_changed(Synced& target) {
        const bool skip = !dirty_ && synced_to_ != 0 && synced_to_ == target.id_;
        if (!skip) {
            target.value_ = value_;  // copy assignment reuses the target's storage where it can
            target.version_ = next_id();
        }
        dirty_ = false;
        synced_to_ = target.id_;
        return !skip;
    }

    std::uint64_t id() const { return id_; }
    std::uint64_t version() const { return version_; }
    std::uint64_t synced_to() const { return synced_to_; }
    bool dirty() const { return dirty_; }

    bool operator==(const Synced& other) const
        requires std::equality_comparable<T>
    {
        return value_ == other.value_;
    }

    using saved_type = T;
    const T& saved_view() const { return value_; }
    void saved_assign(T&& value) { *this = Synced(std::move(value)); }

private:
    void take_state(Synced& o) noexcept {
        id_ = std::exchange(o.id_, 0);
        version_ = std::exchange(o.version_, 0);
        synced_to_ = std::exchange(o.synced_to_, 0);
        dirty_ = std::exchange(o.dirty_, true);
    }
    void make_fresh() {
        id_ = next_id();
        version_ = next_id();
        synced_to_ = 0;
        dirty_ = false;
    }

    T value_;
    std::uint64_t id_ = 0;
    std::uint64_t synced_to_ = 0;
    std::uint64_t version_ = 0;
    bool dirty_ = false;
};

}  // namespace zarnik::util::save

// Debug listing: a chunked vector is a range, which fmt lists in index order
// ("[1, 2, 3]"); a synced value shows its value alone.
template <typename T>
struct fmt::formatter<zarnik::util::save::Synced<T>> : fmt::formatter<T> {
    template <typename Ctx>
    auto format(const zarnik::util::save::Synced<T>& v, Ctx& ctx) const {
        return fmt::formatter<T>::format(v.get(), ctx);
    }
};
