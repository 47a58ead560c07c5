// The desktop analytics SDK: one JSON line per event under the data directory, the service's
// limits reported but the event kept, and a directory that cannot be written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "support/ScratchDir.h"

namespace {

// Reads the file back as a later consumer would, one parse per line. A half-written line makes
// parse throw and so fails the test that called it, while a file that does not exist simply yields
// no lines.
std::vector<nlohmann::json> read_lines(const std::filesystem::path& p) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST(JsonlAnalytics, appends_one_json_line_per_event_keeping_parameter_order_across_runs) {
    tp::test::ScratchDir dir;
    const auto file = dir.path() / "analytics" / "events.jsonl";
    {
        // Each run lives in a block of its own, so the first object is destroyed before the second
        // one opens the same file.
        tp::JsonlAnalytics sdk(dir.path());
        EXPECT_FALSE(std::filesystem::exists(file)) << "nothing is created before an event";
        double clock = 1.5;
        // The lambda holds clock by reference, so assigning to the variable is enough to set the
        // time of the next event. 1.5 and 2.25 are exact in binary, which lets the test compare
        // them with plain equality.
        sdk.set_clock([&] { return clock; });
        // The value holds quotes and a real newline. Unless the newline is escaped on writing,
        // read_lines would split this event in two and fail to parse the halves.
        sdk.log_event("ButtonPressedOrvanta",
                      {{"ScreenName", "StartScene"}, {"ButtonClicked", "say \"hi\"\n"}});
        clock = 2.25;
        // The names are out of alphabetical order and one comes twice, so a sorted or keyed
        // container anywhere on the way to the file would show up as a changed order or a lost
        // entry.
        sdk.log_event("b", {{"z", "1"}, {"a", "2"}, {"z", "3"}});
        ASSERT_EQ(sdk.events().size(), 2u);
        EXPECT_EQ(sdk.events()[1].time, 2.25);
    }
    {
        tp::JsonlAnalytics again(dir.path());
        again.log_event("c", {});
        EXPECT_EQ(again.events().size(), 1u) << "memory holds this run's events";
    }
    const auto lines = read_lines(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "ButtonPressedOrvanta");
    EXPECT_EQ(lines[0]["params"][1]["name"], "ButtonClicked");
    EXPECT_EQ(lines[0]["params"][1]["value"], "say \"hi\"\n");
    EXPECT_EQ(lines[0]["time"], 1.5);
    ASSERT_EQ(lines[1]["params"].size(), 3u) << "duplicate names are kept, in order";
    EXPECT_EQ(lines[1]["params"][0]["name"], "z");
    EXPECT_EQ(lines[1]["params"][2]["value"], "3");
    EXPECT_EQ(lines[2]["event"], "c");
    EXPECT_TRUE(lines[2]["params"].empty());
}

// A full disk cuts a line: found at the next open, or made by this run's own failed write, the
// cut piece comes off so the file holds whole JSON lines.
TEST(JsonlAnalytics, a_line_cut_short_is_taken_off_before_the_next_event_is_written) {
    tp::test::ScratchDir dir;
    const auto file = dir.path() / "analytics" / "events.jsonl";
    // The first line is whole and ends in a newline; the second stops inside a key. What follows
    // the last newline, {"event":"b","par, is 17 characters, the number the log line below has to
    // name.
    tp::test::write_bytes(file, "{\"event\":\"a\",\"params\":[],\"time\":0}\n{\"event\":\"b\",\"par");
    {
        tp::LogCapture log;
        tp::JsonlAnalytics sdk(dir.path());
        sdk.log_event("c", {});
        EXPECT_TRUE(log.contains_part("ended in a line cut short; took off its 17 bytes"));
    }
    auto lines = read_lines(file);
    // Event a survives and c starts on a line of its own. Had c been appended to the cut piece,
    // the two would form one line that does not parse.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["event"], "c");

    // This run's own write, cut by a file size limit a few bytes past the end.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write fail with an error instead, which is the case under test.
    const auto previous_handler = signal(SIGXFSZ, SIG_IGN);
    tp::LogCapture log;
    tp::JsonlAnalytics sdk(dir.path());
    // Written before the limit drops, so the file size measured next includes a whole line for d,
    // and the failure comes in the middle of a run that has already written.
    sdk.log_event("d", {});
    rlimit full = saved;
    // Only the soft limit is lowered, so it can be raised again afterwards. Ten more bytes fit,
    // while the line for e carries 60 x's alone, so its write must break off partway.
    full.rlim_cur = std::filesystem::file_size(file) + 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    sdk.log_event("e", {{"long", std::string(60, 'x')}});
    // The limit and the signal handler belong to the whole process, so both go back before
    // anything is checked; otherwise later tests would write under the limit too.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous_handler);
    EXPECT_TRUE(log.contains_part("events are kept in memory only"));
    EXPECT_EQ(sdk.events().size(), 2u);
    // The whole lines are a, c and d. Up to ten bytes of e may have reached the disk, and if they
    // were still there read_lines would throw on them.
    lines = read_lines(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2]["event"], "d");
}

TEST(JsonlAnalytics, text_that_is_not_utf8_is_written_replaced_not_thrown_on) {
    tp::test::ScratchDir dir;
    tp::JsonlAnalytics sdk(dir.path());
    // The literal is split because a hex escape takes every hex digit that follows: written in one
    // piece, \xfe and the b would be read as a single escape, \xfeb.
    sdk.log_event("bad", {{"v", std::string("a\xff\xfe"
                                            "b")}});
    sdk.log_event("next", {});
    const auto lines = read_lines(dir.path() / "analytics" / "events.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    // Each of the two invalid bytes becomes one U+FFFD, which is EF BF BD in UTF-8, and the valid
    // letters around them stay. By default nlohmann's dump throws on such text.
    EXPECT_EQ(lines[0]["params"][0]["value"],
              "a\xEF\xBF\xBD\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(sdk.events()[0].params[0].second, std::string("a\xff\xfe"
                                                            "b"))
        << "memory keeps what was logged";
}

struct LimitCase {
    const char* what;
    std::string name;
    tp::AnalyticsParams params;
    std::string problem;  // a fragment of the log line; empty: within the limits
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so a failing case
// shows its description rather than the raw bytes of the struct.
void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.what;
}

// The fill constructor of std::string repeats a single char, so a character of two bytes needs
// this loop. The count n is in copies of s, not in bytes.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Gives p0 to p(n-1), all distinct and starting with a letter, so only the number of parameters
// can break a limit.
tp::AnalyticsParams many(int n) {
    tp::AnalyticsParams p;
    for (int i = 0; i < n; ++i) p.push_back({"p" + std::to_string(i), "v"});
    return p;
}

class AnalyticsLimits : public ::testing::TestWithParam<LimitCase> {};

// The event must be in memory and in the file in every case; only the log differs. A case with a
// problem expects exactly one line, checked with ASSERT first because the checks after it index
// lines()[0].
TEST_P(AnalyticsLimits, an_event_over_a_limit_gets_one_clear_log_line_and_is_still_recorded) {
    const LimitCase& c = GetParam();
    tp::test::ScratchDir dir;
    tp::LogCapture log;
    tp::JsonlAnalytics sdk(dir.path());
    sdk.log_event(c.name, c.params);
    ASSERT_EQ(sdk.events().size(), 1u);
    EXPECT_EQ(read_lines(sdk.file_path()).size(), 1u);
    if (c.problem.empty()) {
        EXPECT_TRUE(log.lines().empty()) << c.what << ": " << (log.lines().empty() ? "" : log.lines()[0]);
    } else {
        ASSERT_EQ(log.lines().size(), 1u) << c.what;
        EXPECT_NE(log.lines()[0].find("Analytics: event \"" + c.name + "\" breaks the service limits: "),
                  std::string::npos)
            << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.problem), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find("; recorded anyway"), std::string::npos) << log.lines()[0];
    }
}

// Limits are tested from both sides: "a" plus 39 more is 40 characters and passes, "a" plus 40 is
// 41 and fails. The two-byte case is 200 bytes but 100 characters and must pass, so length is
// counted in characters. No name generator is given, so GoogleTest numbers the cases by position
// and inserting one renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    ServiceLimits, AnalyticsLimits,
    ::testing::Values(
        LimitCase{"plain", "ButtonPressedOrvanta", {{"ScreenName", "StartScene"}}, ""},
        LimitCase{"40 characters", "a" + std::string(39, '_'), {}, ""},
        LimitCase{
            "41 characters", "a" + std::string(40, 'b'), {}, "the name is 41 characters long, at most 40"},
        LimitCase{"empty name", "", {}, "the name is empty"},
        LimitCase{"starts with a digit", "1st_run", {}, "the name does not start with a letter"},
        LimitCase{"starts with an underscore", "_x", {}, "the name does not start with a letter"},
        LimitCase{"hyphen", "button-press", {}, "letters, digits and underscores"},
        LimitCase{"space", "button press", {}, "letters, digits and underscores"},
        LimitCase{"25 parameters", "e", many(25), ""},
        LimitCase{"26 parameters", "e", many(26), "26 parameters, at most 25"},
        LimitCase{"100 characters", "e", {{"k", std::string(100, 'x')}}, ""},
        LimitCase{"100 characters of two bytes", "e", {{"k", repeat("\xC3\xA9", 100)}}, ""},
        LimitCase{"101 characters",
                  "e",
                  {{"k", std::string(101, 'x')}},
                  "the value of \"k\" is 101 characters long, at most 100"}));

TEST(JsonlAnalytics, an_unwritable_directory_is_logged_once_and_events_stay_in_memory) {
    tp::test::ScratchDir dir;
    // A plain file takes the folder's name, so the folder cannot be made whatever rights the test
    // runs with; removing write permission would not stop root.
    tp::test::write_bytes(dir.path() / "analytics", "a file where the folder should be");
    tp::LogCapture log;
    tp::JsonlAnalytics sdk(dir.path());
    sdk.log_event("one", {});
    sdk.log_event("two", {});
    // Two events fail to reach the disk but leave one line, so the failure is reported once and
    // not per event.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("Analytics: cannot write " +
                                  (dir.path() / "analytics" / "events.jsonl").string()),
              std::string::npos)
        << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("events are kept in memory only"), std::string::npos);
    EXPECT_FALSE(sdk.writing());
    ASSERT_EQ(sdk.events().size(), 2u);
    EXPECT_EQ(sdk.events()[1].name, "two");
}

TEST(JsonlAnalytics, without_a_data_directory_events_are_kept_in_memory_silently) {
    tp::LogCapture log;
    // An empty path means no file was asked for, so unlike the unwritable directory above this is
    // no failure and leaves no log line.
    tp::JsonlAnalytics sdk({});
    sdk.log_event("one", {{"a", "b"}});
    EXPECT_EQ(sdk.events().size(), 1u);
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
