// What the game does before it runs: one copy per data folder, the default folder from the
// environment, and the folders and command lines it refuses with code 2 and a clear line.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "app/GameApp.h"
#include "app/ScriptRunner.h"
#include "platform/device/DataDirLock.h"
#include "platform/device/Device.h"
#include "support/RunBinary.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using tp::test::run_command;
using tp::test::ScratchDir;

// The script line travels through a pipe, since `--script -` reads the script from standard input.
// Both the line and the path are wrapped in single quotes for the shell, so neither may contain
// one. The default line doubles as a marker: "echo ran" shows up in the captured output if the
// script got to run.
std::string tarpeth_headless(const fs::path& data, const std::string& script_line = "echo ran") {
    return "echo '" + script_line + "' | " + std::string(tp::test::kTarpethBinary) +
           " --headless --data-dir '" + data.string() + "' --script -";
}

TEST(Startup, a_second_copy_on_one_data_folder_is_refused_with_code_2_until_the_first_is_gone) {
    ScratchDir dir;
    const fs::path data = dir.path() / "data";
    // The test process itself plays the first copy, which is why the refusal below must name
    // getpid().
    auto first = tp::DataDirLock::acquire(data);
    ASSERT_TRUE(first.lock) << first.message;
    // This attempt's result is dropped at the end of the statement. The command that follows must
    // still be refused, so a failed attempt may not let go of the lock that `first` holds.
    EXPECT_TRUE(tp::DataDirLock::acquire(data).held_elsewhere) << "a second lock in this process too";

    auto r = run_command(tarpeth_headless(data));
    EXPECT_EQ(r.exit_code, 2) << r.output;
    EXPECT_NE(r.output.find("another copy of the game (process " + std::to_string(getpid()) +
                            ") is already running on the data folder " + data.string()),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("echo ran"), std::string::npos) << "nothing ran";
    // The player is not built in every configuration, so its half of the check runs when the
    // binary is there. The offscreen driver lets it start without a display.
    const std::string player = std::string(TARPETH_BINARY_DIR) + "/src/app/tarpeth-player";
    if (fs::exists(player)) {
        r = run_command("SDL_VIDEODRIVER=offscreen " + player + " --data-dir '" + data.string() + "'");
        EXPECT_EQ(r.exit_code, 2) << r.output;
        EXPECT_NE(r.output.find("is already running"), std::string::npos) << r.output;
    }

    // `first` would otherwise live to the end of the test. The same command then succeeds, which
    // shows that the held lock was the reason for the refusal and not the folder or the command
    // line.
    first.lock.reset();
    r = run_command(tarpeth_headless(data));
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("echo ran"), std::string::npos) << r.output;
}

// Planted in the data folder: a pipe at the lock's name is not waited on, a link in place of the
// store's folder is not written through.
TEST(Startup, a_pipe_or_a_linked_folder_at_the_lock_is_neither_waited_on_nor_written_through) {
    ScratchDir dir;
    const fs::path piped = dir.path() / "piped", linked = dir.path() / "linked",
                   outside = dir.path() / "outside";
    fs::create_directories(piped / "prefs");
    // Opening a pipe for reading or writing alone normally blocks until the other end is opened.
    // Nobody opens it here, so an acquire that waited would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((piped / "prefs" / "running.lock").c_str(), 0600), 0);
    fs::create_directories(outside);
    fs::create_directories(linked);
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // anything tries the lock. The file has the lock's own name, so a lock taken through the link
    // would land on it.
    std::ofstream(outside / "running.lock") << "the user's own file";
    fs::create_directory_symlink(outside, linked / "prefs");
    for (const fs::path& data : {piped, linked}) {
        SCOPED_TRACE(data.filename().string());
        const auto taken = tp::DataDirLock::acquire(data);
        EXPECT_FALSE(taken.lock);
        // A lock that cannot be taken is reported apart from one that another copy holds: the
        // player must not be told that the game is already running.
        EXPECT_FALSE(taken.held_elsewhere);
        EXPECT_NE(taken.message.find("cannot take the lock"), std::string::npos) << taken.message;
    }
    EXPECT_EQ(tp::test::read_bytes(outside / "running.lock"), "the user's own file");
}

TEST(Startup, a_folder_or_command_line_the_game_cannot_run_on_is_refused_with_code_2_and_why) {
    ScratchDir dir;
    // Each pass adds 91 characters, a slash and a 90-letter name, until the path has at least 600:
    // from 40 characters it takes seven passes and ends at 677. Each added name stays well below
    // the usual limit of 255, so it is the length of the whole path that is refused.
    std::string long_dir = dir.path().string();
    while (long_dir.size() < 600) long_dir += "/" + std::string(90, 'l');
    std::ofstream(dir.path() / "a-file") << "x";
    const fs::path recording = dir.path() / "rec.tarpeth";
    std::ofstream(recording) << "echo from the recording\n";
    const std::string bin = tp::test::kTarpethBinary;
    // In the last case one file is both standard input and the target of --record. Opening it for
    // writing before the refusal would empty the script that is about to be read.
    const struct {
        const char* name;
        std::string command;
        const char* says;
    } cases[] = {
        {"a path too long for the store", tarpeth_headless(long_dir),
         "path is too long to keep the saved game in"},
        {"a data folder that is a file", tarpeth_headless(dir.path() / "a-file"),
         "cannot make the data folder"},
        {"standard input from the recording",
         bin + " --headless --data-dir '" + (dir.path() / "d").string() + "' --script - --record '" +
             recording.string() + "' < '" + recording.string() + "'",
         "is the script itself (standard input)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = run_command(c.command);
        EXPECT_EQ(r.exit_code, 2) << r.output;
        // All three refusals share code 2, so the message is what tells that the right check
        // stopped the run.
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    EXPECT_EQ(tp::test::read_bytes(recording), "echo from the recording\n") << "the recording's file is kept";
}

// The frames retry a write another process's lock held up: it lands while the game runs, not
// only at close.
TEST(BusyStore, a_write_held_up_by_another_process_lands_a_second_of_frames_later) {
    ScratchDir dir;
    app::GameApp game(app::AppOptions{.data_dir = dir.path()});
    std::ostringstream out;
    app::ScriptRunner runner(game, out);
    game.start();
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "prefs" / "prefs.db").c_str(), &holder), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, where a plain BEGIN would wait for the
    // first write. This second connection stands in for the other process, and while it is open
    // the game's own connection cannot write.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    runner.execute("prefs Cash 500");
    // Everything runs on one thread, so the COMMIT below cannot come until execute returns. The
    // write therefore has to be queued rather than waited for.
    ASSERT_EQ(game.prefs().pending_writes(), 1u) << out.str();
    ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    runner.execute("wait 1.1");
    EXPECT_EQ(game.prefs().pending_writes(), 0u) << out.str();
    // A separate store reads the value while `game` is still alive, so 500 has to come from the
    // disk and not from the game's memory or from a save at close. The fallback of 0 cannot be
    // mistaken for it.
    EXPECT_EQ(tp::PrefsStore::open(dir.path())->get_int("Cash", 0), 500);
    sqlite3_close(holder);
}

// The environment, as the XDG rules read it: relative values are ignored, the home comes from the
// password database when HOME does not give one.
TEST(DataFolder, the_default_follows_the_xdg_rules_and_the_password_database) {
    const passwd* pw = getpwuid(getuid());
    ASSERT_TRUE(pw && pw->pw_dir);
    // getpwuid returns storage that a later call may overwrite, so the path is copied out before
    // default_data_dir runs.
    const fs::path db_home = fs::path(pw->pw_dir) / ".local" / "share" / "tarpeth";
    // A null and an empty string are separate cases, unset and set to nothing. With
    // "relative/data" and "/h" the first value is passed over and the home gives
    // /h/.local/share/tarpeth; with "relative/data" and "" both are passed over and the database's
    // home is used.
    const struct {
        const char* xdg;   // null: unset
        const char* home;  // null: unset
        fs::path want;
    } cases[] = {
        {"/x/data", "/h", "/x/data/tarpeth"},  {"relative/data", "/h", "/h/.local/share/tarpeth"},
        {"", "/h", "/h/.local/share/tarpeth"}, {nullptr, nullptr, db_home},
        {nullptr, "relative-home", db_home},   {"relative/data", "", db_home},
    };
    // The values are copied into strings because the pointers from getenv may not survive the
    // setenv and unsetenv calls below.
    const std::optional<std::string> saved_xdg =
        getenv("XDG_DATA_HOME") ? std::optional<std::string>(getenv("XDG_DATA_HOME")) : std::nullopt;
    const std::optional<std::string> saved_home =
        getenv("HOME") ? std::optional<std::string>(getenv("HOME")) : std::nullopt;
    auto put = [](const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); };
    for (const auto& c : cases) {
        put("XDG_DATA_HOME", c.xdg);
        put("HOME", c.home);
        // EXPECT rather than ASSERT: a failed case must not return from the test before the
        // environment is put back. The environment belongs to the whole process, so later tests
        // and the commands they start would inherit the changes.
        EXPECT_EQ(tp::default_data_dir(), c.want)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
    put("XDG_DATA_HOME", saved_xdg ? saved_xdg->c_str() : nullptr);
    put("HOME", saved_home ? saved_home->c_str() : nullptr);
}

// A relative XDG_DATA_HOME and a working folder deleted under the game: the data lands in the home.
TEST(DataFolder, a_deleted_working_folder_and_a_relative_xdg_value_neither_abort_nor_write_there) {
    ScratchDir dir;
    fs::create_directories(dir.path() / "gone");
    // The shell enters the folder before removing it, so the game starts in a working folder that
    // no longer exists and a relative path has nothing to be resolved against. Without --data-dir
    // the game has to work out its default folder, and the prefs line gives it something to save
    // there.
    const auto r =
        run_command("cd '" + (dir.path() / "gone").string() + "' && rmdir ../gone && echo 'prefs Cash 5' | " +
                    "XDG_DATA_HOME=rel HOME='" + dir.path().string() + "' " + tp::test::kTarpethBinary +
                    " --headless --script -");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(fs::exists(dir.path() / ".local" / "share" / "tarpeth" / "prefs" / "prefs.db")) << r.output;
}

}  // namespace
