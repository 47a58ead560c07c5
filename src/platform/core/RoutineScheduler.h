// RoutineScheduler: owns the coroutine frames of every running routine and resumes them when their
// wait is over. Timed waits are kept in due-time order, so a frame costs only what is due.
// Routines made ready in a pass run in the next one (snapshot rule). Each owner's routines are
// indexed, so stopping them costs what they are, not what all routines are.
#pragma once

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "platform/core/Routine.h"
#include "platform/core/Time.h"

namespace tp {

class Component;

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the body up to its first wait; returns an empty id if it finished there.
    RoutineId start(Component* owner, Routine routine, const Time& now);
    void stop(RoutineId id);
    void stop_owner(const Component* owner);
    bool running(RoutineId id) const;

    void resume_due(const Time& now);           // after update
    void resume_end_of_frame(const Time& now);  // at the end of the frame

    size_t count() const { return live_; }

private:
    struct Entry {
        Routine::Handle handle;
        Component* owner = nullptr;
        uint32_t generation = 0;
        uint32_t parent = UINT32_MAX;  // slot of the routine waiting on this one
        uint32_t parent_generation = 0;
        uint32_t owner_at = 0;  // where in its owner's list of slots
        bool alive = false;
    };
    struct Timed {
        double due;
        uint64_t seq;
        uint32_t slot;
        uint32_t generation;
        bool operator>(const Timed& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    // The timed waits of one clock, earliest first, then in the order they were filed. Waits that
    // come in due order (routines waiting the same time, the common case) queue at O(1); others
    // go to a heap; the two are merged as they come due.
    class TimedQueue {
    public:
        void push(const Timed& t);
        bool pop_due(double now, Timed& out);  // the earliest wait, when it is due

    private:
        std::vector<Timed> heap_;
        std::deque<Timed> in_order_;
    };
    struct Ref {
        uint32_t slot;
        uint32_t generation;
    };

    uint32_t allocate(Component* owner, Routine::Handle h);
    void release(uint32_t slot);
    void resume(uint32_t slot, const Time& now);
    void park(uint32_t slot, const Time& now);  // files the routine under its new wait
    bool valid(Ref r) const {
        return r.slot < entries_.size() && entries_[r.slot].alive &&
               entries_[r.slot].generation == r.generation;
    }
    void take_due(TimedQueue& queue, double now);

    std::vector<Entry> entries_;
    std::vector<uint32_t> free_;
    std::unordered_map<const Component*, std::vector<uint32_t>> by_owner_;  // live slots
    TimedQueue game_waits_;
    TimedQueue real_waits_;
    std::vector<Ref> next_frame_;
    std::vector<Ref> end_of_frame_;
    std::vector<Ref> until_;
    std::vector<Ref> ready_;  // scratch, reused every pass
    std::vector<Ref> scratch_;
    uint64_t seq_ = 0;
    size_t live_ = 0;
};

}  // namespace tp
