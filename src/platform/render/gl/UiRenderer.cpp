#include "platform/render/gl/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/core/GameObject.h"
#include "platform/ui/Widgets.h"

namespace tp {
namespace {

const char* kVertex = R"(
layout(location = 0) in vec2 a_corner;
uniform vec2 u_screen;
uniform vec4 u_rect;
out vec2 v_local;
void main() {
    vec2 p = u_rect.xy + a_corner * u_rect.zw;
    v_local = a_corner;
    gl_Position = vec4(p.x / u_screen.x * 2.0 - 1.0, 1.0 - p.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(
precision mediump float;
in vec2 v_local;
out vec4 frag;
uniform vec4 u_rect;
uniform vec4 u_color;
uniform int u_mode;    // 0 flat, 1 texture, 2 glyphs (alpha of the texture)
uniform int u_shape;   // 0 rect, 1 rounded, 2 circle, 3 star, 4 ring (u_radius thick)
uniform float u_radius;
uniform int u_fill;    // 0 none, 1 horizontal, 2 vertical, 3 radial
uniform float u_amount;
uniform sampler2D u_tex;

float star5(vec2 p, float r, float rf) {
    const vec2 k1 = vec2(0.809016994375, -0.587785252292);
    const vec2 k2 = vec2(-k1.x, k1.y);
    p.x = abs(p.x);
    p -= 2.0 * max(dot(k1, p), 0.0) * k1;
    p -= 2.0 * max(dot(k2, p), 0.0) * k2;
    p.x = abs(p.x);
    p.y -= r;
    vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
    float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
    return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}

void main() {
    if (u_fill == 1 && v_local.x > u_amount) discard;
    if (u_fill == 2 && 1.0 - v_local.y > u_amount) discard;
    if (u_fill == 3) {
        vec2 d = v_local - 0.5;
        float a = atan(d.x, -d.y);
        if (a < 0.0) a += 6.2831853;
        if (a / 6.2831853 > u_amount) discard;
    }
    vec2 size = u_rect.zw;
    vec2 p = (v_local - 0.5) * size;
    float d = -1.0;
    if (u_shape == 1) {
        vec2 q = abs(p) - (size * 0.5 - vec2(u_radius));
        d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - u_radius;
    } else if (u_shape == 2) {
        d = length(p) - min(size.x, size.y) * 0.5;
    } else if (u_shape == 4) {
        float r = min(size.x, size.y) * 0.5 - u_radius * 0.5;
        d = abs(length(p) - r) - u_radius * 0.5;
    } else if (u_shape == 3) {
        float r = min(size.x, size.y) * 0.5;
        d = star5(vec2(p.x, -p.y) / r, 1.0, 0.45) * r;
    }
    float coverage = clamp(0.5 - d, 0.0, 1.0);
    vec4 c = u_color;
    if (u_mode == 1) c *= texture(u_tex, v_local);
    if (u_mode == 2) c.a *= texture(u_tex, v_local).a;
    c.a *= coverage;
    if (c.a <= 0.0) discard;
    frag = c;
}
)";

// Named icons drawn as glyphs of the UI font; anything unknown shows its first letter.
struct IconGlyph {
    std::string_view name;
    std::string_view glyph;
};
constexpr IconGlyph kIcons[] = {
    {"coin", "$"},       {"fuel", "\u26FD"}, {"sound_on", "\u266B"},    {"sound_off", "\u2715"},
    {"music", "\u266A"}, {"star", "\u2605"}, {"lock", "\u26BF"},        {"camera", "\u25C9"},
    {"home", "\u2302"},  {"play", "\u25B6"}, {"pause", "\u275A\u275A"}, {"settings", "\u2699"},
    {"close", "\u2715"}, {"back", "\u25C0"}, {"plane", "\u2708"},       {"video", "\u25B6"},
    {"check", "\u2714"}, {"info", "i"},      {"left", "\u25C0"},        {"right", "\u25B6"},
    {"up", "\u25B2"},    {"down", "\u25BC"}, {"warning", "\u26A0"},     {"siren", "\u2739"},
    {"gift", "\u2756"},  {"more", "\u2026"}, {"wings", "\u2708"},       {"respawn", "\u21BB"},
    {"reset", "\u21BB"}, {"gas", "\u25B2"},  {"brake", "\u25BC"},
};

std::string first_letter(const std::string& name) {
    if (name.empty()) return {};
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
}

std::string icon_glyph(const std::string& name) {
    for (const auto& i : kIcons)
        if (i.name == name) return std::string(i.glyph);
    return first_letter(name);
}

uint32_t first_codepoint(std::string_view s) {
    if (s.empty()) return 0;
    const auto c = static_cast<unsigned char>(s[0]);
    auto at = [&](size_t i) {
        return i < s.size() ? static_cast<uint32_t>(static_cast<unsigned char>(s[i]) & 0x3F) : 0u;
    };
    if (c < 0x80) return c;
    if ((c >> 5) == 0x6) return ((c & 0x1Fu) << 6) | at(1);
    if ((c >> 4) == 0xE) return ((c & 0x0Fu) << 12) | (at(1) << 6) | at(2);
    return ((c & 0x07u) << 18) | (at(1) << 12) | (at(2) << 6) | at(3);
}

Color lighter(Color c, float k) {
    return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}
Color darker(Color c, float k) {
    return {c.r * (1 - k), c.g * (1 - k), c.b * (1 - k), c.a};
}
Color grey(Color c) {
    const float l = c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
    return {l * 0.7f + 0.15f, l * 0.7f + 0.15f, l * 0.7f + 0.15f, c.a * 0.75f};
}
// White or near-black, whichever reads better on that colour.
Color label_on(Color c) {
    const float l = c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
    return l > 0.62f ? Color{0.08f, 0.09f, 0.12f, 1} : Color::white();
}

}  // namespace

UiRenderer::~UiRenderer() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool UiRenderer::init(TextureCache& textures) {
    textures_ = &textures;
    text_.init();
    if (!program_.build("ui", kVertex, kFragment)) return false;
    const GLuint id = program_.id();
    u_screen_ = glGetUniformLocation(id, "u_screen");
    u_rect_ = glGetUniformLocation(id, "u_rect");
    u_color_ = glGetUniformLocation(id, "u_color");
    u_mode_ = glGetUniformLocation(id, "u_mode");
    u_shape_ = glGetUniformLocation(id, "u_shape");
    u_radius_ = glGetUniformLocation(id, "u_radius");
    u_fill_ = glGetUniformLocation(id, "u_fill");
    u_amount_ = glGetUniformLocation(id, "u_amount");
    u_tex_ = glGetUniformLocation(id, "u_tex");
    const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
    return true;
}

void UiRenderer::quad(const Quad& q) {
    if (q.rect.w <= 0 || q.rect.h <= 0 || q.color.a <= 0) return;
    glUniform4f(u_rect_, q.rect.x, q.rect.y, q.rect.w, q.rect.h);
    glUniform4f(u_color_, q.color.r, q.color.g, q.color.b, q.color.a);
    glUniform1i(u_mode_, static_cast<int>(q.mode));
    glUniform1i(u_shape_, static_cast<int>(q.shape));
    glUniform1f(u_radius_, std::min({q.radius, q.rect.w * 0.5f, q.rect.h * 0.5f}));
    glUniform1i(u_fill_, q.fill_method);
    glUniform1f(u_amount_, q.fill_amount);
    if (q.mode != Mode::Flat) glBindTexture(GL_TEXTURE_2D, q.texture);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void UiRenderer::draw(const UiFrame& frame, const UiPointerState& pointer) {
    if (!program_.valid() || frame.nodes.empty()) return;
    window_ = frame.window;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.use();
    glUniform2f(u_screen_, window_.x, window_.y);
    glUniform1i(u_tex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    for (const UiNode& node : frame.nodes) {
        const bool has_text = node.object->get_component_in_children<Text>() != nullptr;
        draw_node(node, has_text, pointer);
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

void UiRenderer::draw_node(const UiNode& node, bool has_text_below, const UiPointerState& pointer) {
    const GameObject& o = *node.object;
    bool has_graphic = false;
    for (auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (auto* p = dynamic_cast<const Panel*>(c.get())) {
            draw_panel(*p, node);
            has_graphic = true;
        } else if (auto* i = dynamic_cast<const Image*>(c.get())) {
            draw_image(*i, node);
            has_graphic = true;
        } else if (auto* r = dynamic_cast<const RawImage*>(c.get())) {
            draw_raw_image(*r, node);
            has_graphic = true;
        }
    }
    for (auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (auto* b = dynamic_cast<const Button*>(c.get()))
            draw_button(*b, node, has_graphic, has_text_below, pointer);
        else if (auto* t = dynamic_cast<const Text*>(c.get()))
            draw_text(t->text, node.rect, t->color, t->font_size * node.scale, t->bold, t->align, node.scale,
                      true);
    }
}

void UiRenderer::draw_panel(const Panel& p, const UiNode& node) {
    // A layer across the screen (one under the banner band too) has square corners.
    const bool covers_window = node.rect.w >= window_.x - 1;
    Quad q{.rect = node.rect, .color = p.color};
    q.shape = covers_window ? Shape::Rect : Shape::Rounded;
    q.radius = 10.0f * node.scale;
    quad(q);
}

void UiRenderer::draw_image(const Image& i, const UiNode& node) {
    Quad q{.rect = node.rect, .color = i.color};
    q.fill_method = static_cast<int>(i.fill_method);
    q.fill_amount = i.fill_method == FillMethod::None ? 1.0f : i.fill_amount();
    switch (i.shape) {
        case Image::Shape::Rect:
            q.shape = Shape::Rect;
            break;
        case Image::Shape::Circle:
            q.shape = Shape::Circle;
            break;
        case Image::Shape::Star:
            q.shape = Shape::Star;
            break;
        case Image::Shape::Icon: {
            if (i.icon == "lock") {
                draw_lock(node.rect, i.color);
                return;
            }
            std::string glyph = icon_glyph(i.icon);
            if (!text_.has_glyph(first_codepoint(glyph))) glyph = first_letter(i.icon);
            const float px = std::min(node.rect.w, node.rect.h) * 0.8f;
            draw_text(glyph, node.rect, i.color, px, true, TextAlign::Center, node.scale, false);
            return;
        }
    }
    // A fill shows the empty part of a bar faintly, so a player sees how much is left.
    if (q.fill_method != 0 && q.fill_amount < 1.0f) {
        Quad back = q;
        back.fill_method = 0;
        back.color = {i.color.r * 0.25f, i.color.g * 0.25f, i.color.b * 0.25f, i.color.a * 0.45f};
        quad(back);
    }
    quad(q);
}

void UiRenderer::draw_lock(const Rect& r, Color color) {
    const float side = std::min(r.w, r.h);
    const float x = r.x + (r.w - side) * 0.5f, y = r.y + (r.h - side) * 0.5f;
    Quad shackle{.rect = {x + side * 0.27f, y + side * 0.08f, side * 0.46f, side * 0.46f}, .color = color};
    shackle.shape = Shape::Ring;
    shackle.radius = side * 0.1f;
    quad(shackle);
    Quad body{.rect = {x + side * 0.16f, y + side * 0.40f, side * 0.68f, side * 0.52f}, .color = color};
    body.shape = Shape::Rounded;
    body.radius = side * 0.08f;
    quad(body);
}

void UiRenderer::draw_raw_image(const RawImage& r, const UiNode& node) {
    Quad q{.rect = node.rect, .color = r.color};
    q.texture = textures_ ? textures_->get(r.texture) : 0;
    q.mode = q.texture ? Mode::Texture : Mode::Flat;
    glActiveTexture(GL_TEXTURE0);
    quad(q);
}

void UiRenderer::draw_button(const Button& b, const UiNode& node, bool has_graphic, bool has_text_below,
                             const UiPointerState& pointer) {
    const bool enabled = b.interactable();
    const bool pressed = enabled && pointer.pressed == &b;
    const bool hovered = enabled && pointer.hovered == &b;
    Rect r = node.rect;
    const float radius = std::min(14.0f * node.scale, r.h * 0.3f);
    Color c = b.color;
    if (!enabled)
        c = grey(c);
    else if (pressed)
        c = darker(c, 0.22f);
    else if (hovered)
        c = lighter(c, 0.14f);
    if (!has_graphic) {
        Quad shadow{.rect = {r.x, r.y + 3.0f * node.scale, r.w, r.h}, .color = {0, 0, 0, 0.28f * c.a}};
        shadow.shape = Shape::Rounded;
        shadow.radius = radius;
        if (!pressed) quad(shadow);
        if (pressed) r.y += 2.0f * node.scale;
        Quad body{.rect = r, .color = c};
        body.shape = Shape::Rounded;
        body.radius = radius;
        quad(body);
    } else if (pressed || hovered || !enabled) {
        // The button's own picture is drawn by its image: tint over it.
        Quad tint{.rect = r,
                  .color = pressed   ? Color{0, 0, 0, 0.25f}
                           : hovered ? Color{1, 1, 1, 0.15f}
                                     : Color{0.2f, 0.2f, 0.2f, 0.45f}};
        tint.shape = Shape::Rounded;
        tint.radius = radius;
        quad(tint);
    }
    if (!b.label.empty() && !has_text_below) {
        const float px = button_label_pixels(r, node.scale);
        draw_text(b.label, r, label_on(c), px, true, TextAlign::Center, node.scale, false);
    }
}

void UiRenderer::draw_text(const std::string& text, const Rect& rect, Color color, float pixel_size,
                           bool bold, TextAlign align, float scale, bool shadow) {
    if (text.empty() || color.a <= 0) return;
    const int px = std::max(4, static_cast<int>(std::lround(pixel_size)));
    const TextTexture* t = text_.get(text, px, bold, static_cast<int>(rect.w), align);
    if (!t) return;
    const float w = static_cast<float>(t->width), h = static_cast<float>(t->height);
    float x = rect.x + (rect.w - w) * 0.5f;
    if (align == TextAlign::Left) x = rect.x;
    if (align == TextAlign::Right) x = rect.x + rect.w - w;
    const float y = rect.y + (rect.h - h) * 0.5f;
    glActiveTexture(GL_TEXTURE0);
    if (shadow) {
        // Light text keeps readable over a bright sky or road.
        const float l = color.r * 0.3f + color.g * 0.59f + color.b * 0.11f;
        if (l > 0.5f) {
            const float off = std::max(1.0f, 1.5f * scale);
            quad({.rect = {std::round(x + off), std::round(y + off), w, h},
                  .color = {0, 0, 0, 0.55f * color.a},
                  .mode = Mode::Glyphs,
                  .texture = t->texture});
        }
    }
    quad({.rect = {std::round(x), std::round(y), w, h},
          .color = color,
          .mode = Mode::Glyphs,
          .texture = t->texture});
}

}  // namespace tp
