#include "platform/render/gl/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Widgets.h"

namespace tp {
namespace {

constexpr float kButtonShadow = 0.28f;  // of a raised button's colour alpha
float button_radius(const UiNode& node) {
    return std::min(14.0f * node.scale, node.rect.h * 0.3f);
}

const char* kVertex = R"(
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_local;
layout(location = 2) in vec2 a_size;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_params;
layout(location = 5) in vec2 a_shadow;
layout(location = 6) in vec4 a_bounds;
layout(location = 7) in vec4 a_fill_a;
layout(location = 8) in vec4 a_fill_b;
uniform vec2 u_screen;
out vec2 v_local;
flat out vec2 v_size;
flat out vec4 v_color;
flat out vec4 v_params;
flat out vec2 v_shadow;
flat out vec4 v_bounds;
flat out vec4 v_fill_a;
flat out vec4 v_fill_b;
void main() {
    v_local = a_local;
    v_size = a_size;
    v_color = a_color;
    v_params = a_params;
    v_shadow = a_shadow;
    v_bounds = a_bounds;
    v_fill_a = a_fill_a;
    v_fill_b = a_fill_b;
    gl_Position = vec4(a_pos.x / u_screen.x * 2.0 - 1.0, 1.0 - a_pos.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

// One source, compiled per kind of quad with MODE, SHAPE, FILL and SHADOW fixed by #define: the
// software rasteriser runs every branch of a shader for each pixel block, so a general shader costs
// the price of its heaviest case (the star) on every flat box. Each quad's shape comes per vertex
// (size, colour, radius or a ring's width in params.x, fill amount in params.y). A fill is one or
// two half-planes (v_fill_a, v_fill_b; either or both by params.w), so bars and sweeps share a
// variant. With SHADOW a black copy of the shape (alpha params.z, offset by v_shadow: pixels, or
// texture units for glyphs) is composited under it in the same pass, as if drawn first; with alpha
// 0 it leaves the shape as it is. Glyph coverage is in the red channel. Each variant is a program
// the driver keeps (most of a megabyte on a software driver), so there are few (seven).
const char* kFragment = R"(
in vec2 v_local;
flat in vec2 v_size;
flat in vec4 v_color;
flat in vec4 v_params;
flat in vec2 v_shadow;
flat in vec4 v_bounds;
flat in vec4 v_fill_a;
flat in vec4 v_fill_b;
out vec4 frag;
#if MODE != 0
uniform sampler2D u_tex;
#endif

#if SHAPE == 1
float box(vec2 p, vec2 size, float r) {
    vec2 q = abs(p) - (size * 0.5 - vec2(r));
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
#endif
#if SHAPE == 3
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
#endif
#if MODE == 2 && SHADOW == 1
// The quad spans the text and its shadow, so either may be sampled off its place in the atlas.
float glyphs(vec2 uv) {
    vec2 in_range = step(v_bounds.xy, uv) * step(uv, v_bounds.zw);
    return texture(u_tex, uv).r * in_range.x * in_range.y;
}
#endif

void main() {
#if FILL == 1
    float outside_a = dot(v_local, v_fill_a.xy) + v_fill_a.z - v_fill_a.w;
    float outside_b = dot(v_local, v_fill_b.xy) + v_fill_b.z - v_fill_b.w;
    if ((v_params.w > 0.5 ? min(outside_a, outside_b) : max(outside_a, outside_b)) > 0.0) discard;
#endif
    vec4 c = v_color;
#if SHADOW == 1
    float under = 0.0;
#endif
#if SHAPE != 0
    vec2 size = v_size;
    vec2 p = (v_local - 0.5) * size;
    float radius = v_params.x;
#if SHAPE == 1
    float d = box(p, size, radius);
#if SHADOW == 1
    under = clamp(0.5 - box(p - v_shadow, size, radius), 0.0, 1.0);
#endif
#elif SHAPE == 4
    float r = min(size.x, size.y) * 0.5 - radius * 0.5;
    float d = abs(length(p) - r) - radius * 0.5;
#else
    float r = min(size.x, size.y) * 0.5;
    float d = star5(vec2(p.x, -p.y) / r, 1.0, 0.45) * r;
#endif
    c.a *= clamp(0.5 - d, 0.0, 1.0);
#endif
#if MODE == 1
    c *= texture(u_tex, v_local);
#elif MODE == 2 && SHADOW == 1
    c.a *= glyphs(v_local);
    under = glyphs(v_local - v_shadow);
#elif MODE == 2
    c.a *= texture(u_tex, v_local).r;
#endif
#if SHADOW == 1
    // The shape over its shadow: one colour and coverage that blend as both passes would.
    float below = v_params.z * under;
    float a = c.a + below * (1.0 - c.a);
    if (a <= 0.0) discard;
    frag = vec4(c.rgb * (c.a / a), a);
#else
#if MODE != 0 || SHAPE != 0 || FILL != 0
    if (c.a <= 0.0) discard;
#endif
    frag = c;
#endif
}
)";

// Named icons drawn as glyphs of the UI font; anything unknown shows its first letter.
struct IconGlyph {
    std::string_view name;
    std::string_view glyph;
};
// The pause glyph is one character written twice, so the font check in draw_image, which looks at
// the first character, covers the whole string.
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

// An empty name gives an empty string, which draw_text then skips.
std::string first_letter(const std::string& name) {
    if (name.empty()) return {};
    // toupper is undefined for negative values, so the char goes through unsigned char first.
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
}

std::string icon_glyph(const std::string& name) {
    for (const auto& i : kIcons)
        if (i.name == name) return std::string(i.glyph);
    return first_letter(name);
}

// Decodes the first character of a UTF-8 string, choosing its length from the top bits of the
// first byte. The star is stored as E2 98 85: E2 gives 2, shifted to 0x2000, 98 gives 0x18,
// shifted to 0x600, and 85 gives 5, together 0x2605. An empty string gives 0.
uint32_t first_codepoint(std::string_view s) {
    if (s.empty()) return 0;
    const auto c = static_cast<unsigned char>(s[0]);
    // The low six bits of a following byte. A byte past the end counts as zero, so a cut-off
    // sequence never reads outside the string.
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
// Weighs the channels by perceived brightness, then squeezes the result into 0.15 to 0.85, so
// black and white buttons both end up as a visible grey. Alpha drops to three quarters.
Color grey(Color c) {
    const float l = c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
    return {l * 0.7f + 0.15f, l * 0.7f + 0.15f, l * 0.7f + 0.15f, c.a * 0.75f};
}
// White or near-black, whichever reads better on that colour.
Color label_on(Color c) {
    // The eye sees green as brightest and blue as darkest. Pure yellow gives 0.89 and gets dark
    // text; pure red gives 0.3 and gets white.
    const float l = c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
    return l > 0.62f ? Color{0.08f, 0.09f, 0.12f, 1} : Color::white();
}

}  // namespace

// The context that init used must still be current here. The names stay 0 if init never got as far
// as making them, and those are skipped.
UiRenderer::~UiRenderer() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool UiRenderer::init(TextureCache& textures) {
    textures_ = &textures;
    text_.init();
    // The plainest kind must build, or nothing in the UI would draw.
    if (!variant(UiDrawKey{})) return false;
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    struct Attribute {
        GLint size;
        size_t offset;
    };
    const Attribute attributes[] = {
        {2, offsetof(UiVertex, pos)},    {2, offsetof(UiVertex, local)},  {2, offsetof(UiVertex, size)},
        {4, offsetof(UiVertex, color)},  {4, offsetof(UiVertex, params)}, {2, offsetof(UiVertex, shadow)},
        {4, offsetof(UiVertex, bounds)}, {4, offsetof(UiVertex, fill_a)}, {4, offsetof(UiVertex, fill_b)},
    };
    for (GLuint i = 0; i < std::size(attributes); ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, attributes[i].size, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              reinterpret_cast<const void*>(attributes[i].offset));
    }
    glBindVertexArray(0);
    return true;
}

int UiRenderer::program_of(const UiDrawKey& key, std::string* defines) {
    UiDrawKey p{.mode = std::clamp(key.mode, 0, 2), .shape = std::clamp(key.shape, 0, 4)};
    // Circles are drawn as rings and every fill by its half-planes. Only a plain rect, which covers
    // most of the UI's pixels (the flat middles of boxes are cut off to it), has variants without a
    // fill, and only a picture has none without a shadow: the shapes with an edge always take a
    // fill (none where its half-planes hold everywhere), a flat rounded box and text always
    // composite a shadow (none at alpha 0).
    if (p.shape == static_cast<int>(Shape::Circle)) p.shape = static_cast<int>(Shape::Ring);
    const bool flat = p.mode == static_cast<int>(Mode::Flat);
    p.fill = flat && (key.fill != 0 || p.shape != static_cast<int>(Shape::Rect)) ? 1 : 0;
    p.shadow = key.shadow || p.mode == static_cast<int>(Mode::Glyphs) ||
               (flat && p.shape == static_cast<int>(Shape::Rounded));
    if (defines)
        *defines = "#define MODE " + std::to_string(p.mode) + "\n#define SHAPE " + std::to_string(p.shape) +
                   "\n#define FILL " + std::to_string(p.fill) + "\n#define SHADOW " + (p.shadow ? "1" : "0") +
                   "\n";
    return p.mode * 1000 + p.shape * 100 + p.fill * 10 + (p.shadow ? 1 : 0);
}

UiRenderer::Variant* UiRenderer::variant(const UiDrawKey& key) {
    std::string defines;
    const int id = program_of(key, &defines);
    auto [it, added] = variants_.try_emplace(id);
    Variant& v = it->second;
    if (added) {
        // Drawn in a frame, a program not warmed up costs that frame its compile.
        if (!warmed_.empty() && !warmed_.contains(id))
            log("UI: program " + std::to_string(id) + " is not warmed up");
        if (v.program.build("ui", kVertex, kFragment, defines.c_str())) {
            v.screen = v.program.uniform("u_screen");
            v.program.use();
            glUniform1i(v.program.uniform("u_tex"), 0);
        }
    }
    return v.program.valid() ? &v : nullptr;
}

void UiRenderer::add_warm_up(WarmUp& warm) {
    const TexturePtr texture = warm.texture();
    // Every program this renderer draws with, once under each state it draws it: the flat shapes,
    // a rect also with a fill, pictures and text as rects, the plainest also without blending.
    std::vector<UiDrawKey> keys{UiDrawKey{.opaque = true}, UiDrawKey{.fill = 1}};
    for (const Shape shape : {Shape::Rect, Shape::Rounded, Shape::Ring, Shape::Star})
        keys.push_back({.shape = static_cast<int>(shape)});
    keys.push_back({.mode = static_cast<int>(Mode::Texture)});
    keys.push_back({.mode = static_cast<int>(Mode::Glyphs)});
    for (const UiDrawKey& key : keys) {
        warmed_.insert(program_of(key));
        warm.add([this, key, texture] {
            UiShape s{
                .key = key, .rect = {0, 0, 1, 1}, .color = {1, 1, 1, 1}, .radius = 0.5f, .amount = 0.5f};
            s.shadow_offset = {1, 1};
            s.shadow_alpha = 0.5f;
            if (key.mode == static_cast<int>(Mode::Texture))
                s.key.texture = textures_ ? textures_->get(texture) : 0;
            if (key.mode == static_cast<int>(Mode::Glyphs)) {
                const TextTexture* t = text_.get("0", 24, true, 0, TextAlign::Center);
                s.key.texture = t ? t->texture : 0;
            }
            batch_.clear();
            batch_.add(s);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_CULL_FACE);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glBindVertexArray(vao_);
            flush();
        });
    }
}

// The single way into the batch for the drawing methods. Quads without area or with no alpha are
// dropped, so callers need not check for them.
void UiRenderer::quad(const Quad& q) {
    if (q.rect.w <= 0 || q.rect.h <= 0 || q.color.a <= 0) return;
    UiShape s{.rect = q.rect, .color = q.color, .radius = q.radius, .amount = q.fill_amount};
    s.key.mode = static_cast<int>(q.mode);
    s.key.shape = static_cast<int>(q.shape);
    // A fill that covers everything is no fill.
    s.key.fill = q.fill_method != 0 && q.fill_amount < 1.0f ? q.fill_method : 0;
    // Flat quads take texture 0 whatever the caller left in the field, so that a texture they
    // never sample cannot give them differing keys.
    s.key.texture = q.mode == Mode::Flat ? 0 : q.texture;
    s.uv = q.uv;
    if (q.shadow_alpha > 0) {
        s.key.shadow = true;
        s.shadow_alpha = q.shadow_alpha;
        s.shadow_offset = q.shadow_offset;
    }
    // Blending may be skipped just for a plain flat rectangle with full alpha. Rounded, round and
    // star shapes have soft edges, and textures and glyphs can be partly transparent, so they have
    // to blend. The comparison with the default key runs before opaque is set.
    s.key.opaque = s.key == UiDrawKey{} && q.color.a >= 1.0f;
    if (q.shape == Shape::Rounded)
        batch_.add_rounded(s);
    else
        batch_.add(s);
}

// Expects draw to have bound the vertex array and set the blend function. An empty batch returns
// before touching the buffers.
void UiRenderer::flush() {
    batch_.finish();
    const auto& vertices = batch_.vertices();
    if (vertices.empty()) return;
    const int quads = static_cast<int>(vertices.size() / 4);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)),
                 vertices.data(), GL_STREAM_DRAW);
    // The indices depend on the quad's number alone, so the buffer is rewritten just when a frame
    // outgrows it. It at least doubles each time: with room for 100 quads, a frame of 130 makes it
    // 200, and one of 250 makes it 250.
    if (quads > index_quads_) {
        // Two triangles a quad, for every quad of the largest frame so far.
        index_quads_ = std::max(quads, index_quads_ * 2);
        std::vector<GLuint> indices;
        indices.reserve(static_cast<size_t>(index_quads_) * 6);
        // Quad 1 yields 4, 5, 6 and 6, 5, 7: two triangles sharing the edge between its corners 1
        // and 2. The batch must emit corners in that order.
        for (GLuint i = 0; i < static_cast<GLuint>(index_quads_); ++i)
            for (GLuint corner : {0u, 1u, 2u, 2u, 1u, 3u}) indices.push_back(i * 4 + corner);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                     indices.data(), GL_STATIC_DRAW);
    }
    const Variant* current = nullptr;
    // Mirrors the GL blend state so that it is switched only on a change; it must agree with the
    // glEnable below.
    bool blending = true;
    glEnable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    for (const UiRun& run : batch_.runs()) {
        Variant* v = variant(run.key);
        // A kind whose shader failed to build leaves out its own quads, and the rest of the UI
        // still draws.
        if (!v) continue;
        if (v != current) {
            v->program.use();
            current = v;
            // Uniforms stay with their program, so the size is sent again only when this program
            // last drew for another window size.
            if (v->screen_for != window_) {
                glUniform2f(v->screen, window_.x, window_.y);
                v->screen_for = window_;
            }
        }
        // Equal flags mean the state is wrong for this run: an opaque run while blending is on, or
        // a translucent one while it is off.
        if (run.key.opaque == blending) {
            blending = !run.key.opaque;
            if (blending)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
        }
        // Always bound: the text and texture caches bind their own while they upload.
        if (run.key.mode != 0) glBindTexture(GL_TEXTURE_2D, run.key.texture);
        // The last argument is a byte offset into the index buffer: a run starting at quad 10
        // begins at 10 * 6 * 4 = 240. The indices count from the start of the shared vertex
        // buffer, so no base vertex is needed.
        glDrawElements(GL_TRIANGLES, run.count * 6, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<size_t>(run.first) * 6 * sizeof(GLuint)));
    }
}

void UiRenderer::draw(const UiFrame& frame, const UiPointerState& pointer) {
    if (variants_.empty() || frame.nodes.empty()) return;
    window_ = frame.window;
    batch_.clear();
    for (const UiNode& node : frame.nodes) {
        // A button with a Text in its tree leaves its own label out, or the two would overlap.
        const bool has_text = node.object->get_component_in_children<Text>() != nullptr;
        draw_node(node, has_text, pointer);
    }
    // The order of the list decides what covers what, so a depth test could wrongly reject later
    // quads. Neither state is turned back on afterwards.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Alpha uses the factor one instead of source alpha, so an opaque target stays opaque: drawing
    // alpha 0.5 over 1 gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vao_);
    flush();
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

// Goes over the components twice: pictures first, then buttons and texts. A button must know
// whether its object has a picture, and its tint and label must land on top, whatever order the
// components were added in. A disabled picture does not count, so the button then draws its own
// body.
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
    // Ten canvas units, so corners grow with the window: at scale 1.5 they are 15 pixels. The
    // plain rectangle shader ignores the radius.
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
        case Image::Shape::ButtonFace:
            q.shape = Shape::Rounded;
            q.radius = button_radius(node);
            q.shadow_alpha = kButtonShadow * i.color.a;
            q.shadow_offset = {0.0f, 3.0f * node.scale};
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

// Draws into the largest centred square, so a wide or tall rectangle does not distort the lock.
// The ring reaches from 0.08 to 0.54 of the side and the body starts at 0.40, so the body, drawn
// second, covers the ring's lower part and leaves an arch.
void UiRenderer::draw_lock(const Rect& r, Color color) {
    const float side = std::min(r.w, r.h);
    const float x = r.x + (r.w - side) * 0.5f, y = r.y + (r.h - side) * 0.5f;
    Quad shackle{.rect = {x + side * 0.27f, y + side * 0.08f, side * 0.46f, side * 0.46f}, .color = color};
    shackle.shape = Shape::Ring;
    // For a ring the radius means the thickness of the line, measured inwards. With a side of 100
    // the ring is 46 wide, with an outer radius of 23 and an inner one of 13.
    shackle.radius = side * 0.1f;
    quad(shackle);
    Quad body{.rect = {x + side * 0.16f, y + side * 0.40f, side * 0.68f, side * 0.52f}, .color = color};
    body.shape = Shape::Rounded;
    body.radius = side * 0.08f;
    quad(body);
}

void UiRenderer::draw_raw_image(const RawImage& r, const UiNode& node) {
    Quad q{.rect = node.rect, .color = r.color};
    // Texture 0 means there is nothing to sample, and the quad becomes a plain box in the image's
    // colour.
    q.texture = textures_ ? textures_->get(r.texture) : 0;
    q.mode = q.texture ? Mode::Texture : Mode::Flat;
    quad(q);
}

void UiRenderer::draw_button(const Button& b, const UiNode& node, bool has_graphic, bool has_text_below,
                             const UiPointerState& pointer) {
    const bool enabled = b.interactable();
    const bool pressed = enabled && pointer.pressed == &b;
    const bool hovered = enabled && pointer.hovered == &b;
    Rect r = node.rect;
    const float radius = button_radius(node);
    Color c = b.color;
    if (!enabled)
        c = grey(c);
    else if (pressed)
        c = darker(c, 0.22f);
    else if (hovered)
        c = lighter(c, 0.14f);
    if (!has_graphic) {
        if (pressed) r.y += 2.0f * node.scale;
        Quad body{.rect = r, .color = c};
        body.shape = Shape::Rounded;
        body.radius = radius;
        // Raised: a shadow under it, in the same pass; pressed down it has none.
        if (!pressed) {
            body.shadow_alpha = kButtonShadow * c.a;
            body.shadow_offset = {0.0f, 3.0f * node.scale};
        }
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
    if (!b.key_hint.empty()) {
        const Color on = label_on(c);
        const Rect corner{r.x + 7.0f * node.scale, r.y + 4.0f * node.scale, r.w * 0.6f, 24.0f * node.scale};
        draw_text(b.key_hint, corner, {on.r, on.g, on.b, 0.7f * on.a}, 17.0f * node.scale, true,
                  TextAlign::Left, node.scale, false);
    }
}

// Gets the text as a rendered texture from the cache and places it in the rectangle, always
// centred vertically. A text larger than its rectangle is not clipped: 120 pixels centred in 100
// start 10 to the left of it.
void UiRenderer::draw_text(const std::string& text, const Rect& rect, Color color, float pixel_size,
                           bool bold, TextAlign align, float scale, bool shadow) {
    if (text.empty() || color.a <= 0) return;
    // At least 4 pixels, so a tiny window scale cannot ask the font for size 0.
    const int px = std::max(4, static_cast<int>(std::lround(pixel_size)));
    const TextTexture* t = text_.get(text, px, bold, static_cast<int>(rect.w), align);
    if (!t) return;
    const float w = static_cast<float>(t->width), h = static_cast<float>(t->height);
    float x = rect.x + (rect.w - w) * 0.5f;
    if (align == TextAlign::Left) x = rect.x;
    if (align == TextAlign::Right) x = rect.x + rect.w - w;
    const float y = rect.y + (rect.h - h) * 0.5f;
    // Whole pixels, so each pixel shows one texel as rendered; only the inked part is drawn.
    Quad q{
        .rect = {std::round(x) + static_cast<float>(t->ink_x), std::round(y) + static_cast<float>(t->ink_y),
                 static_cast<float>(t->ink_width), static_cast<float>(t->ink_height)},
        .color = color,
        .mode = Mode::Glyphs,
        .texture = t->texture,
        .uv = t->uv};
    if (shadow) {
        // Light text keeps readable over a bright sky or road.
        const float l = color.r * 0.3f + color.g * 0.59f + color.b * 0.11f;
        if (l > 0.5f) {
            const float off = std::max(1.0f, 1.5f * scale);
            q.shadow_alpha = 0.55f * color.a;
            // The difference of two rounded positions keeps the shadow on whole pixels too: with x
            // 10.4 and an offset of 1.5 it is 12 - 10 = 2.
            q.shadow_offset = {std::round(x + off) - std::round(x), std::round(y + off) - std::round(y)};
        }
    }
    quad(q);
}

}  // namespace tp
