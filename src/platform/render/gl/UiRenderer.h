// UiRenderer: draws a laid-out UI frame over the 3D view: panels and buttons as rounded boxes,
// images with their shape, colour and fill amount (horizontal bars, vertical, radial), raw images
// with their texture, texts through the TextCache, named icons as font glyphs. Buttons show hover
// and pressed states and grey out when not interactable. The frame goes through a UiBatch into one
// vertex buffer and a few draw calls (software renderers pay for every pixel shaded and every draw).
// Depends on a current GL context, TextCache, TextureCache, UiLayout. Limits: no clipping masks;
// texts do not shrink to fit.
#pragma once

#include <map>
#include <set>

#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/TextCache.h"
#include "platform/render/gl/TextureCache.h"
#include "platform/render/gl/UiBatch.h"
#include "platform/render/gl/WarmUp.h"
#include "platform/ui/UiLayout.h"

namespace tp {

class Button;
class Image;
class Panel;
class RawImage;
class Text;

// What the pointer is doing, for the buttons' feedback.
struct UiPointerState {
    const Button* hovered = nullptr;
    const Button* pressed = nullptr;
};

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    bool init(TextureCache& textures);
    // Draws into the bound framebuffer of that size in pixels.
    void draw(const UiFrame& frame, const UiPointerState& pointer);
    void end_frame() { text_.end_frame(); }
    // Every kind of quad (mode, shape, fill, shadow; flat ones also opaque), with a texture of
    // the kind it draws.
    void add_warm_up(WarmUp& warm);

private:
    enum class Mode { Flat = 0, Texture = 1, Glyphs = 2 };
    enum class Shape { Rect = 0, Rounded = 1, Circle = 2, Star = 3, Ring = 4 };
    struct Quad {
        Rect rect;
        Color color;
        Mode mode = Mode::Flat;
        Shape shape = Shape::Rect;
        float radius = 0.0f;
        int fill_method = 0;
        float fill_amount = 1.0f;
        GLuint texture = 0;
        glm::vec4 uv{0, 0, 1, 1};   // texture coordinates of the rect's corners
        float shadow_alpha = 0.0f;  // a black copy under it, offset by shadow_offset pixels
        glm::vec2 shadow_offset{0.0f};
    };
    void quad(const Quad& q);
    void flush();
    void draw_node(const UiNode& node, bool has_text_below, const UiPointerState& pointer);
    void draw_panel(const Panel& p, const UiNode& node);
    void draw_image(const Image& i, const UiNode& node);
    void draw_raw_image(const RawImage& r, const UiNode& node);
    void draw_lock(const Rect& r, Color color);
    void draw_button(const Button& b, const UiNode& node, bool has_graphic, bool has_text_below,
                     const UiPointerState& pointer);
    void draw_text(const std::string& text, const Rect& rect, Color color, float pixel_size, bool bold,
                   TextAlign align, float scale, bool shadow);

    // One compiled program per kind of quad (mode, shape, fill, shadow), made when first needed;
    // kinds that draw alike share one.
    static int program_of(const UiDrawKey& key, std::string* defines = nullptr);
    struct Variant {
        GlProgram program;
        GLint screen = -1;
        glm::vec2 screen_for{0.0f};
    };
    Variant* variant(const UiDrawKey& key);

    std::map<int, Variant> variants_;
    std::set<int> warmed_;  // the programs the warm-up makes
    UiBatch batch_;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    int index_quads_ = 0;  // quads the index buffer holds
    TextCache text_;
    TextureCache* textures_ = nullptr;
    glm::vec2 window_{1, 1};
};

}  // namespace tp
