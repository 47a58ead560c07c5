// ShelfPacker: places rectangles in a square page, row by row on shelves of similar height, for a
// texture atlas. Space is given back only all at once (reset), when nothing placed is in use.
// No GL; plain integers.
#pragma once

#include <optional>
#include <vector>

#include <glm/glm.hpp>

namespace tp {

class ShelfPacker {
public:
    explicit ShelfPacker(int size) : size_(size) {}
    // The top-left corner of a free w x h place, or none when the page has no room for it.
    std::optional<glm::ivec2> place(int w, int h);
    void reset();
    int size() const { return size_; }

private:
    struct Shelf {
        int y = 0, height = 0, x = 0;
    };
    int size_ = 0;
    int next_y_ = 0;  // where the next shelf starts
    std::vector<Shelf> shelves_;
};

}  // namespace tp
