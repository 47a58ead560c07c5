#include "platform/render/gl/ShelfPacker.h"

#include <algorithm>

namespace tp {

std::optional<glm::ivec2> ShelfPacker::place(int w, int h) {
    if (w <= 0 || h <= 0 || w > size_ || h > size_) return std::nullopt;
    // A shelf takes rectangles up to a quarter lower than itself, so little height is wasted: the
    // first gap along it wide enough.
    for (Shelf& s : shelves_) {
        if (h > s.height || h * 5 < s.height * 4) continue;
        int x = 0;
        auto it = s.used.begin();
        for (; it != s.used.end() && it->x - x < w; ++it) x = it->x + it->w;
        if (x + w > size_) continue;
        s.used.insert(it, Span{x, w});
        return glm::ivec2{x, s.y};
    }
    // Heights rounded up to 4 pixels, so texts of one size share their shelves.
    const int height = (h + 3) / 4 * 4;
    if (next_y_ + h <= size_) {
        shelves_.push_back({next_y_, std::min(size_ - next_y_, height), {Span{0, w}}});
        next_y_ += shelves_.back().height;
        return glm::ivec2{0, shelves_.back().y};
    }
    // No room below: the least tall empty shelf that holds it, cut to its height.
    size_t best = shelves_.size();
    for (size_t i = 0; i < shelves_.size(); ++i)
        if (shelves_[i].used.empty() && shelves_[i].height >= h &&
            (best == shelves_.size() || shelves_[i].height < shelves_[best].height))
            best = i;
    if (best == shelves_.size()) return std::nullopt;
    const Shelf cut = shelves_[best];
    if (cut.height - height >= 4) {
        shelves_[best].height = height;
        shelves_.insert(shelves_.begin() + static_cast<long>(best) + 1,
                        Shelf{cut.y + height, cut.height - height, {}});
    }
    shelves_[best].used.push_back({0, w});
    return glm::ivec2{0, cut.y};
}

void ShelfPacker::release(glm::ivec2 at) {
    auto it = std::find_if(shelves_.begin(), shelves_.end(), [&](const Shelf& s) { return s.y == at.y; });
    if (it == shelves_.end()) return;
    std::erase_if(it->used, [&](const Span& s) { return s.x == at.x; });
    if (!it->used.empty()) return;
    // An empty shelf joins the empty ones beside it, so their height can go to any other.
    if (auto next = it + 1; next != shelves_.end() && next->used.empty()) {
        it->height += next->height;
        it = shelves_.erase(next) - 1;
    }
    if (it != shelves_.begin() && (it - 1)->used.empty()) {
        (it - 1)->height += it->height;
        shelves_.erase(it);
    }
    // An empty shelf at the bottom gives its height back to the page.
    if (!shelves_.empty() && shelves_.back().used.empty()) {
        next_y_ = shelves_.back().y;
        shelves_.pop_back();
    }
}

void ShelfPacker::reset() {
    shelves_.clear();
    next_y_ = 0;
}

}  // namespace tp
