// FrameList: the components one frame phase (update, late_update, fixed_update) calls, as a dense
// array in creation order. It holds only components that run; the scene takes one off when it is
// disabled, hidden, destroyed or turns out to have nothing to do there, and puts it back when it
// runs again, so a walk tests nothing per component but an empty slot.
// Changes during a walk keep the rules of a walk over every component in creation order: one taken
// off before its turn is not called; one put back ahead of the walk is called in this walk if it
// existed when the walk began (what was created during the walk starts in the next one).
// Taken-off slots are left empty until compact(), at the end of the frame.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tp {

class Component;

class FrameList {
public:
    void insert(Component* c, uint32_t key) {
        auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
        const size_t pos = static_cast<size_t>(it - keys_.begin());
        if (it != keys_.end() && *it == key) {  // its own empty slot, not compacted yet
            items_[pos] = c;
            --holes_;
            return;
        }
        keys_.insert(it, key);
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(pos), c);
        if (!walking_) return;
        if (pos <= cursor_) {
            ++cursor_;
            ++end_;
        } else if (key < walk_limit_) {
            ++end_;
        }
    }

    void remove(uint32_t key) {
        auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
        if (it == keys_.end() || *it != key) return;
        Component*& slot = items_[static_cast<size_t>(it - keys_.begin())];
        if (!slot) return;
        slot = nullptr;
        ++holes_;
    }

    // Calls call(c) for each component, in order. limit: the first key created after the walk began.
    template <class Call>
    void walk(uint32_t limit, Call&& call) {
        walking_ = true;
        walk_limit_ = limit;
        end_ = items_.size();
        for (cursor_ = 0; cursor_ < end_; ++cursor_)
            if (Component* c = items_[cursor_]) call(c);
        walking_ = false;
    }

    void compact() {
        if (holes_ == 0 || walking_) return;
        size_t out = 0;
        for (size_t i = 0; i < items_.size(); ++i) {
            if (!items_[i]) continue;
            items_[out] = items_[i];
            keys_[out] = keys_[i];
            ++out;
        }
        items_.resize(out);
        keys_.resize(out);
        holes_ = 0;
    }

    void clear() {
        keys_.clear();
        items_.clear();
        holes_ = 0;
    }

    size_t size() const { return items_.size() - holes_; }

private:
    std::vector<uint32_t> keys_;
    std::vector<Component*> items_;  // nullptr: taken off, slot kept until compact()
    size_t holes_ = 0;
    bool walking_ = false;
    size_t cursor_ = 0;
    size_t end_ = 0;
    uint32_t walk_limit_ = 0;
};

}  // namespace tp
