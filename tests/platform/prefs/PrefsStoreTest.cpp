/*
 * Checks the preference store from the outside: what it returns after a reopen, and how it starts
 * or keeps going when its file, folder or log cannot be used. Tests that touch the disk plant
 * files in a scratch directory first, then open the store there and compare three things: the
 * values read, the lines logged and the files left behind. A store does its final saving when it
 * is destroyed, so the scopes, the `reset()` calls and the temporaries that end at the semicolon
 * decide when a reopen sees a closed file. The log capture is created or cleared after the setup,
 * so that the setup's own messages do not count.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/prefs/PrefsStore.h"
#include "support/ScratchDir.h"

namespace tp {
namespace {

namespace fs = std::filesystem;
using test::read_bytes;
using test::ScratchDir;
using test::write_bytes;

// Goes through a plain SQLite connection, so a test can put content in the file that the store's
// own calls would not write. An ASSERT that fails here returns from this helper but does not stop
// the test that called it.
void run_sql(const fs::path& db, const std::string& sql) {
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    // The message stays null when the statement succeeds, and sqlite3_free accepts null.
    sqlite3_free(error);
    sqlite3_close(handle);
}

// A real store spread over several pages, closed so that its log is folded into the file.
void fill_store(const ScratchDir& dir) {
    auto store = PrefsStore::open(dir.path());
    // The long keys make the file outgrow the four 4096-byte pages that the overwritten-page case
    // requires. One of them, number 7, is looked up later to show that old content is gone.
    for (int i = 0; i < 400; ++i) store->set_int("padding-padding-padding-" + std::to_string(i), i);
}

TEST(PrefsStore, written_values_survive_reopening_and_unwritten_keys_read_the_callers_default) {
    // The last two keys differ only after their NUL byte. A store that cut keys at the NUL would
    // merge them, and the first would read 43 instead of 42. They are built with an explicit
    // length because a string made from a bare literal would itself stop at the NUL.
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"Cash", 2500},
        {"cash", -7},  // keys are case-sensitive
        {"IAS_ADSlot_0", 0},
        {"", 1},
        {"'); DROP TABLE prefs; --", std::numeric_limits<int32_t>::min()},
        {"Ключ \"✓\"", std::numeric_limits<int32_t>::max()},
        {std::string("a\0b", 3), 42},
        {std::string("a\0c", 3), 43},
    };
    ScratchDir dir;
    LogCapture log;
    {
        auto store = PrefsStore::open(dir.path());
        ASSERT_TRUE(store->persistent());
        // Overwritten by the 2500 in the table below, so the reopened store must hold the second
        // value for the same key.
        store->set_int("Cash", 1);
        for (const auto& [key, value] : cases) store->set_int(key, value);
        EXPECT_EQ(store->get_int("Cash", 0), 2500) << "the later write wins";
    }
    auto store = PrefsStore::open(dir.path());
    ASSERT_TRUE(store->persistent());
    for (const auto& [key, value] : cases) {
        EXPECT_EQ(store->find(key), value) << key;
        EXPECT_EQ(store->get_int(key, 99), value) << key;
        EXPECT_TRUE(store->has_key(key)) << key;
    }
    // Asking twice with different defaults shows that the first default was not stored as the
    // key's value.
    EXPECT_EQ(store->get_int("TotoalWatchedVideos", 0), 0);
    EXPECT_EQ(store->get_int("TotoalWatchedVideos", 10), 10);
    EXPECT_FALSE(store->has_key("TotoalWatchedVideos"));
    EXPECT_EQ(store->find("CASH"), std::nullopt);
    EXPECT_TRUE(log.lines().empty());

    std::vector<std::string> top;
    // This iteration does not descend into folders, so anything the store creates beside its own
    // folder would show up here.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        top.push_back(entry.path().filename().string());
    EXPECT_EQ(top, std::vector<std::string>{"prefs"})
        << "the banner cache clean-up owns the top of the data dir";
}

// One way to spoil the store file. Each `apply` starts from an empty scratch directory and leaves
// the damaged file at `dir.db()`. It is a plain function pointer, so the lambdas cannot capture
// anything.
struct Damage {
    const char* name;
    void (*apply)(const ScratchDir& dir);
};

const Damage kDamages[] = {
    {"text file", [](const ScratchDir& dir) { write_bytes(dir.db(), "Cash=2500\nSound=1\n"); }},
    {"overwritten page header",
     [](const ScratchDir& dir) {
         fill_store(dir);
         std::string bytes = read_bytes(dir.db());
         ASSERT_GT(bytes.size(), 4u * 4096);
         // Offset 8192 is the start of the third 4096-byte page. The first page, with the file's
         // own header, stays intact, so the file still looks like a database when it is opened.
         bytes.replace(2 * 4096, 64, 64, '\xff');
         write_bytes(dir.db(), bytes);
     }},
    {"truncated file",
     [](const ScratchDir& dir) {
         fill_store(dir);
         fs::resize_file(dir.db(), fs::file_size(dir.db()) / 2);
     }},
    {"foreign prefs table",
     [](const ScratchDir& dir) {
         // SQLite creates a missing database file but not a missing folder.
         fs::create_directories(dir.db().parent_path());
         // This is a sound database whose `prefs` table has the wrong columns, so checking the
         // file format alone would not find it.
         run_sql(dir.db(), "CREATE TABLE prefs(name TEXT); INSERT INTO prefs VALUES('Cash');");
     }},
};

TEST(PrefsStore, a_damaged_file_is_moved_aside_unchanged_and_the_game_starts_on_a_fresh_store) {
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        ScratchDir dir;
        damage.apply(dir);
        // Read before the store opens, so the later comparison also catches a change made by
        // opening or checking the file.
        const std::string damaged_bytes = read_bytes(dir.db());
        const fs::path aside = dir.db().string() + ".corrupt-1";
        LogCapture log;
        {
            auto store = PrefsStore::open(dir.path());
            ASSERT_TRUE(store->persistent());
            EXPECT_EQ(store->get_int("Cash", 0), 0);
            EXPECT_FALSE(store->has_key("padding-padding-padding-7"));
            store->set_int("Cash", 25);
        }
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains_part(dir.db().string() + " is damaged (")) << log.lines()[0];
        EXPECT_TRUE(log.contains_part("moved aside to " + aside.string() + "; starting with defaults"));
        // Compared as a bool so that a failure does not print the binary contents.
        EXPECT_TRUE(read_bytes(aside) == damaged_bytes) << "the damaged file is kept as it was";

        log.clear();
        auto reopened = PrefsStore::open(dir.path());
        EXPECT_EQ(reopened->get_int("Cash", 0), 25);
        EXPECT_TRUE(log.lines().empty()) << "the fresh store is not moved aside again";
    }
}

// With `.corrupt-1` taken, the file has to become `.corrupt-2` and its log `.corrupt-2-wal`.
// SQLite finds a log by adding `-wal` to the database name, so the suffix must follow the number
// for the two to stay a pair.
TEST(PrefsStore, moving_aside_takes_the_next_free_name_and_the_write_ahead_log_with_it) {
    ScratchDir dir;
    const std::string db = dir.db().string();
    write_bytes(db + ".corrupt-1", "an earlier damaged file");
    write_bytes(db, "not a database");
    write_bytes(db + "-wal", "the damaged file's log");
    LogCapture log;

    auto store = PrefsStore::open(dir.path());

    EXPECT_TRUE(store->persistent());
    EXPECT_EQ(read_bytes(db + ".corrupt-1"), "an earlier damaged file");
    EXPECT_EQ(read_bytes(db + ".corrupt-2"), "not a database");
    EXPECT_EQ(read_bytes(db + ".corrupt-2-wal"), "the damaged file's log");
    // The semicolon ends the name, so a longer number such as 20 would not match.
    EXPECT_TRUE(log.contains_part("moved aside to " + db + ".corrupt-2;"));
}

// Unlike a damaged file, something that blocks the path is not moved aside: the store gives up on
// the disk, says so in one line and works from memory.
TEST(PrefsStore, an_unusable_data_directory_runs_on_an_in_memory_store_and_leaves_the_files_alone) {
    struct Case {
        const char* name;
        fs::path blocker;  // relative to the data dir; a file, or a directory where the store file goes
        bool is_dir;
    };
    const Case cases[] = {
        {"data dir is a file", "", false},
        {"prefs is a file", "prefs", false},
        {"prefs.db is a directory", "prefs/prefs.db", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir scratch;
        const fs::path data_dir = scratch.path() / "data";
        // Appending an empty path would add a trailing slash, which cannot name a file, so the
        // empty case uses the data directory itself.
        const fs::path blocker = c.blocker.empty() ? data_dir : data_dir / c.blocker;
        if (c.is_dir) {
            // The inner folder shows afterwards that the directory was neither emptied nor
            // replaced.
            fs::create_directories(blocker / "inside");
        } else {
            write_bytes(blocker, "someone else's file");
        }
        LogCapture log;

        auto store = PrefsStore::open(data_dir);

        EXPECT_FALSE(store->persistent());
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains_part("; running on an in-memory store, nothing will be saved"));
        store->set_int("Sound", 0);
        EXPECT_EQ(store->get_int("Sound", 1), 0);
        EXPECT_EQ(store->get_int("Cash", 7), 7);
        if (c.is_dir) {
            EXPECT_TRUE(fs::is_directory(blocker / "inside"));
        } else {
            EXPECT_EQ(read_bytes(blocker), "someone else's file");
        }
    }
}

// Each bad value would turn into a believable number if it were simply narrowed: 4294967296 is
// 2^32 and would wrap to 0, -2147483649 would wrap to 2147483647, and 1.5 would be cut to 1. The
// default of -1 differs from all of these, so a silent conversion is noticed.
TEST(PrefsStore, a_stored_value_that_is_not_a_32_bit_integer_reads_as_the_default_and_the_rest_loads) {
    ScratchDir dir;
    // The temporary store is destroyed at the end of this statement, so it is closed before the
    // SQL below runs.
    PrefsStore::open(dir.path())->set_int("Cash", 5);
    run_sql(
        dir.db(),
        "INSERT INTO prefs VALUES('Big', 4294967296), ('Text', 'abc'), ('Real', 1.5), ('Low', -2147483649)");
    LogCapture log;
    {
        auto store = PrefsStore::open(dir.path());
        ASSERT_TRUE(store->persistent());
        EXPECT_EQ(store->get_int("Cash", 0), 5);
        for (const char* key : {"Big", "Text", "Real", "Low"}) {
            EXPECT_EQ(store->get_int(key, -1), -1) << key;
            EXPECT_TRUE(log.contains_part(std::string("ignoring key \"") + key + "\"")) << key;
        }
        // A key whose stored value was ignored must still accept a new one, which replaces the bad
        // row.
        store->set_int("Big", 3);
    }
    EXPECT_EQ(PrefsStore::open(dir.path())->get_int("Big", 0), 3);
}

// A full disk, played by a file size limit at the size the log already has.
TEST(PrefsStore, a_write_that_cannot_be_saved_is_logged_still_reads_back_and_later_writes_save_again) {
    ScratchDir dir;
    auto store = PrefsStore::open(dir.path());
    store->set_int("Cash", 10);
    const fs::path wal = dir.db().string() + "-wal";
    // The limit below is taken from the log's size, so the log has to exist while the store is
    // open.
    ASSERT_TRUE(fs::exists(wal));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process. Ignored, it lets the write past the limit fail with
    // an error that the store can handle.
    const auto previous_handler = signal(SIGXFSZ, SIG_IGN);
    LogCapture log;
    rlimit full = saved;
    // Only the soft limit is lowered, so it can be raised again without privileges. Any write that
    // would make the log longer now fails.
    full.rlim_cur = fs::file_size(wal);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);

    store->set_int("Cash", 20);

    // The limit covers the whole process, so it is lifted before the checks, where a failing
    // ASSERT would otherwise leave it in place for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous_handler);
    EXPECT_EQ(store->get_int("Cash", 0), 20);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains_part("saving \"Cash\" = 20 to " + dir.db().string() + " failed ("));
    EXPECT_TRUE(store->persistent());

    store->set_int("Cash", 30);
    store.reset();
    EXPECT_EQ(PrefsStore::open(dir.path())->get_int("Cash", 0), 30);
}

// Another process holding the file's write lock (a tool with a transaction open) past the busy
// timeout: the write is kept, later writes queue behind it, and all land once the lock goes, in
// a frame's retry or at close.
TEST(PrefsStore, a_write_that_finds_the_file_locked_is_kept_and_lands_once_the_lock_goes) {
    ScratchDir dir;
    auto store = PrefsStore::open(dir.path());
    store->set_int("Cash", 1);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(dir.db().c_str(), &holder), SQLITE_OK);
    // A second connection in this process conflicts over the lock just as another program would.
    auto hold = [&](const char* sql) {
        ASSERT_EQ(sqlite3_exec(holder, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    };
    LogCapture log;

    // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first statement
    // that writes.
    hold("BEGIN IMMEDIATE");
    store->set_int("Cash", 500);
    EXPECT_TRUE(log.contains_part("saving \"Cash\" = 500 to " + dir.db().string() + " found it busy"));
    store->set_int("Cash", 600);  // queued behind: no second wait, no older value landing later
    store->set_int("Videos", 2);
    // Three writes were made but two are pending: 600 took the place of 500 under the same key.
    EXPECT_EQ(store->pending_writes(), 2u);
    // The argument is a time in seconds. This try at 10.0 fails because the lock is still held,
    // 10.5 is too soon for another, and 11.0, exactly one second later, is allowed.
    store->retry_pending(10.0);
    EXPECT_TRUE(log.contains_part("still busy"));
    hold("COMMIT");
    store->retry_pending(10.5);  // within the second since the last try
    EXPECT_EQ(store->pending_writes(), 2u);
    store->retry_pending(11.0);
    EXPECT_EQ(store->pending_writes(), 0u);
    EXPECT_TRUE(log.contains_part("the kept values are saved"));
    // Read through a second store while the first is still open, so the value must come from the
    // file and not from the first store's memory.
    EXPECT_EQ(PrefsStore::open(dir.path())->get_int("Cash", 0), 600);

    hold("BEGIN IMMEDIATE");
    store->set_int("Cash", 700);
    // The lock goes before the store closes, and no retry runs in between, so closing alone has to
    // save the 700.
    hold("COMMIT");
    store.reset();  // closing saves what is still kept
    auto reopened = PrefsStore::open(dir.path());
    EXPECT_EQ(reopened->get_int("Cash", 0), 700);
    EXPECT_EQ(reopened->get_int("Videos", 0), 2);
    sqlite3_close(holder);
}

// SQLite opens its logs beside the store without looking: a pipe there would hang every start.
TEST(PrefsStore, anything_but_a_file_at_a_log_name_makes_the_store_damaged_and_moved_aside_unopened) {
    for (const char* side : {"-journal", "-wal", "-shm"}) {
        for (const bool pipe : {true, false}) {
            SCOPED_TRACE(std::string(side) + (pipe ? " pipe" : " link"));
            ScratchDir dir;
            PrefsStore::open(dir.path())->set_int("Cash", 5);
            const fs::path planted = dir.db().string() + side;
            // Creating a pipe or a link fails if the name is taken, so any leftover is removed
            // first; removing a missing file is not an error.
            fs::remove(planted);
            // The link points at this file, so a store that opened the log name would reach the
            // user's data through it.
            const fs::path victim = dir.path() / "victim";
            write_bytes(victim, "the user's own file");
            if (pipe) {
                ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0);
            } else {
                fs::create_symlink(victim, planted);
            }
            LogCapture log;
            auto store = PrefsStore::open(dir.path());
            EXPECT_TRUE(store->persistent());
            EXPECT_TRUE(log.contains_part(planted.filename().string() + " is not a regular file"));
            EXPECT_TRUE(log.contains_part("moved aside to " + dir.db().string() + ".corrupt-1"));
            const fs::path aside = dir.db().string() + ".corrupt-1" + side;
            // `is_symlink` looks at the link itself, so this shows that the link was moved and not
            // a copy of its target.
            EXPECT_TRUE(pipe ? fs::is_fifo(aside) : fs::is_symlink(aside));
            EXPECT_EQ(read_bytes(victim), "the user's own file");
            store->set_int("Cash", 9);
            store.reset();
            EXPECT_EQ(PrefsStore::open(dir.path())->get_int("Cash", 0), 9);
        }
    }
}

// SQLite cannot open a file whose name (with "-journal") passes 512 bytes: such a folder is
// refused by name, not run on in memory unseen.
TEST(PrefsStore, a_data_folder_too_long_for_the_store_is_named_as_the_problem) {
    ScratchDir dir;
    // The longest folder that fits has 489 bytes: "/prefs/prefs.db" adds 15 and "-journal" 8,
    // which makes exactly 512. One byte more gives 513 and is refused.
    for (const size_t length : {size_t{489}, size_t{490}, size_t{700}}) {
        SCOPED_TRACE(length);
        fs::path data = dir.path();
        while (data.string().size() < length) {
            // One byte is kept for the separator that `/=` adds, and names stop at 100 characters
            // to stay within the file system's limit for a single name. From a 40-byte start the
            // path grows to 141, 242, 343 and 444, then a 44-character name brings it to 489. If
            // just one byte is left, the path overshoots and the ASSERT below reports it.
            const size_t room = length - data.string().size() - 1;
            data /= std::string(std::min<size_t>(room ? room : 1, 100), 'd');
        }
        ASSERT_EQ(data.string().size(), length);
        const bool fits = length < 490;
        EXPECT_EQ(!PrefsStore::folder_problem(data), fits);
        LogCapture log;
        auto store = PrefsStore::open(data);
        EXPECT_EQ(store->persistent(), fits);
        EXPECT_EQ(store->problem().empty(), fits);
        if (!fits) {
            EXPECT_TRUE(log.contains_part("path is too long")) << store->problem();
        }
    }
}

TEST(PrefsStore, adding_to_a_count_holds_at_the_limits_instead_of_wrapping) {
    auto store = PrefsStore::in_memory();
    const int32_t max = std::numeric_limits<int32_t>::max(), min = std::numeric_limits<int32_t>::min();
    // A missing key counts from zero. In the last case, -1 plus INT64_MIN overflows even 64 bits,
    // so widening the sum before limiting it would not be enough.
    const struct {
        std::optional<int32_t> start;
        int64_t delta;
        int32_t want;
    } cases[] = {
        {std::nullopt, 200, 200}, {max - 100, 200, max}, {max, 1, max}, {min + 1, -5, min}, {5, -3, 2},
        {0, INT64_MAX, max},      {-1, INT64_MIN, min},
    };
    for (const auto& c : cases) {
        // Each case gets a new store, so the one without a start value really has no key.
        store = PrefsStore::in_memory();
        if (c.start) store->set_int("Cash", *c.start);
        EXPECT_EQ(store->add_int("Cash", c.delta), c.want) << c.delta;
        // The returned value and the stored one must agree, so the limit has to be applied before
        // saving.
        EXPECT_EQ(store->get_int("Cash", 0), c.want);
    }
}

}  // namespace
}  // namespace tp
