/*
 * Starts, parks, resumes and frees coroutine frames held in reusable slots. A started or due
 * routine runs through resume, and park then reads the wait it left in its promise and files its
 * slot under that wait, or releases the slot if the body has finished. The wait lists hold slot
 * and generation pairs, so releasing a slot need not search them: outdated pairs fail valid and
 * are dropped when their list is next gone through. The two resume passes draw on different lists.
 */
#include "platform/core/RoutineScheduler.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace tp {

// Frames still parked here must be destroyed by hand, as a coroutine handle does not free its
// frame.
RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_)
        if (e.alive && e.handle) e.handle.destroy();
}

uint32_t RoutineScheduler::allocate(Component* owner, Routine::Handle h) {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(entries_.size());
        entries_.emplace_back();
    }
    Entry& e = entries_[slot];
    e.handle = h;
    e.owner = owner;
    // A reused slot may have held a child, so the old link is cleared. The generation is kept as
    // release left it, which is what tells the new routine from the old one.
    e.parent = UINT32_MAX;
    e.alive = true;
    std::vector<uint32_t>& mine = by_owner_[owner];
    e.owner_at = static_cast<uint32_t>(mine.size());
    mine.push_back(slot);
    ++live_;
    return slot;
}

void RoutineScheduler::release(uint32_t slot) {
    Entry& e = entries_[slot];
    if (!e.alive) return;
    e.alive = false;
    ++e.generation;  // stale heap and list entries no longer match
    if (auto it = by_owner_.find(e.owner); it != by_owner_.end()) {
        std::vector<uint32_t>& mine = it->second;
        // Removes the slot by moving the last one into its place. With {4, 7, 9}, releasing 4
        // gives {9, 7} and 9 now records position 0.
        const uint32_t moved = mine.back();
        mine[e.owner_at] = moved;
        entries_[moved].owner_at = e.owner_at;
        mine.pop_back();
        if (mine.empty()) by_owner_.erase(it);
    }
    // Destroyed last: the frame's locals may stop other routines of the same owner.
    Routine::Handle h = std::exchange(e.handle, {});
    e.owner = nullptr;
    free_.push_back(slot);
    --live_;
    if (h) h.destroy();
}

RoutineId RoutineScheduler::start(Component* owner, Routine routine, const Time& now) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    const uint32_t slot = allocate(owner, h);
    // Read before the body runs: it may finish in resume and free the slot, and the id must then
    // come back empty.
    const uint32_t gen = entries_[slot].generation;
    resume(slot, now);
    if (valid({slot, gen})) return {slot, gen};
    return {};
}

bool RoutineScheduler::running(RoutineId id) const {
    return valid({id.slot, id.generation});
}

void RoutineScheduler::stop(RoutineId id) {
    if (!valid({id.slot, id.generation})) return;
    // A child dies with its parent, and a parent waiting on a stopped child is stopped with it.
    for (uint32_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].alive && entries_[i].parent == id.slot &&
            entries_[i].parent_generation == id.generation)
            stop({i, entries_[i].generation});
    release(id.slot);
}

// Parent links need no following here, because park gives a child the same owner as its parent.
void RoutineScheduler::stop_owner(const Component* owner) {
    // Releasing one may release others of the same owner (a frame's locals): take them one by one.
    for (auto it = by_owner_.find(owner); it != by_owner_.end(); it = by_owner_.find(owner))
        release(it->second.back());
}

void RoutineScheduler::resume(uint32_t slot, const Time& now) {
    Routine::Handle h = entries_[slot].handle;
    auto& p = h.promise();
    p.wait = WaitKind::None;
    p.until = nullptr;
    h.resume();
    park(slot, now);
}

void RoutineScheduler::park(uint32_t slot, const Time& now) {
    if (!valid({slot, entries_[slot].generation})) return;
    Entry& e = entries_[slot];
    const uint32_t gen = e.generation;
    auto& p = e.handle.promise();
    if (e.handle.done()) {
        // Copied first, since release frees the slot that holds the link. The child's frame is
        // gone before its parent runs on.
        const Ref parent{e.parent, e.parent_generation};
        release(slot);
        // The parent goes on at once, in the same pass.
        if (parent.slot != UINT32_MAX && valid(parent)) resume(parent.slot, now);
        return;
    }
    switch (p.wait) {
        case WaitKind::GameSeconds:
            // Counts from the time of this pass, not from the previous due time: a wait due at
            // 10.5 but resumed at 10.52 puts a following 0.5 second wait at 11.02.
            game_waits_.push({now.time + p.seconds, seq_++, slot, gen});
            break;
        case WaitKind::RealSeconds:
            real_waits_.push({now.real_time + p.seconds, seq_++, slot, gen});
            break;
        case WaitKind::EndOfFrame:
            end_of_frame_.push_back({slot, gen});
            break;
        case WaitKind::Until:
            until_.push_back({slot, gen});
            break;
        case WaitKind::Child: {
            Routine::Handle child = std::exchange(p.child, {});
            // May grow entries_ and leave e dangling, so the new entry is reached by index
            // afterwards.
            const uint32_t cslot = allocate(e.owner, child);
            entries_[cslot].parent = slot;
            entries_[cslot].parent_generation = gen;
            resume(cslot, now);
            break;
        }
        // A suspension that recorded no wait goes on in the next pass too.
        case WaitKind::None:
        case WaitKind::NextFrame:
            next_frame_.push_back({slot, gen});
            break;
    }
}

void RoutineScheduler::TimedQueue::push(const Timed& t) {
    // Waits due at 5, 7 and 6 put 5 and 7 in the queue and 6 in the heap; pop_due compares the two
    // fronts and gives 5, 6, 7.
    if (in_order_.empty() || !(in_order_.back() > t)) {
        in_order_.push_back(t);
        return;
    }
    heap_.push_back(t);
    std::push_heap(heap_.begin(), heap_.end(), std::greater<>{});
}

bool RoutineScheduler::TimedQueue::pop_due(double now, Timed& out) {
    const bool from_heap = !heap_.empty() && (in_order_.empty() || in_order_.front() > heap_.front());
    if (!from_heap && in_order_.empty()) return false;
    const Timed& next = from_heap ? heap_.front() : in_order_.front();
    if (next.due > now + kTimeEpsilon) return false;
    // Copied out before the removal below, which invalidates the reference.
    out = next;
    if (from_heap) {
        std::pop_heap(heap_.begin(), heap_.end(), std::greater<>{});
        heap_.pop_back();
    } else {
        in_order_.pop_front();
    }
    return true;
}

void RoutineScheduler::take_due(TimedQueue& queue, double now) {
    Timed t{};
    while (queue.pop_due(now, t))
        if (valid({t.slot, t.generation})) ready_.push_back({t.slot, t.generation});
}

void RoutineScheduler::resume_due(const Time& now) {
    ready_.clear();
    take_due(game_waits_, now.time);
    take_due(real_waits_, now.real_time);
    for (const Ref& r : next_frame_)
        if (valid(r)) ready_.push_back(r);
    next_frame_.clear();
    scratch_.clear();
    for (const Ref& r : until_) {
        if (!valid(r)) continue;
        auto& pred = entries_[r.slot].handle.promise().until;
        if (!pred || pred())
            ready_.push_back(r);
        else
            scratch_.push_back(r);
    }
    until_.swap(scratch_);
    // Resume a snapshot: whatever these routines schedule now waits for the next pass.
    const size_t n = ready_.size();
    for (size_t i = 0; i < n; ++i) {
        // Checked again because a routine resumed earlier in this loop may have stopped this one.
        const Ref r = ready_[i];
        if (valid(r)) resume(r.slot, now);
    }
}

void RoutineScheduler::resume_end_of_frame(const Time& now) {
    if (end_of_frame_.empty()) return;
    scratch_.clear();
    // Emptied before resuming, so a routine that waits for the end of the frame again is held
    // until the next call.
    scratch_.swap(end_of_frame_);
    for (const Ref& r : scratch_)
        if (valid(r)) resume(r.slot, now);
}

}  // namespace tp
