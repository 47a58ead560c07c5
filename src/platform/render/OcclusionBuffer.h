// OcclusionBuffer: a small software depth buffer of the frame's large occluders (boxes that opaque
// surfaces fill whole, such as building bodies), against which a bounding box is tested before it
// is sent to GL: what lies wholly behind the occluders is left out.
// It is conservative: a pixel takes an occluder only where the occluder covers all of it, at the
// farthest depth the occluder's surface has over it, and a tested box is hidden only if its nearest
// point lies behind that depth at every pixel its screen rectangle touches. Parts of an occluder
// nearer than the near plane or past the far plane (which GL clips away) cover nothing; a tested
// box crossing the near plane is always visible.
// Depth is kept as the inverse of the view depth (1/w): 0 is empty, larger is nearer.
// Depends on glm only (no GL). Limits: occluders are boxes; the buffer is coarse (a few hundred
// pixels across), so thin gaps between occluders (and the pixels round a gap in one) hide nothing
// behind them.
#pragma once

#include <span>
#include <vector>

#include <glm/glm.hpp>

namespace tp {

// A flat opening in or near an occluder's surface (a rectangle across `axis`, lo[axis] == hi[axis])
// through which its inside can be seen from the side `facing` (+1 or -1) points to: what is seen
// through it is not taken as hidden.
struct OccluderGap {
    glm::vec3 lo{0.0f}, hi{0.0f};  // in the occluder's space
    int axis = 0;
    float facing = 1.0f;
};

class OcclusionBuffer {
public:
    // A new frame: the view's matrix (world to clip), the eye, the clip distances along the view
    // (metres), the buffer's size in pixels and the view's own (GL samples each pixel's centre
    // once; 0 when unknown).
    void begin(const glm::mat4& view_proj, glm::vec3 eye, float near_clip, float far_clip, int width,
               int height, glm::ivec2 view_pixels = {0, 0});
    // A box of `model` (its centre and size in the model's space) that opaque, one-sided surfaces
    // enclose but for the gaps; skipped when the eye is inside it.
    void add_box(const glm::mat4& model, glm::vec3 centre, glm::vec3 size,
                 std::span<const OccluderGap> gaps = {});
    // Whether the world-aligned box lo..hi lies wholly behind the occluders added so far.
    bool hidden(glm::vec3 lo, glm::vec3 hi) const;

    // The lowest row, from row `from` up (rows count from the bottom), with a pixel in columns
    // x0..x1-1 that no occluder nearer than `within` metres along the view covers; -1 when every
    // such pixel is covered.
    int lowest_open_row(int x0, int x1, int from, float within) const;

    int width() const { return width_; }
    int height() const { return height_; }
    int occluders() const { return occluders_; }  // boxes that covered a pixel this frame
    // The stored inverse depth of a pixel (0: no occluder); x right, y up, from the bottom left.
    float at(int x, int y) const { return depth_[static_cast<size_t>(y * width_ + x)]; }

private:
    static constexpr int kTile = 8;  // pixels a side of the tiles whose farthest depth is kept too

    void update_tiles() const;

    glm::mat4 view_proj_{1.0f};
    glm::vec3 eye_{0.0f};
    float near_ = 0.3f, far_ = 1000.0f;
    int width_ = 0, height_ = 0;
    glm::ivec2 samples_{0, 0};
    int tiles_x_ = 0, tiles_y_ = 0;
    int occluders_ = 0;
    std::vector<float> depth_;
    mutable std::vector<float> tile_min_;  // the farthest (smallest) depth of each tile
    mutable bool tiles_dirty_ = false;
};

}  // namespace tp
