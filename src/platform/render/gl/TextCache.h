// TextCache: texts rendered with SDL2_ttf (DejaVu Sans and Sans Bold, shipped in assets/fonts) into
// atlas textures, kept by text, pixel size, weight, wrap width and alignment, so a text that does not
// change is rendered once. Entries unused for a while are dropped (counters change every frame) and
// their room in the atlas is used again.
// A page is kept in one copy per frame that can be in flight (PageCopies), so that a text that
// changes (a counter) never writes into a texture a queued frame still samples.
// Depends on SDL2_ttf and a current GL context. Limits: one line set per entry, white glyphs that
// the UI shader tints.
#pragma once

#include "platform/render/gl/Gl.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/gl/FramePacer.h"
#include "platform/render/gl/PageCopies.h"
#include "platform/render/gl/ShelfPacker.h"

struct _TTF_Font;

namespace tp {

enum class TextAlign;

// Only the inked part of the text's box is stored (nothing for a text of blanks): the rest would
// be drawn as transparent pixels. Coverage is one byte a texel (the red channel), in a shared
// atlas page so that texts draw together.
struct TextTexture {
    GLuint texture = 0;  // for a page, its copy for the frame of the last get
    glm::vec4 uv{0.0f};  // the ink in the texture: left, top, right, bottom
    int width = 0;       // the whole box the text is laid out in, pixels
    int height = 0;
    int ink_x = 0;  // the inked part within that box
    int ink_y = 0;
    int ink_width = 0;
    int ink_height = 0;
    int page = -1;        // the atlas page, or -1 for a texture of its own
    glm::ivec2 place{0};  // its corner in the page
    long last_used = 0;
};

class TextCache {
public:
    TextCache() = default;
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    bool init();  // false (with a log line) when no font can be opened; texts are then not drawn
    // nullptr for an empty text or when the font is missing.
    const TextTexture* get(const std::string& text, int pixel_size, bool bold, int wrap_width,
                           TextAlign align);
    bool has_glyph(uint32_t codepoint);  // in the bold face
    void end_frame();                    // drops entries not used for a few seconds of frames
    size_t size() const { return entries_.size(); }

private:
    // Pages are made as texts need them, each in Copies::kCopies textures: small ones keep the
    // room a few texts leave unused small (a frame's texts fill two or three).
    static constexpr int kPageSize = 512;
    static constexpr size_t kMaxPages = 16;
    // The frame being built and each frame in flight draw from a copy of their own, and two
    // more: the software driver still counts a texture as in use for a frame or two after the
    // frame's fence (its finished scenes keep their textures until reused), and an upload then
    // waits for every queued frame. With one copy a frame in flight, 75 uploads of a session
    // waited 4-11 ms; with two more, 8 did.
    using Copies = PageCopies<FramePacer::kFramesAhead + 3>;
    struct Page {
        std::array<GLuint, Copies::kCopies> textures{};
        Copies copies;
        ShelfPacker packer{kPageSize};
        int live = 0;  // entries placed in it
    };
    GLuint page_texture(Page& p);
    _TTF_Font* font(int pixel_size, bool bold);
    void store(TextTexture& t, std::vector<uint8_t> pixels);
    void release(const TextTexture& t);

    using Key = std::tuple<std::string, int, bool, int, int>;
    std::map<Key, TextTexture> entries_;
    std::map<std::pair<int, bool>, _TTF_Font*> fonts_;
    std::vector<Page> pages_;
    std::string regular_path_, bold_path_;
    long frame_ = 0;
    bool ready_ = false;
};

}  // namespace tp
