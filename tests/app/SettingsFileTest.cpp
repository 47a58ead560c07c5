// The settings file, as a table of texts: what each sets, and the one log line a fault gives
// while the rest of the file still applies.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/device/Settings.h"
#include "support/ScratchDir.h"

namespace {

struct Logged {
    std::vector<std::string> lines;
    tp::LogSink previous;
    Logged() {
        previous = tp::set_log_sink([this](std::string_view l) { lines.emplace_back(l); });
    }
    ~Logged() { tp::set_log_sink(std::move(previous)); }
};

// One row: the text to load, the value load_text must return, how many log lines it may cause, and
// a check on the settings it leaves. The return value and the log count are separate because a
// faulty key is logged while the load still succeeds; only text that is not a JSON object makes it
// return false.
struct SettingsCase {
    const char* name;
    const char* json;
    bool loads;
    size_t log_lines;
    std::function<bool(const tp::Settings&)> holds;
};

TEST(SettingsFile, each_text_sets_what_it_names_and_reports_what_it_ignores) {
    // Never loaded into, so rows can check that a value was kept without repeating it here. The
    // lambdas hold it by reference, so it has to outlive the table.
    const tp::Settings defaults;
    const SettingsCase cases[] = {
        {"empty object keeps every default", "{}", true, 0,
         [&](const tp::Settings& s) { return s.store_page_url == defaults.store_page_url; }},
        {"a top-level string", R"({"store_page_url": "https://x.test/p"})", true, 0,
         [](const tp::Settings& s) { return s.store_page_url == "https://x.test/p"; }},
        {"nested advert ids", R"({"ads": {"banner_ids": ["a", "b", "c"], "app_open_id": "o"}})", true, 0,
         [](const tp::Settings& s) { return s.ads.banner_ids[2] == "c" && s.ads.app_open_id == "o"; }},
        {"the ad network", R"({"ad_network": {"fill": false, "latency_seconds": 2, "reward_seconds": 0.5}})",
         true, 0,
         [](const tp::Settings& s) {
             return !s.ad_network.fill && s.ad_network.latency_seconds == 2 &&
                    s.ad_network.reward_seconds == 0.5;
         }},
        {"an unknown key is reported, the rest applies",
         R"({"nope": 1, "privacy_site_url": "https://p.test/"})", true, 1,
         [](const tp::Settings& s) { return s.privacy_site_url == "https://p.test/"; }},
        {"a wrong type keeps the default", R"({"store_page_url": 5})", true, 1,
         [&](const tp::Settings& s) { return s.store_page_url == defaults.store_page_url; }},
        {"traffic and jobs", R"({"traffic": 0, "jobs": "off"})", true, 0,
         [](const tp::Settings& s) { return s.traffic == 0 && !s.jobs; }},
        {"too much traffic, jobs neither on nor off: both kept", R"({"traffic": 500, "jobs": "maybe"})", true,
         2, [](const tp::Settings& s) { return s.traffic == -1 && s.jobs; }},
        {"traffic as text is kept", R"({"traffic": "30"})", true, 1,
         [](const tp::Settings& s) { return s.traffic == -1; }},
        {"not JSON keeps every default", "{nope", false, 1,
         [&](const tp::Settings& s) { return s.promo_feed_url == defaults.promo_feed_url; }},
        {"not an object keeps every default", "[1, 2]", false, 1,
         [&](const tp::Settings& s) { return s.promo_feed_url == defaults.promo_feed_url; }},
    };
    // For example, traffic 500 with jobs "maybe" returns true, logs two lines, one for each
    // refused value, and leaves traffic at -1 and jobs on.
    for (const auto& c : cases) {
        // Both are new for each row, and the capture comes before the load: the count starts at
        // zero and no value set by an earlier row can satisfy a later check.
        tp::LogCapture log;
        tp::Settings s;
        EXPECT_EQ(s.load_text(c.json), c.loads) << c.name;
        // The first logged line is added to the failure message only if there is one, since
        // indexing an empty list would be undefined.
        EXPECT_EQ(log.lines().size(), c.log_lines)
            << c.name << ": " << (log.lines().empty() ? "" : log.lines()[0]);
        EXPECT_TRUE(c.holds(s)) << c.name;
    }
}

TEST(SettingsFile, a_missing_or_unreadable_file_is_one_log_line_and_the_defaults) {
    tp::test::ScratchDir dir;
    tp::LogCapture log;
    // The same object goes through every load in this test, so the last one also shows that
    // refused files do not stop a later good file from applying.
    tp::Settings s;
    EXPECT_FALSE(s.load_file(dir.path() / "absent.json"));
    // An ASSERT, because the next line indexes the first entry.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("absent.json"), std::string::npos) << log.lines()[0];

    // Read only as a regular file of at most 1 MiB: a device or a pipe would never end.
    std::ofstream(dir.path() / "big.json") << "{\"show_fps\": true," << std::string(1 << 20, ' ') << "}";
    // big.json holds 1048576 spaces plus the 19 characters around them, so it is just over the
    // limit of 1048576 bytes.
    for (const char* file : {"/dev/zero", "big.json"}) {
        // Drops the line left by the previous load, so that the count below belongs to this file
        // alone.
        log.clear();
        // Joining a path with an absolute one yields the absolute one, so the first round opens
        // /dev/zero itself and the second the file in the scratch directory.
        EXPECT_FALSE(s.load_file(dir.path() / file)) << file;
        ASSERT_EQ(log.lines().size(), 1u) << file;
        EXPECT_TRUE(log.contains_part("not a regular file") || log.contains_part("larger than 1 MiB"))
            << log.lines()[0];
    }
    // The oversized text begins by turning show_fps on, and a refused file must leave no such
    // value behind.
    EXPECT_FALSE(s.show_fps);

    std::ofstream(dir.path() / "good.json") << R"({"promo_feed_url": "http://127.0.0.1:1/feed.json"})";
    EXPECT_TRUE(s.load_file(dir.path() / "good.json"));
    EXPECT_EQ(s.promo_feed_url, "http://127.0.0.1:1/feed.json");
}

}  // namespace
