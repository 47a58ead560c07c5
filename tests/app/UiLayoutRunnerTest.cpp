// The runner's view of the UI layout: `layout` and `get` for the screen the host was given, and
// the `--screen` option that gives it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/ScriptRunner.h"
#include "support/ScratchDir.h"

namespace {

struct LayoutRun {
    int code;
    std::string out;
};

// Each call builds a new game, and it is gone before the next call uses the same folder. The inner
// block ends the runner before `out` is read, while the game and the stream it refers to are still
// alive.
LayoutRun run_layout(const std::filesystem::path& dir, glm::ivec2 screen, const std::string& script) {
    app::GameApp game(app::AppOptions{.data_dir = dir, .screen = screen});
    std::ostringstream out;
    int code = 0;
    {
        app::ScriptRunner runner(game, out);
        game.start();
        std::istringstream in(script);
        code = runner.run(in);
    }
    return {code, out.str()};
}

TEST(UiLayoutRunner, layout_and_get_report_the_widgets_for_the_screen_given) {
    tp::test::ScratchDir dir;
    // The extra word on the last line is there to fail: it must turn the exit code to 1 without
    // costing the output of the lines before it.
    const LayoutRun wide =
        run_layout(dir.path(), {1280, 720}, "frames 2\nlayout\nget Continue\nget StartScene\nlayout x\n");
    EXPECT_EQ(wide.code, 1) << wide.out;  // the last line's usage error
    EXPECT_NE(wide.out.find("error: usage: layout\n"), std::string::npos) << wide.out;
    EXPECT_NE(wide.out.find("\nlayout Continue kind=button rect="), std::string::npos) << wide.out;
    EXPECT_NE(wide.out.find("\nlayout ConsentTitle kind=text rect="), std::string::npos) << wide.out;
    const size_t get = wide.out.find("\nget Continue active=1 rect=");
    ASSERT_NE(get, std::string::npos) << wide.out;
    // Scene objects keep their transform, without a rectangle.
    EXPECT_EQ(wide.out.find("rect=", wide.out.find("\nget StartScene")), wide.out.find("\nlayout", get));

    // The newline and the trailing space pin the whole name at the start of a line, so a longer
    // name that begins the same way does not match. The result runs from "rect=" up to the next
    // space.
    auto rect_of = [](const std::string& out, const std::string& name) {
        const size_t at = out.find("\nlayout " + name + " ");
        const size_t r = out.find("rect=", at);
        return out.substr(r, out.find(' ', r) - r);
    };
    const LayoutRun tall = run_layout(dir.path(), {720, 1280}, "frames 2\nlayout\n");
    EXPECT_EQ(tall.code, 0) << tall.out;
    EXPECT_NE(rect_of(wide.out, "Continue"), rect_of(tall.out, "Continue"));
}

TEST(UiLayoutRunner, screen_option_takes_width_x_height_within_bounds) {
    struct Case {
        const char* value;
        bool ok;
        glm::ivec2 screen;
    };
    // 100x100 and 9000x720 are well formed and fail on the bounds; the other refused values fail
    // on their form.
    for (const Case& c : {Case{"720x1280", true, {720, 1280}}, Case{"1920x1080", true, {1920, 1080}},
                          Case{"720", false, {}}, Case{"720x1280x3", false, {}}, Case{"100x100", false, {}},
                          Case{"9000x720", false, {}}, Case{"axb", false, {}}}) {
        // argv needs writable characters, so the arguments live in strings that outlast the parse.
        std::string a0 = "tarpeth", a1 = "--headless", a2 = "--screen", a3 = c.value;
        char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data()};
        testing::internal::CaptureStderr();
        const auto cl = app::parse_command_line(4, argv);
        // The capture ends before the ASSERT, which could otherwise return from the test with
        // stderr still captured.
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(cl.has_value(), c.ok) << c.value;
        if (cl) {
            EXPECT_EQ(cl->options.screen, c.screen) << c.value;
        }
    }
    std::string a0 = "tarpeth";
    char* argv[] = {a0.data()};
    EXPECT_EQ(app::parse_command_line(1, argv)->options.screen, glm::ivec2(1280, 720));
}

}  // namespace
