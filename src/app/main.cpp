// tarpeth: with --headless the runner for tests and automation; without it, the desktop player.
// Built twice: `tarpeth`, which links no SDL, sound, font or GL library so the runner starts fast,
// and hands a player run to `tarpeth-player` beside it (exec, same arguments); and
// `tarpeth-player` (TARPETH_HAVE_PLAYER), which runs either.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include <unistd.h>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/Recorder.h"
#include "app/ScriptRunner.h"
#ifdef TARPETH_HAVE_PLAYER
#include "app/player/Player.h"
#endif

namespace {

#ifndef TARPETH_HAVE_PLAYER
// The player binary next to this one (not one found on PATH).
int exec_player(char** argv) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        std::string path(self, static_cast<size_t>(n));
        path = path.substr(0, path.rfind('/') + 1) + "tarpeth-player";
        if (access(path.c_str(), X_OK) == 0) {
            execv(path.c_str(), argv);
            std::fprintf(stderr, "tarpeth: cannot start %s\n", path.c_str());
            return 2;
        }
    }
    std::fputs("tarpeth: built without the desktop player; use --headless\n", stderr);
    return 2;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    auto cl = app::parse_command_line(argc, argv);
    if (!cl) return 2;
    if (cl->help) {
        std::fputs(app::help_text(), stdout);
        return 0;
    }
    if (cl->version) {
        std::puts(app::version_text().c_str());
        return 0;
    }
#ifdef TARPETH_HAVE_PLAYER
    if (!cl->headless) return app::run_player(*cl);
#else
    if (!cl->headless) return exec_player(argv);
#endif
    app::GameApp game(cl->options);
    app::ScriptRunner runner(game, std::cout);
    game.start();
    if (cl->script.empty()) {
        std::fputs("tarpeth: --headless needs --script FILE or --script -\n", stderr);
        return 2;
    }
    std::ifstream file;
    if (cl->script != "-") {
        file.open(cl->script);
        if (!file) {
            std::fprintf(stderr, "tarpeth: cannot read %s\n", cl->script.c_str());
            return 2;
        }
    }
    std::unique_ptr<app::Recorder> recorder;
    if (!cl->record.empty() && !(recorder = app::Recorder::open(cl->record, game))) return 2;
    return runner.run(cl->script == "-" ? std::cin : file);
}
