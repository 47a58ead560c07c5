// InvokeScheduler: calls scheduled by name on a component, after a delay or repeating at an
// interval, on game time. Cancelling by name drops every pending call of that name on that
// component. Calls die with their component. A call that comes due fires once per frame at most;
// a repeating call keeps its phase (next due = due + interval), so it does not drift. The calls are
// indexed by owner, so an unload that cancels every owner's calls takes time in proportion to them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tp {

class Component;

class InvokeScheduler {
public:
    void invoke(Component* owner, std::string_view name, double due, double interval,
                std::function<void()> fn);
    void cancel(const Component* owner, std::string_view name);
    void cancel_owner(const Component* owner);
    bool pending(const Component* owner, std::string_view name) const;
    void run_due(double now);
    size_t count() const;

private:
    struct Call {
        Component* owner;
        std::string name;
        double due;
        double interval;  // < 0: once
        uint64_t seq;
        std::function<void()> fn;
        bool alive = true;
    };
    std::vector<Call> calls_;  // small lists: a linear scan beats a heap here
    std::vector<size_t> due_;  // scratch
    // Where each owner's calls are; built when first needed after the list was compacted.
    std::unordered_map<const Component*, std::vector<size_t>> by_owner_;
    bool indexed_ = false;
    uint64_t seq_ = 0;
};

}  // namespace tp
