// tarpeth: with --headless the runner for tests and automation; without it, the desktop player.
// Built twice: `tarpeth`, which links no SDL, sound, font or GL library so the runner starts fast,
// and hands a player run to `tarpeth-player` beside it (exec, same arguments); and
// `tarpeth-player` (TARPETH_HAVE_PLAYER), which runs either.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/Recorder.h"
#include "app/ScriptRunner.h"
#include "platform/core/Log.h"
#include "platform/device/DataDirLock.h"
#include "platform/device/Device.h"
#include "platform/prefs/PrefsStore.h"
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

#ifndef __EMSCRIPTEN__  // the page's storage is the browser's, one origin's
// The data folder this run keeps to itself (the lock lives as long as the run), or why it cannot
// have one: no folder to be had, a path the store cannot open, or another copy already on it.
std::optional<std::string> claim_data_dir(app::AppOptions& options, std::unique_ptr<tp::DataDirLock>& lock) {
    if (options.data_dir.empty()) options.data_dir = tp::default_data_dir();
    if (options.data_dir.empty())
        return "no data folder: HOME is not an absolute path and the user has no home in the password "
               "database; pass --data-dir DIR";
    std::error_code ec;
    std::filesystem::create_directories(options.data_dir, ec);
    if (ec) return "cannot make the data folder " + options.data_dir.string() + " (" + ec.message() + ")";
    if (auto problem = tp::PrefsStore::folder_problem(options.data_dir)) return problem;
    auto taken = tp::DataDirLock::acquire(options.data_dir);
    if (taken.held_elsewhere) return taken.message;
    // A folder that cannot hold the lock cannot hold a writable store either: the store says so.
    lock = std::move(taken.lock);
    return std::nullopt;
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
#ifndef TARPETH_HAVE_PLAYER
    if (!cl->headless) return exec_player(argv);
#endif
    if (cl->headless && cl->script.empty()) {
        std::fputs("tarpeth: --headless needs --script FILE or --script -\n", stderr);
        return 2;
    }
    std::unique_ptr<tp::DataDirLock> lock;
#ifndef __EMSCRIPTEN__
    if (auto problem = claim_data_dir(cl->options, lock)) {
        std::fprintf(stderr, "tarpeth: %s\n", tp::printed_line(*problem).c_str());
#ifdef TARPETH_HAVE_PLAYER
        if (!cl->headless) app::show_message_box(*cl, true, *problem);
#endif
        return 2;
    }
#endif
#ifdef TARPETH_HAVE_PLAYER
    if (!cl->headless) return app::run_player(*cl);
#endif
    app::GameApp game(cl->options);
    app::ScriptRunner runner(game, std::cout);
    game.start();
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
