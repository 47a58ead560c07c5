// Routine: a timed routine written as a C++20 coroutine. A component starts one with
// start_routine(MyRoutine()); the body runs at once up to its first wait, then the scheduler resumes
// it at fixed points of the frame (after update, or at the end of the frame). Several run at once and
// interleave only at their waits. A routine dies with its component, and stops when the component's
// object is deactivated. Waits:
//   co_await wait_seconds(s)       game time: held while the time scale is 0
//   co_await wait_real_seconds(s)  real time: runs on at time scale 0
//   co_await next_frame()          after update of the next frame
//   co_await end_of_frame()        end of this frame
//   co_await wait_until(pred)      polled after each update until pred() is true
//   co_await other_routine()       runs the child; resumes when it finishes
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace tp {

enum class WaitKind : uint8_t { None, GameSeconds, RealSeconds, NextFrame, EndOfFrame, Until, Child };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double seconds = 0.0;
        std::function<bool()> until;
        std::coroutine_handle<promise_type> child;  // set while waiting on a child routine

        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }  // game code does not throw
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    // The scheduler takes ownership of the coroutine frame.
    Handle release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

    // Awaiting a routine runs it as a child of the awaiting one.
    bool await_ready() const noexcept { return !handle_; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> parent) {
        auto& p = parent.promise();
        p.wait = WaitKind::Child;
        p.child = release();
    }
    void await_resume() const noexcept {}

private:
    Handle handle_;
};

namespace detail {
struct WaitAwaitable {
    WaitKind kind;
    double seconds = 0.0;
    std::function<bool()> until;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        auto& p = h.promise();
        p.wait = kind;
        p.seconds = seconds;
        p.until = std::move(until);
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::WaitAwaitable wait_seconds(double s) { return {WaitKind::GameSeconds, s, {}}; }
inline detail::WaitAwaitable wait_real_seconds(double s) { return {WaitKind::RealSeconds, s, {}}; }
inline detail::WaitAwaitable next_frame() { return {WaitKind::NextFrame, 0.0, {}}; }
inline detail::WaitAwaitable end_of_frame() { return {WaitKind::EndOfFrame, 0.0, {}}; }
inline detail::WaitAwaitable wait_until(std::function<bool()> pred) {
    return {WaitKind::Until, 0.0, std::move(pred)};
}

// Identifies a started routine so that it can be stopped early.
struct RoutineId {
    uint32_t slot = UINT32_MAX;
    uint32_t generation = 0;
    explicit operator bool() const { return slot != UINT32_MAX; }
};

}  // namespace tp
