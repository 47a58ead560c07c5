#include "platform/render/gl/ShelfPacker.h"

#include <algorithm>

namespace tp {

std::optional<glm::ivec2> ShelfPacker::place(int w, int h) {
    if (w <= 0 || h <= 0 || w > size_ || h > size_) return std::nullopt;
    // A shelf takes rectangles up to a quarter lower than itself, so little height is wasted.
    for (Shelf& s : shelves_) {
        if (h > s.height || h * 5 < s.height * 4 || s.x + w > size_) continue;
        const glm::ivec2 at{s.x, s.y};
        s.x += w;
        return at;
    }
    // Heights rounded up to 4 pixels, so texts of one size share their shelves.
    const int height = std::min(size_ - next_y_, (h + 3) / 4 * 4);
    if (height < h) return std::nullopt;
    shelves_.push_back({next_y_, height, w});
    next_y_ += height;
    return glm::ivec2{0, shelves_.back().y};
}

void ShelfPacker::reset() {
    shelves_.clear();
    next_y_ = 0;
}

}  // namespace tp
