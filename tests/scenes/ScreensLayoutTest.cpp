// Every screen of the game on an upright phone, a landscape phone and a full-HD screen, walked as a
// player walks them (consent, menu, garage with an open and a locked car, adverts, the drive with
// its panels, the rating prompt on the next run): on each, every button and text on show lies in
// the screen, is not covered by a widget drawn above it (banners included), is thumb-sized (the
// driving controls larger), its words are big enough to read and fit their box. Reads the same
// layout the player draws and the runner's `layout` prints.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/ScriptRunner.h"
#include "flow/carSelection.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/Widgets.h"
#include "support/ScratchDir.h"

// The screen a case runs on, as the test's name shows it.
namespace glm {
inline void PrintTo(const ivec2& v, std::ostream* os) { *os << v.x << "x" << v.y; }
}  // namespace glm

namespace {

using tp::GameObject;

// At scale 1 (720x1280 and 1280x720); other screens scale them with the canvas.
constexpr float kControl = 96, kDrivingControl = 120, kBodyText = 24, kSmallPrint = 20;
const std::set<std::string> kDriving{"Gas", "Brake", "Handbrake", "Left", "Right", "Fly"};
const std::set<std::string> kSmallPrintNames{"AdUnit", "AdBannerText", "FPS", "AdmobTestCallTitle"};

// A rough width of a text in the UI font (wide caps, narrow i/l/punctuation), so a label that
// would spill out of its box is caught without a font.
float text_width(const std::string& s, float px, bool bold) {
    float em = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) == 0x80) continue;  // a UTF-8 continuation byte
        if (c == ' ')
            em += 0.32f;
        else if (std::string_view("iljI.,:;'!|()1").find(static_cast<char>(c)) != std::string_view::npos)
            em += 0.34f;
        else if (std::isupper(c) || std::isdigit(c) || c == 'm' || c == 'w' || c > 0x7F)
            em += bold ? 0.78f : 0.70f;
        else
            em += bold ? 0.64f : 0.58f;
    }
    return em * px;
}

// Lines the words take when wrapped to `width`.
int wrapped_lines(const std::string& s, float px, bool bold, float width) {
    std::istringstream words(s);
    std::string w, line;
    int lines = 1;
    while (words >> w) {
        const std::string longer = line.empty() ? w : line + " " + w;
        if (!line.empty() && text_width(longer, px, bold) > width) {
            ++lines;
            line = w;
        } else {
            line = longer;
        }
    }
    return lines;
}

class Walk {
public:
    Walk(const std::filesystem::path& dir, glm::ivec2 screen)
        : app_(std::make_unique<app::GameApp>(
              app::AppOptions{.data_dir = dir, .settings_json = "{}", .dt = 0.05, .screen = screen})),
          runner_(std::make_unique<app::ScriptRunner>(*app_, log_)),
          screen_(screen) {
        app_->start();
    }
    ~Walk() {
        runner_.reset();
        app_.reset();
    }

    void run(const std::string& line) {
        runner_->execute(line);
        ASSERT_FALSE(runner_->failed()) << line << "\n" << log_.str().substr(log_.str().size() > 3000 ? log_.str().size() - 3000 : 0);
    }
    tp::Engine& engine() { return app_->engine(); }
    GameObject& object(const std::string& name) {
        GameObject* o = engine().scenes().find(name);
        if (!o) ADD_FAILURE() << "no object " << name;
        return *o;
    }
    void show(const std::string& name, bool on) { object(name).set_active(on); }
    // Closes a full-screen advert if one came up on the way (the game shows some unasked).
    void close_advert() {
        if (!engine().scenes().find("AdOverlay", /*active_only=*/true)) return;
        run("ads close");
        run("wait 0.5");
    }

    // Checks what is on show under the scopes (names of objects; "Canvas" is the loaded scene's).
    void check(const std::string& screen, std::vector<std::string> scopes) {
        // A full-screen advert covers the banners; on any other screen they are checked too.
        if (scopes != std::vector<std::string>{"AdOverlay"}) scopes.push_back("AdBanners");
        scopes.push_back("DeveloperOverlay");
        std::vector<const GameObject*> roots;
        for (const auto& s : scopes) {
            const GameObject* o = nullptr;
            if (s == "Canvas") {
                for (auto& r : engine().scenes().active()->roots())
                    if (r->name == "Canvas") o = r.get();
            } else {
                o = engine().scenes().find(s, /*active_only=*/true);
            }
            if (o) roots.push_back(o);
        }
        const glm::vec2 size(screen_);
        const tp::UiFrame frame = tp::layout_ui(engine(), size);
        const auto lines = tp::report_layout(frame);
        const float scale = tp::canvas_scale({1280, 720}, size);
        std::ostringstream problems;
        int checked = 0;
        for (const auto& l : lines) {
            const GameObject& o = *l.node->object;
            bool in_scope = false;
            for (const GameObject* p = &o; p && !in_scope; p = p->parent())
                for (const GameObject* r : roots) in_scope = in_scope || p == r;
            const std::string kind = l.kind;
            if (!in_scope || (kind != "button" && kind != "text")) continue;
            ++checked;
            const tp::Rect& r = l.rect;
            const std::string where = "  " + l.name + " " + kind + " rect=" + tp::rect_text(r);
            if (r.x < -1 || r.y < -1 || r.x + r.w > size.x + 1 || r.y + r.h > size.y + 1)
                problems << where << ": leaves the screen\n";
            if (l.covered) problems << where << ": covered by " << l.covered_by << "\n";
            if (kind == "button") {
                const float least = (kDriving.count(l.name) ? kDrivingControl : kControl) * scale;
                if (std::min(r.w, r.h) + 0.5f < least)
                    problems << where << ": short side under " << least << " px\n";
            }
            if (kind == "text" || l.px) {
                const float least = (kSmallPrintNames.count(l.name) ? kSmallPrint : kBodyText) * scale;
                const float px = static_cast<float>(l.px.value_or(0));
                if (px + 0.5f < least) problems << where << ": text of " << px << " px, under " << least << "\n";
                std::string words;
                bool bold = true;
                if (auto* t = o.get_component<tp::Text>()) {
                    words = t->text;
                    bold = t->bold;
                } else if (auto* b = o.get_component<tp::Button>()) {
                    words = b->label;
                }
                std::istringstream each(words);
                for (std::string word; each >> word;)
                    if (text_width(word, px, bold) > r.w)
                        problems << where << ": \"" << word << "\" is wider than its box\n";
                const int n = wrapped_lines(words, px, bold, r.w);
                if (n * px * 1.17f > r.h + 2) problems << where << ": \"" << words << "\" needs " << n << " lines\n";
            }
        }
        EXPECT_GT(checked, 0) << screen << ": nothing on show to check";
        EXPECT_EQ(problems.str(), "") << screen << " at " << screen_.x << "x" << screen_.y;
    }

private:
    std::ostringstream log_;
    std::unique_ptr<app::GameApp> app_;
    std::unique_ptr<app::ScriptRunner> runner_;
    glm::ivec2 screen_;
};

class ScreensLayout : public ::testing::TestWithParam<glm::ivec2> {};

TEST_P(ScreensLayout, every_screen_fits_with_thumb_sized_controls_readable_text_and_nothing_covered) {
    tp::test::ScratchDir dir;
    {
        Walk w(dir.path(), GetParam());
        w.run("frames 2");
        w.check("consent", {"AdsPersonlize"});
        w.run("press Manage");
        w.run("frames 1");
        w.check("consent options", {"AdsPersonlize"});
        w.run("press Continue");
        w.run("wait 3");
        w.check("main menu", {"Canvas"});
        w.run("press Quit");
        w.run("frames 1");
        w.check("menu quit panel", {"QuitPanel"});
        w.run("press Quit");
        w.run("frames 1");
        for (const char* warning : {"WarningVideo", "WarningVideos"}) {
            w.show(warning, true);
            w.check(warning, {warning});
            w.show(warning, false);
        }
        w.run("press MainMenuToGarage");
        w.run("wait 3.2");
        w.check("interstitial advert", {"AdOverlay"});
        w.run("ads close");
        w.run("wait 1");
        w.check("garage, an open car", {"Canvas"});
        w.run("press Next");
        w.run("wait 0.5");
        w.check("garage, a locked car", {"Canvas"});
        w.run("press WatchVideoAdForFreeCoin");
        w.run("wait 1");
        w.check("rewarded advert", {"AdOverlay"});
        w.run("ads close");
        w.run("wait 0.5");
        w.run("press Previous");
        w.run("wait 0.5");
        w.run("press Play");
        w.run("frames 1");
        w.check("menu loading", {"LoadingPanel"});
        w.run("wait 1");
        w.check("gameplay loading", {"DummyLoading"});
        w.run("wait 5");
        w.check("driving with the tutorial", {"Canvas"});
        w.show("TutorialObj", false);
        w.check("driving", {"Canvas"});
        w.run("press Show(CarSelection)");
        w.run("frames 1");
        w.check("car list", {"CarSelection"});
        w.run("press OpenStats(0)");
        w.run("frames 1");
        w.check("an open car's stats", {"CarStatPanel"});
        w.run("press CloseStatsPanel");
        w.run("press OpenStats(3)");
        w.run("frames 1");
        w.check("a locked car's stats", {"CarStatPanel"});
        w.run("press CloseStatsPanel");
        w.run("press Hide(CarSelection)");
        w.run("press OpenVideoPanelFuel");
        w.run("frames 1");
        w.check("double-fuel offer", {"VideoADPanel"});
        w.run("press CloseVideoPanel");
        w.run("press Quit(Open)");
        w.run("frames 1");
        w.check("gameplay quit panel", {"QuitPanel"});
        w.run("press Quit(No)");
        w.run("frames 1");
        for (const char* panel : {"WaringGameplay", "loading_advert_panel"}) {
            w.show(panel, true);
            w.check(panel, {panel});
            w.show(panel, false);
        }
        game::carSelection::of(w.engine())->FuelEndWindow();
        w.run("wait 6");
        w.close_advert();
        w.check("out of fuel", {"Fuel_Panel"});
        w.run("key F9");
        w.run("frames 1");
        w.check("advert test panel", {"AdmobTestCallPanel"});
    }
    {
        Walk w(dir.path(), GetParam());  // the next run asks for a rating
        w.run("wait 0.1");
        w.check("rating prompt", {"starPanel"});
        w.run("press Stars(2)");
        w.run("wait 0.6");
        w.check("thank-you panel", {"thankyouPanel"});
    }
}

// The common phone shapes held both ways, as the browser build's canvas has them (a 412-point-wide
// phone at two pixels a point): 9:16, 9:19.5, 9:20 and a tablet's 3:4; and a desktop's 1920x1080.
INSTANTIATE_TEST_SUITE_P(Screens, ScreensLayout,
                         ::testing::Values(glm::ivec2{720, 1280}, glm::ivec2{1280, 720}, glm::ivec2{824, 1784},
                                           glm::ivec2{1784, 824}, glm::ivec2{824, 1830}, glm::ivec2{1830, 824},
                                           glm::ivec2{768, 1024}, glm::ivec2{1024, 768}, glm::ivec2{1920, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

}  // namespace
