// The runner's command table: what a line prints for the commands that read numbers, and how a
// host's own command replaces the runner's.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

#include "app/GameApp.h"
#include "app/ScriptRunner.h"

namespace {

app::AppOptions options() {
    return app::AppOptions{.in_memory_prefs = true};
}

// Each call builds a new runner over the caller's game, so what earlier lines did to the game
// carries over while the runner's own state, such as its exit code, starts afresh. The inner block
// ends the runner before the text it wrote through its reference to out is taken. Pass code only
// when the result of run() matters.
std::string run_lines(app::GameApp& game, const std::string& script, int* code = nullptr) {
    std::ostringstream out;
    {
        app::ScriptRunner runner(game, out);
        std::istringstream in(script);
        const int rc = runner.run(in);
        if (code) *code = rc;
    }
    return out.str();
}

struct ScriptLineCase {
    const char* line;
    // Compared with the whole output, so a row also fails on an extra line or a missing newline.
    const char* printed;  // empty: nothing at all
};

TEST(RunnerCommands, wait_and_frames_read_their_argument_once_for_every_host) {
    // A wrong number of arguments gives the usage line, and a right number with an unusable value
    // gives the line naming the accepted range or kind. The bounds count too: "wait 0" is accepted
    // and prints nothing.
    const ScriptLineCase cases[] = {
        {"wait", "error: usage: wait SECONDS\n"},
        {"wait 1 2", "error: usage: wait SECONDS\n"},
        {"wait x", "error: wait needs a number of seconds from 0 to 86400\n"},
        {"wait -1", "error: wait needs a number of seconds from 0 to 86400\n"},
        {"wait inf", "error: wait needs a number of seconds from 0 to 86400\n"},
        {"wait 1e300", "error: wait needs a number of seconds from 0 to 86400\n"},
        {"frames", "error: usage: frames N\n"},
        {"frames 1.5", "error: frames needs a whole number\n"},
        {"frames -1", "error: frames needs a whole number\n"},
        {"frames 3", ""},
        {"wait 0", ""},
        {"nosuch 1", "error: unknown command nosuch\n"},
        {"place Car 1 2", "error: usage: place NAME X Y Z [YAW]\n"},
        {"place Car 1 2 3", "error: no active object named Car\n"},
        {"# a comment", ""},
        {"echo  The garage   opens", "echo The garage opens\n"},
        {"echo", "echo\n"},
        {"   ", ""},
    };
    app::GameApp game(options());
    for (const auto& c : cases) EXPECT_EQ(run_lines(game, std::string(c.line) + "\n"), c.printed) << c.line;

    // frame_count takes the line already split, and its first word decides the reading: seconds
    // are divided by dt and rounded, frames are taken as they are. With a dt of 0.05, "wait 1"
    // would be 20 frames.
    app::ScriptRunner probe(game, std::cout);
    const double dt = game.options().dt;
    EXPECT_EQ(app::frame_count(probe, {"wait", "1"}, dt), std::lround(1 / dt));
    EXPECT_EQ(app::frame_count(probe, {"frames", "7"}, dt), 7);
    // Neither valid call may mark the runner as failed.
    EXPECT_FALSE(probe.failed());
}

TEST(RunnerCommands, frames_step_the_app_and_a_host_command_replaces_the_runners) {
    app::GameApp game(options());
    game.start();
    std::ostringstream out;
    app::ScriptRunner runner(game, out);
    runner.execute("frames 5");
    runner.execute("time");
    EXPECT_NE(out.str().find("time game="), std::string::npos) << out.str();
    // Five steps of dt must be the whole of the real time, so start() itself may add none.
    const double real = game.engine().time().real_time;
    EXPECT_NEAR(real, 5 * game.options().dt, 1e-9);

    // No valid count is negative, so -1 shows that the handler never ran or got no count.
    long asked = -1;
    // Adding a command under a name already in the table replaces it. This handler only notes the
    // count and never steps the game.
    runner.commands().add("frames", [&](app::ScriptRunner& r, const app::CommandArgs& args) {
        if (auto n = app::frame_count(r, args, game.options().dt)) asked = *n;
    });
    runner.execute("frames 9");
    EXPECT_EQ(asked, 9);
    // Exact equality is right for these doubles: with no step taken the clock must hold the very
    // same value.
    EXPECT_EQ(game.engine().time().real_time, real) << "the replaced command ran no frames";
    EXPECT_EQ(runner.commands().find("tap"), nullptr) << "tap is the player's";
    EXPECT_NE(runner.commands().find("ads"), nullptr) << "modules add their commands";
}

TEST(RunnerCommands, quit_ends_the_run_and_later_lines_do_not_run) {
    app::GameApp game(options());
    game.start();
    // Starts at -1 so that the 0 below can only have come from run().
    int code = -1;
    const std::string out = run_lines(game, "quit\nscene\nnosuch\n", &code);
    // The unknown command would have printed an error line, so this exact match shows that reading
    // stopped at quit.
    EXPECT_EQ(out, "quit:\n");
    EXPECT_EQ(code, 0);
}

}  // namespace
