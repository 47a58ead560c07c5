// The UI elements the scenes are built from: Panel (a coloured rectangle), Text, Image (colour,
// fill amount clamped to 0..1, optional blinking animator), RawImage (shows a texture), Button
// (calls its bound operation when clicked). Drawing is the player's business; these hold state.
#pragma once

#include <algorithm>
#include <functional>
#include <string>

#include "platform/core/Clickable.h"
#include "platform/core/Texture.h"
#include "platform/ui/Widget.h"

namespace tp {

class Panel : public Widget {
public:
    Color color{0.1f, 0.12f, 0.16f, 0.85f};
};

enum class TextAlign { Left, Center, Right };

class Text : public Widget {
public:
    std::string text;
    Color color = Color::white();
    float font_size = 28.0f;  // canvas pixels
    bool bold = false;
    TextAlign align = TextAlign::Center;
};

enum class FillMethod { None, Horizontal, Vertical, Radial };

class Image : public Widget {
public:
    Color color = Color::white();
    FillMethod fill_method = FillMethod::None;
    // ButtonFace: drawn as a button's body is (rounded and raised), for a button whose colour is its image's.
    enum class Shape { Rect, Circle, Star, Icon, ButtonFace } shape = Shape::Rect;
    std::string icon;  // a named glyph the renderer draws (e.g. "coin", "fuel", "sound_on")

    float fill_amount() const { return fill_amount_; }
    void set_fill_amount(float f) { fill_amount_ = std::clamp(f, 0.0f, 1.0f); }

private:
    float fill_amount_ = 1.0f;
};

// Blinks the colour alpha of the Image on the same object while enabled (a low-fuel warning).
class Animator : public Component {
public:
    float period = 0.5f;  // seconds of a full blink, scaled frame time
    void on_enable() override { phase_ = 0.0f; }
    void update() override;
    void on_disable() override;
    float phase() const { return phase_; }

private:
    float phase_ = 0.0f;
};

class RawImage : public Widget {
public:
    TexturePtr texture;
    Color color = Color::white();
};

class Button : public Widget, public Clickable {
public:
    std::function<void()> on_click;
    bool is_interactable = true;
    Color color{0.16f, 0.42f, 0.85f, 1.0f};
    std::string label;     // drawn centred when the button has no Text child
    std::string key_hint;  // the key that presses it, drawn small in its top-left corner (desktops)

    bool interactable() const override { return is_interactable; }
    void click() override {
        if (on_click) on_click();
    }
};

}  // namespace tp
