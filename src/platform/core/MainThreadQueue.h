// MainThreadQueue: other threads (the ad network, downloads) post work here; the frame loop drains
// it at one fixed point of the frame, so game code never needs a lock.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace tp {

class MainThreadQueue {
public:
    void post(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(work));
    }

    // Runs what was posted before the call; work posted while draining waits for the next drain.
    void drain() {
        {
            std::lock_guard lock(mutex_);
            running_.swap(pending_);
        }
        for (auto& work : running_) work();
        running_.clear();
    }

    bool empty() const {
        std::lock_guard lock(mutex_);
        return pending_.empty();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    std::vector<std::function<void()>> running_;
};

}  // namespace tp
