// Files planted in the data directory by someone else: links and pipes at the names the game
// writes or reads, a package list that never ends, store files of another shape, a store that
// cannot be written, and files of the user's beside the banner cache.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/core/Log.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/PackageLister.h"
#include "support/ScratchDir.h"
#include "promo/BannerCache.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tp::test::read_bytes;
using tp::test::ScratchDir;
using tp::test::write_bytes;

// The data directory and, beside it, a folder standing for everything outside it.
struct World {
    // Must stay the first member: the two paths below are built from it, and members are
    // initialised in the order they are declared.
    ScratchDir scratch;
    fs::path data = scratch.path() / "data";
    fs::path outside = scratch.path() / "outside";
    World() {
        fs::create_directories(data);
        fs::create_directories(outside);
    }
    // Writes the file anew on each call and returns its path. The default text is what later
    // checks compare with, so a write that went through a link would show as changed bytes.
    fs::path victim(const std::string& bytes = "the user's own file") const {
        write_bytes(outside / "victim", bytes);
        return outside / "victim";
    }
};

void make_fifo(const fs::path& p) {
    // The parent is made first because some cases plant a pipe in a folder that nothing has
    // created yet.
    fs::create_directories(p.parent_path());
    // Opening a pipe normally waits for someone at the other end, so code that opened this one
    // without care would hang the test and not just fail it.
    ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0) << p;
}

TEST(BannerCacheFiles, a_link_or_a_pipe_at_a_cache_name_is_neither_written_through_nor_waited_on) {
    World w;
    game::BannerCache cache(w.data);
    const fs::path victim = w.victim();
    fs::create_symlink(victim, w.data / "banner_1.png");
    make_fifo(w.data / "banner_2.png");
    fs::create_symlink(w.outside / "created", w.data / "banner_3.png");  // a link to nothing yet

    for (const char* name : {"banner_1.png", "banner_2.png", "banner_3.png"}) {
        SCOPED_TRACE(name);
        const fs::path file = w.data / name;
        std::string error, bytes;
        // Something does lie at the name, but the cache counts only a regular file of its own as
        // existing.
        EXPECT_FALSE(cache.exists(file));
        EXPECT_FALSE(cache.write(file, "PNG bytes", error));
        EXPECT_NE(error.find("is not a regular file; left alone"), std::string::npos) << error;
        EXPECT_FALSE(cache.read(file, 1 << 20, bytes, error));
        EXPECT_FALSE(cache.touch(file, error));
        // Refusing is not enough: the planted entry must still be there, neither deleted nor
        // replaced by a regular file.
        EXPECT_TRUE(fs::is_symlink(file) || fs::is_fifo(file));
    }
    EXPECT_EQ(read_bytes(victim), "the user's own file");
    // Writing through the third link would have created its target, so the absence of that file
    // shows that the link was not followed.
    EXPECT_FALSE(fs::exists(w.outside / "created"));

    // A plain write lands in full, with nothing of its own left beside it but the record.
    std::string error, bytes;
    ASSERT_TRUE(cache.write(w.data / "banner_4.png", "PNG bytes", error)) << error;
    ASSERT_TRUE(cache.read(w.data / "banner_4.png", 1 << 20, bytes, error)) << error;
    EXPECT_EQ(bytes, "PNG bytes");
    // The content is 9 bytes and the limit 4, so the read fails as a whole and does not return a
    // shortened file.
    EXPECT_FALSE(cache.read(w.data / "banner_4.png", 4, bytes, error));
    // The record has the same name as the banner. Counting the entries as well as naming them
    // would expose a temporary file left over from the write.
    int entries = 0;
    for (const auto& e : fs::directory_iterator(w.data / game::BannerCache::kRecordFolder)) {
        EXPECT_EQ(e.path().filename(), "banner_4.png");
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST(BannerCacheFiles, a_linked_record_folder_stops_the_write_and_nothing_lands_outside) {
    World w;
    // The link is planted before the cache is created, so the cache meets it as an existing folder
    // that leads outside.
    fs::create_directory_symlink(w.outside, w.data / game::BannerCache::kRecordFolder);
    game::BannerCache cache(w.data);
    std::string error;
    EXPECT_FALSE(cache.write(w.data / "banner_1.png", "PNG bytes", error));
    // The banner is held back as well: a file without its record could not later be told from one
    // of the user's.
    EXPECT_FALSE(fs::exists(w.data / "banner_1.png"));
    EXPECT_TRUE(fs::is_empty(w.outside));
}

TEST(BannerCacheFiles, the_clean_up_deletes_only_old_files_the_cache_wrote) {
    World w;
    game::BannerCache cache(w.data);
    const auto now = fs::file_time_type::clock::now();
    // The cache's clock is frozen at the moment used for the file times below, so the ages are
    // exact however long the test takes.
    cache.now = [now] { return now; };
    std::string error;
    for (const char* name : {"banner_42.png", "banner_43.png"}) ASSERT_TRUE(cache.write(w.data / name, "x", error));
    // Written without the cache, so these have no record, though two of them are PNG files and one
    // also has a number in its name.
    for (const char* name : {"notes.txt", "photo.png", "holiday_2019.png"}) write_bytes(w.data / name, "mine");
    // The user's files are made just as old as the banner to be deleted, so age alone would
    // condemn all four. What saves three of them is the missing record.
    for (const char* name : {"banner_42.png", "notes.txt", "photo.png", "holiday_2019.png"})
        fs::last_write_time(w.data / name, now - 40 * 24h);
    // At 29 days this banner is kept and at 40 days the other is deleted, which places the age
    // limit between the two.
    fs::last_write_time(w.data / "banner_43.png", now - 29 * 24h);

    // Starts at a value that the clean-up cannot count to, so the 1 below must have been written
    // by the call.
    int deleted = -1;
    EXPECT_EQ(cache.clean_old_files(&deleted), game::BannerCache::CleanResult::Cleaned);
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(fs::exists(w.data / "banner_42.png"));
    // The record goes together with its file. If it stayed behind, a later file of the user's with
    // the same name would be taken for the cache's own.
    EXPECT_FALSE(fs::exists(w.data / game::BannerCache::kRecordFolder / "banner_42.png"));
    for (const char* name : {"banner_43.png", "notes.txt", "photo.png", "holiday_2019.png"})
        EXPECT_TRUE(fs::exists(w.data / name)) << name;

    // A user's file that comes to carry a cache name later is still not the cache's to delete.
    write_bytes(w.data / "banner_42.png", "mine now");
    fs::last_write_time(w.data / "banner_42.png", now - 40 * 24h);
    cache.clean_old_files(&deleted);
    // The name and the age both fit, but the record was removed with the first banner_42.png, so
    // nothing is deleted.
    EXPECT_EQ(deleted, 0);
    EXPECT_TRUE(fs::exists(w.data / "banner_42.png"));
}

TEST(AnalyticsFile, a_link_or_a_pipe_at_the_events_file_or_folder_is_refused_with_one_line) {
    struct Case {
        const char* name;
        std::function<void(const World&)> plant;
    };
    const Case cases[] = {
        {"link to a file", [](const World& w) {
             fs::create_directories(w.data / "analytics");
             fs::create_symlink(w.victim(), w.data / "analytics" / "events.jsonl");
         }},
        {"link to nothing", [](const World& w) {
             fs::create_directories(w.data / "analytics");
             fs::create_symlink(w.outside / "victim", w.data / "analytics" / "events.jsonl");
         }},
        {"linked folder", [](const World& w) { fs::create_directory_symlink(w.outside, w.data / "analytics"); }},
        {"pipe", [](const World& w) { make_fifo(w.data / "analytics" / "events.jsonl"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        // Planted before the SDK is made, so the link or pipe is already there when it first looks
        // for its file.
        c.plant(w);
        // Only the link to a file has a victim at this point. In the other cases the file must
        // still be absent at the end.
        const bool had_victim = fs::exists(w.outside / "victim");
        tp::LogCapture log;
        tp::JsonlAnalytics sdk(w.data);
        sdk.log_event("one", {});
        sdk.log_event("two", {});
        // Two events but one line: the refusal is reported once and not for each event, while both
        // events are still kept in memory.
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains_part("events are kept in memory only"));
        EXPECT_EQ(sdk.events().size(), 2u);
        if (had_victim) {
            EXPECT_EQ(read_bytes(w.outside / "victim"), "the user's own file");
        } else {
            EXPECT_FALSE(fs::exists(w.outside / "victim"));
        }
        // Matters for the linked folder, where following the link would have put the events file
        // outside under its own name.
        EXPECT_FALSE(fs::exists(w.outside / "events.jsonl"));
    }
}

TEST(PackageList, only_a_regular_file_of_at_most_1_MiB_is_read) {
    World w;
    make_fifo(w.data / "fifo");
    // One byte over the limit of 1 << 20, or 1048576 bytes.
    write_bytes(w.data / "big", std::string((1 << 20) + 1, 'x'));
    // The package line is 14 bytes with its newline and the filler makes up the rest, so the file
    // is exactly 1048576 bytes and must still be read. The filler line adds no package to the
    // answer.
    write_bytes(w.data / "edge", "com.quillon.a\n" + std::string((1 << 20) - 14, '#'));
    write_bytes(w.data / "apps", "com.quillon.a\n");
    fs::create_symlink(w.data / "apps", w.data / "link");
    struct Case {
        fs::path file;
        const char* answer;
        // Null where the list is read without trouble, and then the log must stay empty.
        const char* line;
    };
    // The answer puts a comma after each name, the last one too. /dev/zero never ends, so it has
    // to be refused for its kind before its size could matter. A link is followed here, unlike one
    // at the names that the game writes itself.
    const Case cases[] = {
        {w.data / "fifo", "", "(not a regular file); no installed packages"},
        {"/dev/zero", "", "(not a regular file); no installed packages"},
        {w.data / "big", "", "(larger than 1 MiB); no installed packages"},
        {w.data / "missing", "", "(No such file or directory); no installed packages"},
        {w.data / "edge", "com.quillon.a,", nullptr},
        {w.data / "link", "com.quillon.a,", nullptr},  // the user's own choice of file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        tp::LogCapture log;
        EXPECT_EQ(tp::PackageLister(c.file).GetPackageList("com.quillon."), c.answer);
        if (c.line) {
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_TRUE(log.contains_part(c.line)) << log.lines()[0];
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

// Runs one or more statements on a database that is created if it does not exist. The handle is
// closed before returning, so the caller can read the file's bytes or open the store on it.
void run_sql(const fs::path& db, const std::string& sql) {
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // Freeing a null pointer does nothing here, so the case without an error needs no branch.
    sqlite3_free(error);
    sqlite3_close(handle);
}

TEST(PrefsFile, a_link_or_a_pipe_at_the_store_runs_in_memory_and_leaves_link_and_target_alone) {
    struct Case {
        const char* name;
        std::function<void(const World&)> plant;
        // True where the target is an empty file. SQLite takes such a file for a new, empty
        // database, so opening through the link would succeed and write tables into it; its bytes
        // must therefore still be empty afterwards.
        bool target_empty_db;
    };
    const Case cases[] = {
        {"link to an empty file", [](const World& w) {
             fs::create_directories(w.data / "prefs");
             fs::create_symlink(w.victim(""), w.data / "prefs" / "prefs.db");
         }, true},
        {"link to nothing", [](const World& w) {
             fs::create_directories(w.data / "prefs");
             fs::create_symlink(w.outside / "victim", w.data / "prefs" / "prefs.db");
         }, false},
        {"linked folder", [](const World& w) { fs::create_directory_symlink(w.outside, w.data / "prefs"); }, false},
        {"pipe", [](const World& w) { make_fifo(w.data / "prefs" / "prefs.db"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        c.plant(w);
        tp::LogCapture log;
        auto store = tp::PrefsStore::open(w.data);
        EXPECT_FALSE(store->persistent());
        // One line at opening, and still one after the write further down: a store in memory
        // accepts values without complaining about each.
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains_part("running on an in-memory store, nothing will be saved"));
        store->set_int("Cash", 3);
        EXPECT_EQ(store->get_int("Cash", 0), 3);
        EXPECT_EQ(log.lines().size(), 1u);
        if (c.target_empty_db) {
            EXPECT_EQ(read_bytes(w.outside / "victim"), "");
        }
        EXPECT_FALSE(fs::exists(w.outside / "prefs.db"));
        // SQLite's write-ahead log lies beside the database it belongs to, so such a file here
        // would show that the link had been followed even if the target looked untouched.
        EXPECT_FALSE(fs::exists(w.outside / "victim-wal"));
        // For the linked folder the link is the prefs folder itself and nothing lies inside it,
        // which is why both paths are tested.
        EXPECT_TRUE(fs::is_symlink(w.data / "prefs" / "prefs.db") || fs::is_symlink(w.data / "prefs") ||
                    fs::is_fifo(w.data / "prefs" / "prefs.db"));
    }
}

TEST(PrefsFile, a_table_of_another_shape_is_moved_aside_and_later_writes_hold) {
    const char* shapes[] = {
        "CREATE TABLE prefs(key TEXT, value INTEGER)",  // no key constraint: later writes would be lost
        "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT)",
        "CREATE TABLE prefs(key BLOB PRIMARY KEY, value INTEGER)",
        "CREATE TABLE prefs(key TEXT, value INTEGER, PRIMARY KEY(key, value))",
        "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER, extra INTEGER)",
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
        "CREATE TRIGGER t AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END",
    };
    for (const char* shape : shapes) {
        SCOPED_TRACE(shape);
        ScratchDir dir;
        fs::create_directories(dir.db().parent_path());
        // The columns are named so that the insert also works on the table with an extra one. The
        // row gives the old file a Cash of 1, or one that the trigger deletes at once, which must
        // not turn up in the new store.
        run_sql(dir.db(), std::string(shape) + "; INSERT INTO prefs(key, value) VALUES('Cash', 1)");
        // Kept to prove that the unusable file is moved byte for byte, with nothing repaired or
        // lost on the way.
        const std::string before = read_bytes(dir.db());
        tp::LogCapture log;
        {
            auto store = tp::PrefsStore::open(dir.path());
            ASSERT_TRUE(store->persistent());
            EXPECT_EQ(log.lines().size(), 1u);
            EXPECT_TRUE(log.contains_part("; moved aside to " + dir.db().string() + ".corrupt-1"));
            // Two writes to one key: without a key constraint the second could not replace the
            // first, and with the trigger neither would stay.
            store->set_int("Cash", 2);
            store->set_int("Cash", 3);
        }
        EXPECT_EQ(read_bytes(dir.db().string() + ".corrupt-1"), before);
        // The store above was closed at the end of its block, so this 3 is read back from the disk
        // and not from memory.
        EXPECT_EQ(tp::PrefsStore::open(dir.path())->get_int("Cash", 0), 3);
    }
    // Our own table, written with its key by another tool, stays where it is.
    ScratchDir dir;
    fs::create_directories(dir.db().parent_path());
    // Declared with WITHOUT ROWID, so the table's text differs from a plain one, but the key and
    // both columns have the right shape. It must be accepted, without a log line or a move.
    run_sql(dir.db(), "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;"
                      "INSERT INTO prefs VALUES('Cash', 7)");
    tp::LogCapture log;
    EXPECT_EQ(tp::PrefsStore::open(dir.path())->get_int("Cash", 0), 7);
    EXPECT_TRUE(log.lines().empty());
}

// A disk already full, played by a file size limit of zero: SQLite cannot even make its shared
// memory file beside the store. (The tests run as root, where a read-only folder stays writable.)
TEST(PrefsFile, a_store_that_cannot_be_written_is_read_and_each_failed_write_logged) {
    ScratchDir dir;
    // The temporary store is closed at the end of the statement, so the saved 5 and the file's
    // final bytes are in place before they are read below.
    tp::PrefsStore::open(dir.path())->set_int("Cash", 5);
    const std::string before = read_bytes(dir.db());
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the file size limit. Ignored, it
    // makes the write fail with an error that the store can report, so this must come before the
    // limit is set.
    const auto previous_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit full = saved;
    // Only the soft limit is lowered. The hard limit keeps its value, so the process may raise the
    // soft one again afterwards.
    full.rlim_cur = 0;
    tp::LogCapture log;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    {
        auto store = tp::PrefsStore::open(dir.path());
        EXPECT_TRUE(store->read_only());
        EXPECT_FALSE(store->persistent());
        EXPECT_EQ(store->get_int("Cash", 0), 5);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains_part("opened it read-only: the stored values are shown, changes are not saved"));
        store->set_int("Cash", 6);
        store->set_int("Coins", 1);
        // The new value is seen for as long as this store is open, although saving it failed; the
        // reopened store at the end still gives 5.
        EXPECT_EQ(store->get_int("Cash", 0), 6);
    }
    // The limit is lifted once the store is closed and before the store is opened again, or the
    // last check would meet the same full disk. The signal handler is put back after it.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous_handler);
    // One line for the read-only opening and one for each of the two failed writes make three.
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_TRUE(log.contains_part("saving \"Coins\" = 1 to " + dir.db().string() + " failed ("));
    EXPECT_EQ(read_bytes(dir.db()), before);
    EXPECT_EQ(tp::PrefsStore::open(dir.path())->get_int("Cash", 0), 5);
}

}  // namespace
