// The command line as a table: each argument list, whether it is taken, and what it sets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

// A table of argument lists is run through the real parser, which gives back either a filled
// command line or nothing. The helper turns each list into the argc and argv form of a main
// function. Accepted rows bring a check of the fields they set, and refused rows bring a null
// check, so one loop can serve both.
std::optional<app::CommandLine> parse(std::vector<std::string> args) {
    // The parser expects the program's name in front. It is put in before any pointer is taken,
    // because inserting can move the strings.
    args.insert(args.begin(), "tarpeth");
    std::vector<char*> argv;
    // These pointers refer to the strings held by args, which must stay unchanged until the parser
    // returns.
    for (auto& a : args) argv.push_back(a.data());
    return app::parse_command_line(static_cast<int>(argv.size()), argv.data());
}

struct LineCase {
    std::vector<std::string> args;
    std::function<bool(const app::CommandLine&)> holds;  // null: the line is refused
};

TEST(CommandLine, each_option_sets_its_field_and_bad_values_are_refused) {
    const app::AppOptions defaults;
    // The bad values sit beside good ones to mark the limits: a step of 1 is taken but 0 and 1.5
    // are not. A number or size with something left over, such as 12x or 720x1280x, is refused and
    // not cut short, and an option without its value is refused too.
    const LineCase cases[] = {
        {{},
         [&](const app::CommandLine& c) {
             return !c.headless && c.script.empty() && c.options.seed == defaults.seed;
         }},
        {{"--headless", "--script", "-"},
         [](const app::CommandLine& c) { return c.headless && c.options.headless && c.script == "-"; }},
        {{"--data-dir", "/tmp/x", "--settings", "s.json"},
         [](const app::CommandLine& c) {
             return c.options.data_dir == "/tmp/x" && c.options.settings_file == "s.json";
         }},
        {{"--dt", "0.05"}, [](const app::CommandLine& c) { return c.options.dt == 0.05; }},
        {{"--dt", "1"}, [](const app::CommandLine& c) { return c.options.dt == 1.0; }},
        {{"--seed", "7"}, [](const app::CommandLine& c) { return c.options.seed == 7u; }},
        {{"--screen", "720x1280"},
         [](const app::CommandLine& c) { return c.options.screen == glm::ivec2(720, 1280); }},
        {{"--help"}, [](const app::CommandLine& c) { return c.help; }},
        {{"-h"}, [](const app::CommandLine& c) { return c.help; }},
        {{"--version"}, [](const app::CommandLine& c) { return c.version; }},
        {{"--dt", "0"}, nullptr},
        {{"--dt", "1.5"}, nullptr},
        {{"--dt", "x"}, nullptr},
        {{"--dt"}, nullptr},
        {{"--seed", "-1"}, nullptr},
        {{"--seed", "12x"}, nullptr},
        {{"--screen", "100x100"}, nullptr},
        {{"--screen", "720x1280x"}, nullptr},
        {{"--script"}, nullptr},
        {{"--fullscreen"}, nullptr},
        {{"headless"}, nullptr},
    };
    for (const auto& c : cases) {
        // Joins the arguments into one text, so a failure names the row it came from.
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        const auto parsed = parse(c.args);
        if (!c.holds) {
            EXPECT_FALSE(parsed) << line;
            continue;
        }
        // Must stop the test on a refusal, since the check on the next line dereferences the
        // result.
        ASSERT_TRUE(parsed) << line;
        EXPECT_TRUE(c.holds(*parsed)) << line;
    }
}

TEST(CommandLine, help_names_every_option_and_environment_variable) {
    const std::string help = app::help_text();
    for (const char* word :
         {"--headless", "--script", "--data-dir", "--settings", "--dt", "--seed", "--screen", "--version",
          "--help", "TARPETH_WINDOW", "TARPETH_FPS", "TARPETH_FONT_DIR", "TARPETH_DRAW_UI_ONLY",
          "TARPETH_FRAME_STATS", "XDG_DATA_HOME", "SDL_VIDEODRIVER", "F11"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix and leaves the rest of the version text free.
    EXPECT_EQ(app::version_text().rfind("tarpeth ", 0), 0u);
}

}  // namespace
