/*
 * Turns strings into GL textures that hold only their inked pixels, and hands back the same entry
 * while the same text, size, weight, wrap width and alignment are asked for. On a miss, get picks
 * a font, renders with SDL_ttf, crops to the ink and passes the coverage to store, which finds
 * room in an atlas page or makes a separate texture. One frame counter ties this together: get
 * stamps entries with it, page copies are chosen by it, and end_frame advances it and releases
 * stale entries. Until init has succeeded, get returns nullptr.
 */
#include "platform/render/gl/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/core/Log.h"
#include "platform/ui/Widgets.h"

namespace tp {
namespace {

// An entry last used in frame 100 goes when the counter reaches 281, as the difference has to
// exceed this number.
constexpr long kKeepFrames = 180;

// The game ships its font: TARPETH_FONT_DIR if set, else the installed data beside the binary
// (bin/../share/tarpeth/fonts), else the source tree's assets/fonts for a binary run from its
// build folder.
std::vector<std::filesystem::path> font_dirs() {
    std::vector<std::filesystem::path> dirs;
    // An empty variable counts as unset. Order matters: init takes the first folder that holds the
    // regular face, so a folder named here without it falls through to the next.
    if (const char* env = std::getenv("TARPETH_FONT_DIR"); env && *env) dirs.emplace_back(env);
    if (char* base = SDL_GetBasePath()) {
        dirs.push_back(std::filesystem::path(base) / ".." / "share" / "tarpeth" / "fonts");
        SDL_free(base);
    }
#ifdef TARPETH_SOURCE_FONT_DIR
    dirs.emplace_back(TARPETH_SOURCE_FONT_DIR);
#endif
    return dirs;
}

struct InkBox {
    int x = 0, y = 0, w = 0, h = 0;
};

// The smallest box holding every pixel with some coverage, in an RGBA32 surface; empty for none.
InkBox ink_box(const SDL_Surface& s) {
    // The box starts inside out, so the first covered pixel sets all four edges; x1 still at -1
    // after the scan means no pixel was covered.
    int x0 = s.w, y0 = s.h, x1 = -1, y1 = -1;
    for (int y = 0; y < s.h; ++y) {
        const auto* row = static_cast<const uint8_t*>(s.pixels) + y * s.pitch;
        for (int x = 0; x < s.w; ++x) {
            if (row[x * 4 + 3] == 0) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The coverage of the inked box, one byte a pixel, within a border of one empty pixel: what an
// atlas place holds (the border keeps filtering from reaching a neighbour, and clears what a
// reused page held there).
std::vector<uint8_t> coverage(const SDL_Surface& s, const InkBox& ink) {
    // Ink of 10 x 5 gives 12 x 7 bytes, and its first pixel lands at index 1 * 12 + 0 + 1 = 13,
    // past the empty top row and left column. store adds the same two pixels, and both must agree.
    const int w = ink.w + 2, h = ink.h + 2;
    std::vector<uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (int y = 0; y < ink.h; ++y) {
        const auto* row = static_cast<const uint8_t*>(s.pixels) + (ink.y + y) * s.pitch + ink.x * 4;
        for (int x = 0; x < ink.w; ++x) out[static_cast<size_t>((y + 1) * w + x + 1)] = row[x * 4 + 3];
    }
    return out;
}

GLuint new_texture(int w, int h, const uint8_t* pixels) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Rows are packed one byte a pixel; under GL's default alignment of 4 a row of 13 would be
    // read as 16 bytes and shear the picture. The default is put back after the upload.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

void write_upload(GLuint texture, const PageUpload& u) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, u.x, u.y, u.w, u.h, GL_RED, GL_UNSIGNED_BYTE, u.pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

}  // namespace

// The callback writes the uploads it is given into the chosen copy before its id is returned. The
// id can differ between frames, so get asks again on each hit.
GLuint TextCache::page_texture(Page& p) {
    const size_t copy =
        p.copies.use(frame_, [&](size_t c, const PageUpload& u) { write_upload(p.textures[c], u); });
    return p.textures[copy];
}

// In a page with room (a new one while there are fewer than kMaxPages), else in a texture of its
// own: a text larger than a page, or more texts than the pages hold, still shows.
void TextCache::store(TextTexture& t, std::vector<uint8_t> pixels) {
    const int w = t.ink_width + 2, h = t.ink_height + 2;
    std::optional<glm::ivec2> at;
    size_t page = 0;
    // The loop steps on once more after a page accepts the text, hence the --page below: a place
    // in page 0 leaves the loop with page at 1.
    for (; page < pages_.size() && !at; ++page) at = pages_[page].packer.place(w, h);
    if (at) {
        --page;
    } else if (pages_.size() < kMaxPages && w <= kPageSize && h <= kPageSize) {
        // Zeroed because GL leaves a texture made without pixels undefined, and filtering could
        // pick that up.
        const std::vector<uint8_t> empty(static_cast<size_t>(kPageSize) * kPageSize, 0);
        Page& p = pages_.emplace_back();
        for (GLuint& id : p.textures) id = new_texture(kPageSize, kPageSize, empty.data());
        page = pages_.size() - 1;
        at = p.packer.place(w, h);
    }
    // The origin skips the empty border. Ink 10 wide placed at x = 20 of a 512 page spans u from
    // 21/512 to 31/512; in its own texture, 12 wide, from 1/12 to 11/12.
    glm::vec2 origin{1.0f}, extent{static_cast<float>(w), static_cast<float>(h)};
    if (at) {
        Page& p = pages_[page];
        const size_t copy =
            p.copies.add(frame_, PageUpload{at->x, at->y, w, h, std::move(pixels)},
                         [&](size_t c, const PageUpload& u) { write_upload(p.textures[c], u); });
        ++p.live;
        t.texture = p.textures[copy];
        // An index, not a pointer, since pages_ may move its elements as it grows. Pages stay
        // until the destructor, so the index remains valid.
        t.page = static_cast<int>(page);
        t.place = *at;
        origin += glm::vec2(*at);
        extent = glm::vec2(static_cast<float>(kPageSize));
    } else {
        t.texture = new_texture(w, h, pixels.data());
    }
    t.uv = {origin.x / extent.x, origin.y / extent.y, (origin.x + static_cast<float>(t.ink_width)) / extent.x,
            (origin.y + static_cast<float>(t.ink_height)) / extent.y};
}

void TextCache::release(const TextTexture& t) {
    // A text of blanks has neither page nor texture, so nothing is deleted for it. A paged entry's
    // texture belongs to the page and is shared with other texts, so it must not be deleted here.
    if (t.page < 0) {
        if (t.texture) glDeleteTextures(1, &t.texture);
        return;
    }
    // Its room takes the next text that fits; a page is reused whole once nothing in it is in use.
    Page& p = pages_[static_cast<size_t>(t.page)];
    p.packer.release(t.place);
    if (--p.live == 0) {
        p.packer.reset();
        p.copies.reset();
    }
}

TextCache::~TextCache() {
    for (auto& [k, e] : entries_)
        if (e.page < 0 && e.texture) glDeleteTextures(1, &e.texture);
    for (Page& p : pages_) glDeleteTextures(static_cast<GLsizei>(p.textures.size()), p.textures.data());
    // Fonts have to be closed while SDL_ttf is still running, so before TTF_Quit.
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
    if (ready_) TTF_Quit();
}

bool TextCache::init() {
    if (TTF_Init() != 0) {
        log(std::string("Text: SDL_ttf does not start: ") + TTF_GetError());
        return false;
    }
    // Set before the font search, so the destructor shuts SDL_ttf down even when no font is found.
    // get still yields nullptr then, because the paths stay empty.
    ready_ = true;
    std::string tried;
    for (const auto& dir : font_dirs()) {
        const auto regular = dir / "DejaVuSans.ttf";
        std::error_code ec;
        if (std::filesystem::is_regular_file(regular, ec)) {
            regular_path_ = regular.lexically_normal().string();
            const auto bold = dir / "DejaVuSans-Bold.ttf";
            bold_path_ =
                std::filesystem::is_regular_file(bold, ec) ? bold.lexically_normal().string() : regular_path_;
            return true;
        }
        tried += (tried.empty() ? "" : ", ") + dir.lexically_normal().string();
    }
    log("Text: no DejaVuSans.ttf in " + (tried.empty() ? std::string("any font folder") : tried) +
        " (set TARPETH_FONT_DIR); texts are not drawn");
    return false;
}

TTF_Font* TextCache::font(int pixel_size, bool bold) {
    const auto key = std::make_pair(pixel_size, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = nullptr;
    const std::string& path = bold ? bold_path_ : regular_path_;
    if (!path.empty()) {
        f = TTF_OpenFont(path.c_str(), pixel_size);
        if (!f) log("Text: cannot open " + path + ": " + TTF_GetError());
    }
    // A failed open is stored as nullptr too, so it is logged once per size and weight, not on
    // every request.
    fonts_[key] = f;
    return f;
}

const TextTexture* TextCache::get(const std::string& text, int pixel_size, bool bold, int wrap_width,
                                  TextAlign align) {
    if (text.empty() || !ready_) return nullptr;
    pixel_size = std::clamp(pixel_size, 4, 400);
    wrap_width = std::max(wrap_width, 0);
    // Holds the requested size, not the shrunken one, so a repeat request hits without measuring
    // again. Clamping comes first: sizes 2 and 4 share an entry.
    Key key{text, pixel_size, bold, wrap_width, static_cast<int>(align)};
    if (auto it = entries_.find(key); it != entries_.end()) {
        it->second.last_used = frame_;
        if (it->second.page >= 0)
            it->second.texture = page_texture(pages_[static_cast<size_t>(it->second.page)]);
        return &it->second;
    }
    TTF_Font* f = font(pixel_size, bold);
    if (!f) return nullptr;
    // A word wider than its widget would be cut in two by the wrap: shrink the text to fit instead.
    if (wrap_width > 0) {
        int widest = 0;
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find_first_of(" \n", start);
            if (end == std::string::npos) end = text.size();
            if (end > start) {
                int w = 0;
                TTF_SizeUTF8(f, text.substr(start, end - start).c_str(), &w, nullptr);
                widest = std::max(widest, w);
            }
            start = end + 1;
        }
        if (widest > wrap_width) {
            // Scales the whole text by the widest word, but not below half size. At size 40 and
            // wrap 100, a word 125 wide gives 32; one 300 wide would give 13 and is held at 20,
            // where the wrap may still cut it.
            const int fitted = std::max(pixel_size / 2, pixel_size * wrap_width / widest);
            if (fitted < pixel_size) {
                pixel_size = fitted;
                f = font(pixel_size, bold);
                if (!f) return nullptr;
            }
        }
    }
    // Alignment is state of the font object, which texts of other alignments share, so it is set
    // before each render.
    TTF_SetFontWrappedAlign(f, align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                               : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                           : TTF_WRAPPED_ALIGN_CENTER);
    const SDL_Color white{255, 255, 255, 255};
    int line_width = 0;
    TTF_SizeUTF8(f, text.c_str(), &line_width, nullptr);
    SDL_Surface* s =
        (wrap_width > 0 && (line_width > wrap_width || text.find('\n') != std::string::npos))
            ? TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, static_cast<Uint32>(wrap_width))
            : TTF_RenderUTF8_Blended(f, text.c_str(), white);
    if (!s) return nullptr;
    // ink_box and coverage read alpha as the fourth byte of each pixel, which this format
    // guarantees on either byte order.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return nullptr;
    TextTexture t;
    t.width = rgba->w;
    t.height = rgba->h;
    t.last_used = frame_;
    const InkBox ink = ink_box(*rgba);
    t.ink_x = ink.x;
    t.ink_y = ink.y;
    t.ink_width = ink.w;
    t.ink_height = ink.h;
    // Blanks skip the store but still become an entry, so their box size is known and they are not
    // rendered again.
    if (ink.w > 0 && ink.h > 0) store(t, coverage(*rgba, ink));
    SDL_FreeSurface(rgba);
    // Map nodes do not move, so the pointer holds until end_frame drops the entry. Failures above
    // return before this and are tried again next time.
    auto [it, _] = entries_.emplace(std::move(key), t);
    return &it->second;
}

bool TextCache::has_glyph(uint32_t codepoint) {
    // Without a bold file this answers for the regular face, which init puts in its place.
    TTF_Font* f = font(24, true);
    return f && TTF_GlyphIsProvided32(f, codepoint);
}

void TextCache::end_frame() {
    // Advanced before the check, so an entry used in the frame just ended has an age of 1.
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.last_used > kKeepFrames) {
            release(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace tp
