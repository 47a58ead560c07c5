// ShelfPacker: places rectangles in a square page, row by row on shelves of similar height, for a
// texture atlas. A place given back frees its span of the shelf for the next rectangle that fits
// there, so texts that change (counters) reuse the room of the ones gone while a text that stays
// keeps its place; reset gives back the whole page. No GL; plain integers.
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
    // Gives back the place at `at` (as place returned it); anything else is ignored.
    void release(glm::ivec2 at);
    void reset();
    int size() const { return size_; }

private:
    struct Span {
        int x = 0, w = 0;
    };
    struct Shelf {
        int y = 0, height = 0;
        std::vector<Span> used;  // by x
    };
    int size_ = 0;
    int next_y_ = 0;  // where the next shelf starts
    std::vector<Shelf> shelves_;
};

}  // namespace tp
