#pragma once
// Touch logs: which entity ids were handed out for writing since the log's
// reader last took it. A saturated log means that everything counts as
// touched; a log saturates when it grows past 4 x live count + 4096 ids, and
// starts saturated, since nothing has read it yet.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace zarnik::sim::determinism {

class TouchLog {
public:
    struct Memo {
        std::uint64_t id = 0;
        std::uint32_t epoch = 0;
    };

    // Notes `id` unless the log is saturated, `kind` is masked out, or the id
    // is the last one noted.
    void note(std::uint64_t id, std::uint8_t kind, std::size_t live) {
        if (saturated_ || (kind & kind_mask_) != 0) return;
        if (!ids_.empty() && ids_.back() == id) return;
        append(id, live);
    }

    // Notes `id` held at store slot `slot`; `not_structure` is the note's
    // kind flag. A slot's memo skips a second note of the id in one epoch.
    void note_at(std::uint64_t id, std::size_t slot, bool not_structure, std::size_t live) {
        if (saturated_ || (not_structure && kind_mask_ != 0)) return;
        if (slot >= memo_.size()) memo_.resize(slot + 1);
        note_with_memo(id, memo_[slot], not_structure, live);
    }

    // note_at with the slot's memo kept by the caller (beside its other
    // per-slot state, so one cache line serves a hand-out). The caller
    // clears its memos when a take restarts the epoch at 1.
    void note_with_memo(std::uint64_t id, Memo& memo, bool not_structure, std::size_t live) {
        if (saturated_ || (not_structure && kind_mask_ != 0)) return;
        if (!ids_.empty() && ids_.back() == id) return;
        if (memo.id == id && memo.epoch == epoch_) return;
        if (ids_.size() > limit(live)) {
            saturate();
            return;
        }
        ids_.push_back(id);
        memo = Memo{id, epoch_};
    }

    // Everything counts as touched until the next take.
    void saturate() {
        ids_.clear();
        saturated_ = true;
    }

    struct Taken {
        std::vector<std::uint64_t> ids;
        bool saturated = false;
    };
    // Hands the list to the reader: the log restarts empty and unsaturated in
    // a new epoch (after the last epoch, at 1 with a cleared memo).
    Taken take() {
        Taken out{std::exchange(ids_, {}), saturated_};
        saturated_ = false;
        if (epoch_ == std::numeric_limits<std::uint32_t>::max()) {
            epoch_ = 1;
            memo_.clear();
        } else {
            ++epoch_;
        }
        return out;
    }

    void set_kind_mask(std::uint8_t mask) { kind_mask_ = mask; }

    const std::vector<std::uint64_t>& ids() const { return ids_; }
    bool saturated() const { return saturated_; }
    std::uint32_t epoch() const { return epoch_; }
    std::uint8_t kind_mask() const { return kind_mask_; }

private:
    // The most ids a log holds before it saturates: 4 x live + 4096, or 4095
    // when 4 x live would overflow.
    static std::size_t limit(std::size_t live) {
        if (live > (std::numeric_limits<std::size_t>::max() - 4096) / 4) return 4095;
        return 4 * live + 4096;
    }
    void append(std::uint64_t id, std::size_t live) {
        if (ids_.size() > limit(live)) {
            saturate();
            return;
        }
        ids_.push_back(id);
    }

    std::vector<std::uint64_t> ids_;
    std::vector<Memo> memo_;
    std::uint32_t epoch_ = 1;
    bool saturated_ = true;
    std::uint8_t kind_mask_ = 0;
};

// The store's write log and names log, noted together.
struct TouchLogs {
    TouchLog write;
    TouchLog names;

    // The saturation and last-id rules on both logs, masks not consulted.
    void note(std::uint64_t id, std::size_t live) {
        write.note(id, 0, live);
        names.note(id, 0, live);
    }
    void note_kind(std::uint64_t id, std::uint8_t kind, std::size_t live) {
        write.note(id, kind, live);
        names.note(id, kind, live);
    }
    void note_kind_at(std::uint64_t id, std::size_t slot, bool not_structure, std::size_t live) {
        write.note_at(id, slot, not_structure, live);
        names.note_at(id, slot, not_structure, live);
    }
};

}  // namespace zarnik::sim::determinism
