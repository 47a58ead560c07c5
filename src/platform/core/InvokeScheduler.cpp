/*
 * Keeps named, timed calls in one list and runs those that have come due. Cancelling only clears a
 * call's alive flag, and run_due() alone removes dead entries, at its end. Positions in calls_
 * therefore hold between compactions, which lets due_ and by_owner_ store plain indexes.
 */
#include "platform/core/InvokeScheduler.h"

#include <algorithm>

#include "platform/core/Time.h"

namespace tp {

void InvokeScheduler::invoke(Component* owner, std::string_view name, double due, double interval,
                             std::function<void()> fn) {
    if (indexed_) by_owner_[owner].push_back(calls_.size());
    calls_.push_back(Call{owner, std::string(name), due, interval, seq_++, std::move(fn)});
}

void InvokeScheduler::cancel(const Component* owner, std::string_view name) {
    for (auto& c : calls_)
        if (c.owner == owner && c.name == name) c.alive = false;
}

void InvokeScheduler::cancel_owner(const Component* owner) {
    // One scan indexes every owner, so cancelling many owners in a row pays for it once; invoke()
    // keeps the index current until the next compaction.
    if (!indexed_) {
        by_owner_.clear();
        for (size_t i = 0; i < calls_.size(); ++i)
            if (calls_[i].alive) by_owner_[calls_[i].owner].push_back(i);
        indexed_ = true;
    }
    const auto it = by_owner_.find(owner);
    if (it == by_owner_.end()) return;
    for (size_t i : it->second) calls_[i].alive = false;
    by_owner_.erase(it);
}

bool InvokeScheduler::pending(const Component* owner, std::string_view name) const {
    return std::any_of(calls_.begin(), calls_.end(),
                       [&](const Call& c) { return c.alive && c.owner == owner && c.name == name; });
}

size_t InvokeScheduler::count() const {
    return static_cast<size_t>(std::count_if(calls_.begin(), calls_.end(), [](const Call& c) { return c.alive; }));
}

void InvokeScheduler::run_due(double now) {
    // Due calls are picked before any runs, so one scheduled by a callback waits for the next
    // pass, even with no delay.
    due_.clear();
    for (size_t i = 0; i < calls_.size(); ++i)
        if (calls_[i].alive && calls_[i].due <= now + kTimeEpsilon) due_.push_back(i);
    if (!due_.empty()) {
        // Earliest first; ties in the order they were scheduled.
        std::sort(due_.begin(), due_.end(), [&](size_t a, size_t b) {
            return calls_[a].due != calls_[b].due ? calls_[a].due < calls_[b].due : calls_[a].seq < calls_[b].seq;
        });
        for (size_t i : due_) {
            // A call run earlier in this pass may have cancelled this one, or grown the list.
            if (!calls_[i].alive) continue;
            // Runs from a local, since the callback may call invoke() and relocate the entries of
            // calls_.
            std::function<void()> fn;
            if (calls_[i].interval < 0) {
                calls_[i].alive = false;
                fn = std::move(calls_[i].fn);
            } else {
                // Steps from the due time, not from now: due 2.0 with interval 0.5, run at 2.3, is
                // next due at 2.5.
                calls_[i].due += calls_[i].interval > 0 ? calls_[i].interval : 1e-9;
                fn = calls_[i].fn;
            }
            fn();
        }
    }
    const size_t before = calls_.size();
    std::erase_if(calls_, [](const Call& c) { return !c.alive; });
    // Removal shifts later entries, so the stored indexes no longer match.
    if (calls_.size() != before) indexed_ = false;
}

}  // namespace tp
