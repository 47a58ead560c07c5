// The UI layout outside the player: the canvas scaler, the upright placements and insets, and the
// layout report the runner prints (rectangles, glyph sizes, what covers what), on a small canvas
// built for each test (the runner's `layout`, `get` and `--screen`: tests/app).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/Widgets.h"

namespace {

using tp::GameObject;

// One engine with a single stretched canvas, "Board", in the persistent scene. A test adds its
// widgets first and then calls report(), which lays them out for the screen size it is given.
struct Board {
    tp::Engine engine;
    GameObject* canvas = nullptr;

    Board() {
        canvas = &engine.scenes().persistent().create_object("Board");
        canvas->add_component<tp::Canvas>().stretch();
    }
    // The anchor names a point on the parent and the same point on the widget, and `pos` is the
    // offset between the two. So {1, 1} with {-10, -10} puts the widget's far corner 10 units
    // inside the parent's.
    template <class W>
    W& add(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
        auto& w = parent.add_child(name).add_component<W>();
        w.anchor(anchor);
        w.at(pos, size);
        return w;
    }
    // Lays the canvas out afresh on each call, so a widget changed between two calls shows its new
    // state in the second. The frame of the call before is overwritten.
    std::vector<tp::UiReportLine> report(glm::vec2 screen) {
        frame = tp::layout_ui(engine, screen);
        return tp::report_layout(frame);
    }
    // Finds the first line of that name, so names within a test must differ. The result refers
    // into `lines`: taken from a temporary report, it must be read in the same expression. A
    // missing name fails the test and yields an empty line, so the caller can carry on.
    static const tp::UiReportLine& line(const std::vector<tp::UiReportLine>& lines, const std::string& name) {
        for (auto& l : lines)
            if (l.name == name) return l;
        ADD_FAILURE() << "no layout line for " << name;
        static tp::UiReportLine none;
        return none;
    }
    tp::UiFrame frame;
};

TEST(UiLayoutReport, names_kinds_rects_and_glyph_sizes_of_what_is_on_show) {
    Board b;
    auto& play = b.add<tp::Button>(*b.canvas, "Play", {0, 0}, {10, 20}, {200, 100});
    play.label = "PLAY";
    b.add<tp::Text>(*b.canvas, "Title", {1, 1}, {-10, -10}, {300, 50}).text = "TARPETH";
    b.add<tp::Panel>(*b.canvas, "Box", {0.5f, 0.5f}, {0, 0}, {100, 100});
    b.add<tp::Image>(*b.canvas, "Icon", {0, 1}, {0, 0}, {40, 40});
    b.add<tp::Text>(*b.canvas, "Empty", {0.5f, 0}, {0, 0}, {100, 40});               // no words: not on show
    b.add<tp::Panel>(*b.canvas, "Clear", {0.5f, 0}, {0, 0}, {100, 40}).color.a = 0;  // see-through
    b.add<tp::Panel>(*b.canvas, "Hidden", {0.5f, 1}, {0, 0}, {100, 40}).game_object().set_active(false);

    // 2560x1440 is twice the reference either way the scaler measures.
    const auto lines = b.report({2560, 1440});
    std::vector<std::string> text;
    for (auto& l : lines) text.push_back(tp::format_report_line(l));
    // Comparing the whole list also proves that Empty, Clear and Hidden have no line. Title's x is
    // 2560 - 2 * 10 - 2 * 300 = 1940, and Box is centred at 1280 - 100 = 1180.
    EXPECT_EQ(text, (std::vector<std::string>{
                        "layout Play kind=button rect=20,40,400,200 covered=0 px=60",
                        "layout Title kind=text rect=1940,1320,600,100 covered=0 px=56",
                        "layout Box kind=panel rect=1180,620,200,200 covered=0",
                        "layout Icon kind=image rect=0,1360,80,80 covered=0",
                    }));
}

TEST(UiLayoutReport, a_widget_drawn_later_over_a_button_or_text_covers_it_but_its_own_children_do_not) {
    Board b;
    // At 1280x720 the scale is 1, so the numbers below are pixels: Gas fills 0 to 200 both ways.
    auto& gas = b.add<tp::Button>(*b.canvas, "Gas", {0, 0}, {0, 0}, {200, 200});
    b.add<tp::Image>(gas.game_object(), "Lamp", {1, 0}, {0, 0}, {30, 30});  // its own lamp
    b.add<tp::Text>(*b.canvas, "Hint", {0, 0}, {0, 300}, {200, 60}).text = "Hold to drive";
    b.add<tp::Panel>(*b.canvas, "Edge", {0, 0}, {200, 0}, {100, 100});  // touches Gas, no overlap
    b.add<tp::Panel>(*b.canvas, "Toast", {0, 0}, {100, 320}, {300, 40});  // over half the hint
    // A see-through button still takes the taps under it.
    auto& ghost = b.add<tp::Button>(*b.canvas, "Ghost", {0, 0}, {150, 150}, {100, 100});
    // Ghost overlaps only the corner of Gas from 150 to 200, and that is enough to cover it.
    // Unlike a see-through panel, it must also have its own line in the report.
    ghost.color.a = 0;

    const auto lines = b.report({1280, 720});
    EXPECT_TRUE(Board::line(lines, "Gas").covered);
    EXPECT_EQ(Board::line(lines, "Gas").covered_by, "Ghost");
    EXPECT_TRUE(Board::line(lines, "Hint").covered);
    EXPECT_EQ(Board::line(lines, "Hint").covered_by, "Toast");
    EXPECT_FALSE(Board::line(lines, "Ghost").covered);
    EXPECT_FALSE(Board::line(lines, "Lamp").covered);

    // With Ghost gone, Lamp and Edge are the only widgets left at Gas, so this shows that neither
    // a child nor a shared border counts as cover.
    ghost.game_object().set_active(false);
    EXPECT_FALSE(Board::line(b.report({1280, 720}), "Gas").covered);
}

TEST(UiLayoutReport, canvases_draw_by_sort_order_so_a_higher_one_covers_a_lower_one) {
    Board b;
    b.add<tp::Button>(*b.canvas, "Low", {0, 0}, {0, 0}, {200, 200});
    GameObject& top = b.engine.scenes().persistent().create_object("Top");
    auto& c = top.add_component<tp::Canvas>();
    c.stretch();
    c.sort_order = 10;
    b.add<tp::Panel>(top, "Banner", {0, 0}, {0, 0}, {400, 100});
    // Top was created later, so only the sort order, 20 against 10, can put Low above the banner
    // here.
    b.canvas->get_component<tp::Canvas>()->sort_order = 20;
    EXPECT_FALSE(Board::line(b.report({1280, 720}), "Low").covered);
    b.canvas->get_component<tp::Canvas>()->sort_order = 0;
    EXPECT_TRUE(Board::line(b.report({1280, 720}), "Low").covered);
}

TEST(UiLayoutReport, insets_keep_a_band_free_and_upright_screens_take_the_upright_placement) {
    Board b;
    auto& canvas = *b.canvas->get_component<tp::Canvas>();
    // The inset is in canvas units and scales with the rest: 100 becomes 200 pixels at scale 2.
    // Home then sits at y = 200 + 2 * 20 = 240, and Layer is left 1440 - 200 = 1240 high.
    canvas.inset_top = 100;
    auto& home = b.add<tp::Button>(*b.canvas, "Home", {1, 0}, {-20, 20}, {120, 120});
    // Used in place of the placement above when the screen is taller than it is wide: bottom left
    // rather than top right, and larger.
    home.portrait = tp::Placement::at({0, 1}, {20, -20}, {150, 150});
    auto& full = b.add<tp::Panel>(*b.canvas, "Layer", {0, 0}, {0, 0}, {0, 0});
    full.stretch();

    auto lines = b.report({2560, 1440});  // scale 2
    EXPECT_EQ(tp::rect_text(Board::line(lines, "Home").rect), "2280,240,240,240");
    EXPECT_EQ(tp::rect_text(Board::line(lines, "Layer").rect), "0,200,2560,1240");

    const float s = tp::canvas_scale(canvas.reference_size, {720, 1280});
    lines = b.report({720, 1280});
    const tp::Rect r = Board::line(lines, "Home").rect;
    EXPECT_NEAR(r.x, 20 * s, 1);
    // The placement hangs from the bottom edge, so the widget's lower side is what must lie 20
    // units above it.
    EXPECT_NEAR(r.y + r.h, 1280 - 20 * s, 1);
    EXPECT_NEAR(r.w, 150 * s, 1);
}

}  // namespace
