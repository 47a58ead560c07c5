// The gameplay HUD and its screens in a landscape and a portrait window: every button on show
// lies inside the window and a tap on its centre reaches it. The canvas is laid out as the player
// lays it out: scaled to fit, each widget against its parent's rectangle, taps stopped by buttons
// and by visible panels and images (a child of a button passes its taps to the button).
#include <string>
#include <vector>

#include "gameplay/GameplayFixture.h"

#include "flow/PersistentKeys.h"

namespace game::test {
namespace {

// Flattens the live canvas into a list of nodes in drawing order, then tests each button on show
// against the window and against whatever lies over its centre. The list is built once per case,
// after the case's arrange step has brought its screen up, so it reflects only objects active at
// that moment. button_owner is the list index of the nearest button at or above the node, or -1
// without one; it lets a hit on a button's icon count as a hit on the button.
struct Node {
    tp::GameObject* object;
    tp::Rect rect;  // canvas units
    int button_owner;
};

tp::Widget* first_widget(const tp::GameObject& o) {
    for (auto& c : o.components())
        if (auto* w = dynamic_cast<tp::Widget*>(c.get()); w && w->enabled()) return w;
    return nullptr;
}

// Disabled components are passed over, and a panel or image with zero alpha lets the tap through
// to what lies beneath.
bool stops_taps(const tp::GameObject& o) {
    for (auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (dynamic_cast<tp::Button*>(c.get())) return true;
        if (auto* p = dynamic_cast<tp::Panel*>(c.get()); p && p->color.a > 0.0f) return true;
        if (auto* i = dynamic_cast<tp::Image*>(c.get()); i && i->color.a > 0.0f) return true;
        if (auto* r = dynamic_cast<tp::RawImage*>(c.get()); r && r->color.a > 0.0f) return true;
    }
    return false;
}

// Parents are stored before their children and siblings in order, so a higher index means drawn
// later, on top. An inactive object drops its whole subtree. An object without an enabled widget
// hands its parent's rectangle on unchanged, and a button replaces the owner it inherited with its
// own index.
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

// arrange runs once the drive has started. name becomes part of the test's name, so it must be
// unique and hold only letters, digits and underscores.
struct LayoutCase {
    const char* name;
    glm::vec2 window;
    std::function<void(GameplayFixture&)> arrange;
    const char* only_under;  // check only the buttons under this object ("" for all)
};

class HudLayout : public GameplayFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(HudLayout, every_button_on_show_is_inside_the_window_and_takes_a_tap_on_its_centre) {
    const LayoutCase& c = GetParam();
    open_and_drive([](tp::PrefsStore& p) { p.set_int(keys::kTutorial, 1); });
    c.arrange(*this);

    tp::GameObject& canvas = object("Canvas");
    const glm::vec2 ref = canvas.get_component<tp::Canvas>()->reference_size;
    // The smaller ratio makes the whole reference size fit: one side of screen equals the
    // reference, the other is at least as long.
    const float scale = std::min(c.window.x / ref.x, c.window.y / ref.y);
    const tp::Rect screen{0, 0, c.window.x / scale, c.window.y / scale};
    std::vector<Node> nodes;
    lay_out(canvas, screen, true, -1, nodes);

    const tp::GameObject* scope = *c.only_under ? &object(c.only_under) : nullptr;
    int checked = 0;
    for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
        const Node& n = nodes[static_cast<size_t>(i)];
        // Only a button owns itself; its children carry its index and are skipped here.
        if (n.button_owner != i) continue;
        bool in_scope = !scope;
        // Climbs the parents, so the scope object itself counts too. Nodes outside the scope are
        // not checked but stay in the list, where they can still cover a button.
        for (const tp::GameObject* p = n.object; p && !in_scope; p = p->parent()) in_scope = p == scope;
        if (!in_scope) continue;
        ++checked;
        const tp::Rect& r = n.rect;
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= screen.w && r.y + r.h <= screen.h)
            << n.object->name << " leaves the window";
        const glm::vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
        int top = -1;
        // Searching from the end finds the topmost node that stops the tap. If button 4 has an
        // image child 5 over its centre, top is 5 with owner 4 and the check passes; a later panel
        // 6 with owner -1 would fail it.
        for (int j = static_cast<int>(nodes.size()) - 1; j >= 0 && top < 0; --j)
            if (nodes[static_cast<size_t>(j)].rect.contains(centre) && stops_taps(*nodes[static_cast<size_t>(j)].object))
                top = j;
        ASSERT_GE(top, 0);
        EXPECT_EQ(nodes[static_cast<size_t>(top)].button_owner, i)
            << n.object->name << " is covered by " << nodes[static_cast<size_t>(top)].object->name;
    }
    // Without this a scope with no active button would pass with nothing tested.
    EXPECT_GT(checked, 0);
}

const glm::vec2 kLandscape{1280, 720}, kPortrait{720, 1280};

void driving(GameplayFixture&) {}
void tutorial_on(GameplayFixture& f) {
    f.cs().TutorialObj->set_active(true);
    f.frames(1);
}
void car_list(GameplayFixture& f) { f.press("Show(CarSelection)"); }
void car_stats(GameplayFixture& f) {
    f.press("Show(CarSelection)");
    f.press("OpenStats(3)");
}
void video_offer(GameplayFixture& f) { f.press("OpenVideoPanelFuel"); }
void quit_panel(GameplayFixture& f) { f.press("Quit(Open)"); }
void fuel_end(GameplayFixture& f) {
    f.cs().FuelEndWindow();
    // Runs slightly past the refill time, so the panel is measured after that wait and not during
    // it.
    f.run(carSelection::kRefillSeconds + 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, HudLayout,
    ::testing::Values(LayoutCase{"driving_landscape", kLandscape, driving, "Gameplay"},
                      LayoutCase{"driving_portrait", kPortrait, driving, "Gameplay"},
                      LayoutCase{"tutorial_landscape", kLandscape, tutorial_on, "Gameplay"},
                      LayoutCase{"tutorial_portrait", kPortrait, tutorial_on, "Gameplay"},
                      LayoutCase{"car_list_landscape", kLandscape, car_list, "CarSelection"},
                      LayoutCase{"car_list_portrait", kPortrait, car_list, "CarSelection"},
                      LayoutCase{"car_stats_landscape", kLandscape, car_stats, "CarStatPanel"},
                      LayoutCase{"car_stats_portrait", kPortrait, car_stats, "CarStatPanel"},
                      LayoutCase{"video_offer_landscape", kLandscape, video_offer, "VideoADPanel"},
                      LayoutCase{"video_offer_portrait", kPortrait, video_offer, "VideoADPanel"},
                      LayoutCase{"quit_panel_landscape", kLandscape, quit_panel, "QuitPanel"},
                      LayoutCase{"quit_panel_portrait", kPortrait, quit_panel, "QuitPanel"},
                      LayoutCase{"fuel_end_landscape", kLandscape, fuel_end, "Fuel_Panel"},
                      LayoutCase{"fuel_end_portrait", kPortrait, fuel_end, "Fuel_Panel"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::test
