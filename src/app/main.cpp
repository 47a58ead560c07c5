// tarpeth: the desktop player, or with --headless the runner for tests and automation.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/Recorder.h"
#include "app/ScriptRunner.h"
#ifdef TARPETH_HAVE_PLAYER
#include "app/player/Player.h"
#endif

int main(int argc, char** argv) {
    auto cl = app::parse_command_line(argc, argv);
    if (!cl) return 2;
    if (cl->help) {
        std::fputs(app::usage_text(), stdout);
        return 0;
    }
#ifdef TARPETH_HAVE_PLAYER
    if (!cl->headless) return app::run_player(*cl);
#else
    if (!cl->headless) {
        std::fputs("tarpeth: built without the desktop player; use --headless\n", stderr);
        return 2;
    }
#endif
    app::GameApp game(cl->options);
    // Built before start(), so log lines written while the game starts already go to the runner's
    // output. Declared after game, so it is destroyed first: its destructor still clears a hook on
    // game.
    app::ScriptRunner runner(game, std::cout);
    game.start();
    if (cl->script.empty()) {
        std::fputs("tarpeth: --headless needs --script FILE or --script -\n", stderr);
        return 2;
    }
    std::ifstream file;
    // For "-" the file stays unopened and run() reads standard input instead.
    if (cl->script != "-") {
        file.open(cl->script);
        if (!file) {
            std::fprintf(stderr, "tarpeth: cannot read %s\n", cl->script.c_str());
            return 2;
        }
    }
    // Declared last, so the recorder goes before the runner and the game it was opened on.
    std::unique_ptr<app::Recorder> recorder;
    if (!cl->record.empty() && !(recorder = app::Recorder::open(cl->record, game)))
        return 2;
    return runner.run(cl->script == "-" ? std::cin : file);
}
