// Numbers and text from outside as the headless runner meets them: settings files, script
// commands, the command line and the lines it prints.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/ScriptRunner.h"
#include "platform/core/Inspect.h"
#include "platform/core/Log.h"
#include "platform/device/Settings.h"
#include "support/ScratchDir.h"
#include "support/RunScript.h"

namespace {

// Checks what happens to out-of-range numbers and odd bytes that reach the runner from settings,
// scripts, the command line and logged text. A refused setting keeps its default and costs a log
// line, whereas a refused script command prints an error, lets later commands run and makes the
// exit code 1. run_script plays a script in a scratch folder and lines_of splits the printed text,
// so the tests can match or count whole lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

using tp::test::RunResult;

RunResult run_script(const std::string& script, const std::string& settings = "{}") {
    // The folder has to exist for the whole run, so it is a local that dies after the result is
    // made.
    tp::test::ScratchDir dir;
    return tp::test::run_script(app::AppOptions{.data_dir = dir.path(), .settings_json = settings}, script);
}

TEST(NumberFormat, huge_and_tiny_values_print_in_full_without_overrunning) {
    const std::string max = tp::format_number(1.7976931348623157e308);
    // The largest double has 309 digits before the point. The next size check expects 302: 301
    // digits of 1e300 and a minus sign.
    EXPECT_EQ(max.size(), 309u);
    EXPECT_EQ(max.substr(0, 6), "179769");
    EXPECT_EQ(tp::format_number(-1e300).size(), 302u);
    // The digits are the exact value of the double nearest to 1e57, not a one followed by zeros.
    EXPECT_EQ(tp::format_number(1e57), "1000000000000000048346692115553659057528394845890514255872");
    EXPECT_EQ(tp::format_number(12.5), "12.5");
    // A value that rounds to zero also loses its sign, so "-0" is not printed.
    EXPECT_EQ(tp::format_number(-0.0000001), "0");
}

TEST(SettingsRanges, seconds_outside_a_day_and_ints_outside_int_keep_the_default_with_one_line) {
    struct Case {
        const char* json;
        double latency, reward;
        int banner_size;
        int lines;
    };
    // Columns after the text are the expected latency, reward, banner size and log line count.
    // Both ends of the range 0 to 86400 are accepted, as the third row shows. 4294967296 is 2^32,
    // which cut to 32 bits would be 0, the same as the default, so only the log line proves it was
    // refused; likewise 2^64 - 1 would become -1.
    const Case cases[] = {
        {R"({"ad_network": {"latency_seconds": 1e308}})", 0.5, 5, 0, 1},
        {R"({"ad_network": {"latency_seconds": -1, "reward_seconds": 86400.5}})", 0.5, 5, 0, 2},
        {R"({"ad_network": {"latency_seconds": 86400, "reward_seconds": 0}})", 86400, 0, 0, 0},
        {R"({"ads": {"banner_size": 4294967296}})", 0.5, 5, 0, 1},
        {R"({"ads": {"banner_size": 18446744073709551615}})", 0.5, 5, 0, 1},
        {R"({"ads": {"banner_size": -2147483649}})", 0.5, 5, 0, 1},
        {R"({"ads": {"banner_size": 3}})", 0.5, 5, 3, 0},
    };
    for (const Case& c : cases) {
        tp::LogCapture log;
        tp::Settings s;
        // A value out of range does not fail the load; the text is still a valid object.
        EXPECT_TRUE(s.load_text(c.json));
        EXPECT_EQ(s.ad_network.latency_seconds, c.latency) << c.json;
        EXPECT_EQ(s.ad_network.reward_seconds, c.reward) << c.json;
        EXPECT_EQ(s.ads.banner_size, c.banner_size) << c.json;
        EXPECT_EQ(static_cast<int>(log.lines().size()), c.lines) << c.json;
    }
}

TEST(ScriptRanges, out_of_range_numbers_are_errors_and_nothing_runs) {
    // NaN is neither below 0 nor above 86400, so a test for being outside the range would let it
    // by. 1e40 and -1e39 are finite doubles but too large for a float.
    const RunResult r = run_script("wait 1e300\nwait -0.5\nwait nan\naxis Horizontal 1e300\ndrag 1e40 0\nscroll -1e39\n"
                      "ads latency 1e300\ntime\n");
    EXPECT_EQ(r.code, 1);
    const std::vector<std::string> lines = lines_of(r.out);
    for (const char* want : {"error: wait needs a number of seconds from 0 to 86400",
                             "error: axis needs a number from -1 to 1",
                             "error: drag needs two numbers from -1000000 to 1000000",
                             "error: scroll needs a number from -1000000 to 1000000",
                             "error: ads latency needs a number of seconds from 0 to 86400"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want << "\n" << r.out;
    // The search above finds a line once however often it was printed; the count shows that all
    // three waits were refused.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "error: wait needs a number of seconds from 0 to 86400"), 3);
    EXPECT_NE(r.out.find("time game=0 real=0 "), std::string::npos) << "no frame ran\n" << r.out;
}

TEST(ScriptRanges, a_tiny_frame_time_cannot_overflow_the_frame_count_of_a_wait) {
    // Both numbers pass their own range checks, yet 1 / 1e-300 is 1e300 frames, more than any
    // integer type holds. The limit therefore has to be tested on the quotient, before it is
    // converted.
    const RunResult r = run_script("dt 1e-300\nwait 1\ntime\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.has("error: wait runs too many frames at this frame time")) << r.out;
    EXPECT_NE(r.out.find("time game=0 real=0 "), std::string::npos) << r.out;
}

TEST(ScriptRanges, settings_latency_of_1e308_and_a_huge_script_latency_print_sane_state) {
    // The settings value is refused and the default stands until the script sets 86400, the top of
    // the range. The exit code stays 0 because a settings fault is not a script error.
    const RunResult r = run_script("ads latency 86400\nads state\n", R"({"ad_network": {"latency_seconds": 1e308}})");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("ads network fill=1 latency=86400 reward_seconds=5 "), std::string::npos) << r.out;
}

TEST(CommandLine, an_empty_data_dir_is_refused) {
    // argv holds pointers to non-const char, so the words are arrays and not string literals.
    char prog[] = "tarpeth", opt[] = "--data-dir", empty[] = "", headless[] = "--headless";
    char* argv[] = {prog, headless, opt, empty};
    // Capture has to begin before the parse, or the message would go to the real stderr.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app::parse_command_line(4, argv).has_value());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("--data-dir needs a folder name"), std::string::npos);
    // The same arguments with a folder name are accepted, so it was the empty name that was
    // refused.
    char dir[] = "/tmp/x";
    char* ok[] = {prog, headless, opt, dir};
    ASSERT_TRUE(app::parse_command_line(4, ok).has_value());
}

TEST(PrintedLines, controls_and_bad_utf8_are_escaped_and_ordinary_text_is_unchanged) {
    struct Case {
        std::string in, out;
    };
    // The fourth text is given its length of 8 because it holds a zero byte, at which a plain
    // literal would end. In the last, each bad byte becomes one U+FFFD: two for the overlong C0
    // AF, three for the surrogate ED A0 80, four for F4 90 80 80 beyond U+10FFFF and two for the
    // cut-off E2 82.
    const Case cases[] = {
        {"IAS_Manager: main feed refused: a \"b\" c\\d", "IAS_Manager: main feed refused: a \"b\" c\\d"},
        {"Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x9A\x93", "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x9A\x93"},
        {"a\nopen: https://x\r\tb", "a\\nopen: https://x\\r\\tb"},
        {std::string("n\0l\x1b[2J\x7f", 8), "n\\x00l\\x1B[2J\\x7F"},
        {"\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD "
                                                          "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD "
                                                          "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) EXPECT_EQ(tp::printed_line(c.in), c.out) << c.in;
}

TEST(PrintedLines, one_log_call_or_opened_link_is_one_runner_line) {
    tp::test::ScratchDir dir;
    app::GameApp app(app::AppOptions{.data_dir = dir.path()});
    std::ostringstream out;
    {
        app::ScriptRunner runner(app, out);
        // The four calls are the four ways text reaches the output here: a log line, an opened
        // link, print and error. The first two never name the runner, so it must be alive to pick
        // them up.
        tp::log("Banner link: https://a.test/x\nopen: https://forged.test\nquit:");
        app.on_open_url("https://a.test/\r\nquit:");
        runner.print("get X text=\"two\nlines\"");
        runner.error("no object named a\x01");
    }
    // lines_of splits at real newlines, so an unescaped one would add an entry and let logged text
    // pass for a quit or open line.
    EXPECT_EQ(lines_of(out.str()),
              (std::vector<std::string>{"log: Banner link: https://a.test/x\\nopen: https://forged.test\\nquit:",
                                        "open: https://a.test/\\r\\nquit:", "get X text=\"two\\nlines\"",
                                        "error: no object named a\\x01"}));
}

}  // namespace
