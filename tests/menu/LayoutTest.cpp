// The menu's layout in a landscape and a portrait window: every button on show lies inside the
// window and a tap on its centre reaches it (nothing drawn above it swallows the tap). Lays the
// canvas out as the player does: scaled to fit, root spanning the window, each widget against its
// parent's rectangle, taps stopped by buttons and by visible panels and images, not by texts.
#include <string>
#include <vector>

#include "flow/PersistentKeys.h"
#include "menu/MenuFixture.h"

namespace game::test {
namespace {

// Brings the menu to a given screen by pressing its buttons, flattens the active canvas objects
// into a list, and checks that each button in scope fits the window and is the one its centre tap
// would reach. Positions in the list stand for drawing order, which is why the search for the
// tapped node runs backwards. button_owner holds the list index of the nearest enclosing button,
// or -1, and ties a button's children to it.
struct Node {
    tp::GameObject* object;
    tp::Rect rect;  // canvas units
    int button_owner;
};

// Yields null when the object has no enabled widget; lay_out then keeps the parent's rectangle for
// it.
tp::Widget* first_widget(const tp::GameObject& o) {
    for (auto& c : o.components())
        if (auto* w = dynamic_cast<tp::Widget*>(c.get()); w && w->enabled()) return w;
    return nullptr;
}

// An enabled button stops taps whatever its look, while a panel or image must have some alpha.
bool stops_taps(const tp::GameObject& o) {
    for (auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (dynamic_cast<tp::Button*>(c.get())) return true;
        if (auto* p = dynamic_cast<tp::Panel*>(c.get()); p && p->color.a > 0.0f) return true;
        if (auto* i = dynamic_cast<tp::Image*>(c.get()); i && i->color.a > 0.0f) return true;
    }
    return false;
}

// The root ignores its own widget and takes the rectangle passed in, here the whole window in
// canvas units. The index is read before push_back, so it is the slot this node is about to fill,
// and children added afterwards can refer to it.
void lay_out(tp::GameObject& o, const tp::Rect& parent, bool root, int owner, std::vector<Node>& out) {
    if (!o.active_in_hierarchy()) return;
    tp::Rect r = parent;
    if (!root)
        if (tp::Widget* w = first_widget(o)) r = w->layout(parent);
    const int index = static_cast<int>(out.size());
    const int own = o.get_component<tp::Button>() ? index : owner;
    out.push_back({&o, r, own});
    for (auto& ch : o.children()) lay_out(*ch, r, false, own, out);
}

// presses are carried out in order from the freshly opened menu, so a later one may rely on the
// screen an earlier one opened.
struct LayoutCase {
    const char* name;
    glm::vec2 window;
    std::vector<const char*> presses;
    const char* only_under;  // check only the buttons under this object ("" for all)
};

class MenuLayout : public MenuFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(MenuLayout, every_button_on_show_is_inside_the_window_and_takes_a_tap_on_its_centre) {
    const LayoutCase c = GetParam();
    open_menu();
    for (const char* p : c.presses) press(p);

    tp::GameObject& canvas = object("Canvas");
    const glm::vec2 ref = canvas.get_component<tp::Canvas>()->reference_size;
    const float scale = std::min(c.window.x / ref.x, c.window.y / ref.y);
    // Dividing the window by the scale gives its size in canvas units, the same units as the node
    // rectangles it is compared with.
    const tp::Rect screen{0, 0, c.window.x / scale, c.window.y / scale};
    std::vector<Node> nodes;
    lay_out(canvas, screen, true, -1, nodes);

    const tp::GameObject* scope = *c.only_under ? &object(c.only_under) : nullptr;
    int checked = 0;
    for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
        const Node& n = nodes[static_cast<size_t>(i)];
        if (n.button_owner != i) continue;
        bool in_scope = !scope;
        // The walk stops at the scope object or at the top of the tree; with no scope it is
        // skipped and every button is checked.
        for (const tp::GameObject* p = n.object; p && !in_scope; p = p->parent()) in_scope = p == scope;
        if (!in_scope) continue;
        ++checked;
        const tp::Rect& r = n.rect;
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= screen.w && r.y + r.h <= screen.h)
            << n.object->name << " leaves the window";
        const glm::vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
        int top = -1;
        // The loop ends at the first hit from the top. Its owner must be this button: a child
        // image passes, a panel drawn later over the centre does not.
        for (int j = static_cast<int>(nodes.size()) - 1; j >= 0 && top < 0; --j)
            if (nodes[static_cast<size_t>(j)].rect.contains(centre) &&
                stops_taps(*nodes[static_cast<size_t>(j)].object))
                top = j;
        ASSERT_GE(top, 0);
        EXPECT_EQ(nodes[static_cast<size_t>(top)].button_owner, i)
            << n.object->name << " is covered by " << nodes[static_cast<size_t>(top)].object->name;
    }
    // Fails a case whose scope shows no button at all, which would otherwise pass untested.
    EXPECT_GT(checked, 0);
}

const glm::vec2 kLandscape{1280, 720}, kPortrait{720, 1280};

INSTANTIATE_TEST_SUITE_P(
    Windows, MenuLayout,
    ::testing::Values(LayoutCase{"main_menu_landscape", kLandscape, {}, ""},
                      LayoutCase{"main_menu_portrait", kPortrait, {}, ""},
                      LayoutCase{"open_car_landscape", kLandscape, {"MainMenuToGarage"}, ""},
                      LayoutCase{"open_car_portrait", kPortrait, {"MainMenuToGarage"}, ""},
                      LayoutCase{"locked_car_landscape", kLandscape, {"MainMenuToGarage", "Next"}, ""},
                      LayoutCase{"locked_car_portrait", kPortrait, {"MainMenuToGarage", "Next"}, ""},
                      LayoutCase{"quit_panel_landscape", kLandscape, {"Quit"}, "QuitPanel"},
                      LayoutCase{"quit_panel_portrait", kPortrait, {"Quit"}, "QuitPanel"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::test
