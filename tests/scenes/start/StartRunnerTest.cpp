// The start scene through the headless runner, as a person checks it: two runs on one empty data
// directory, the prompt on the second, and what the runner prints on the way.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "app/GameApp.h"
#include "app/ScriptRunner.h"
#include "support/ScratchDir.h"
#include "support/RunScript.h"

namespace {

using tp::test::RunResult;

// Each call builds and tears down a whole app, so a second call with the same directory sees only
// what the first one stored there. The store page is fixed here so that the "open:" lines checked
// below have a known address.
RunResult run_script(const std::filesystem::path& dir, const std::string& script) {
    return tp::test::run_script(
        app::AppOptions{.data_dir = dir, .settings_json = R"({"store_page_url": "https://store.example.test/t"})"},
        script);
}

TEST(StartSceneRunner, an_empty_data_dir_goes_to_the_menu_and_the_next_run_asks_for_a_rating) {
    tp::test::ScratchDir dir;
    // Waiting 2.5 s passes the menu load, due two seconds after start. The run leaves review at 1,
    // which is the value that makes the next run show the prompt.
    const RunResult first = run_script(dir.path(), "wait 2.5\nscene\nprefs review\n");
    EXPECT_EQ(first.code, 0) << first.out;
    EXPECT_NE(first.out.find("scene 1 "), std::string::npos) << first.out;
    EXPECT_TRUE(first.has("prefs review = 1")) << first.out;
    EXPECT_EQ(first.out.find("is this calling two"), std::string::npos) << first.out;

    // The 900 s wait shows that the prompt has no time limit. After the tap, 1.1 s passes the
    // decision at 1.0 s, so review reads 5. The further 2 s make 3.1 s, just past the menu load at
    // 3.0 s.
    const RunResult second =
        run_script(dir.path(),
                   "wait 0.1\nget starPanel\nwait 900\nscene\nget starPanel\nprefs review\n"
                   "press Stars(5)\nwait 1.1\nprefs review\nanalytics\nwait 2\nscene\n");
    EXPECT_EQ(second.code, 0) << second.out;
    EXPECT_TRUE(second.has("log: is this calling two")) << second.out;
    EXPECT_TRUE(second.has_start("get starPanel active=1 rect=")) << second.out;
    EXPECT_TRUE(second.has("scene 0 Start")) << second.out;
    EXPECT_TRUE(second.has("prefs review = 5")) << second.out;
    EXPECT_TRUE(second.has("open: https://store.example.test/t")) << second.out;
    EXPECT_TRUE(
        second.has(R"x(analytics ButtonPressedOrvanta ScreenName="StartScene" ButtonClicked="Stars(5)")x"))
        << second.out;
    // A substring search is used because only the start of the line is known. The space after the
    // 1 keeps a longer number such as 10 from matching.
    EXPECT_NE(second.out.find("scene 1 "), std::string::npos) << second.out;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "analytics" / "events.jsonl"));
}

// The README's play command runs this script where there is no display: it must keep running clean.
TEST(StartSceneRunner, the_demo_script_runs_without_an_error_and_reaches_the_menu) {
    tp::test::ScratchDir dir;
    std::ifstream in(std::filesystem::path(TARPETH_SOURCE_DIR) / "scripts" / "demo.tarpeth");
    // Stops here if the file cannot be opened; otherwise an empty script would run and the later
    // checks would fail without naming the cause.
    ASSERT_TRUE(in) << "scripts/demo.tarpeth is missing";
    const std::string script{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const RunResult r = run_script(dir.path(), script);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out.find("error: "), std::string::npos) << r.out;
    EXPECT_TRUE(r.has_start("get starPanel active=1 rect=")) << r.out;
    EXPECT_TRUE(r.has("open: https://store.example.test/t")) << r.out;
    EXPECT_NE(r.out.find("scene 1 "), std::string::npos) << r.out;
}

TEST(StartSceneRunner, analytics_takes_no_arguments) {
    tp::test::ScratchDir dir;
    const RunResult r = run_script(dir.path(), "analytics all\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.has("error: usage: analytics")) << r.out;
}

}  // namespace
