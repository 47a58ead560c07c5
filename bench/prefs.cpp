// The cost of one PrefsStore write (WAL, synchronous=NORMAL: safe against a kill), beside a raw
// SQLite insert-or-replace on the same schema with each setting, prepared once (synchronous=FULL
// syncs the log at every commit), and the disk's own synced 4 KiB write (what `dd oflag=dsync`
// measures). Set TMPDIR to measure another disk; compare in the same run. The read is the map.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/prefs/PrefsStore.h"

namespace {

namespace fs = std::filesystem;

// Compares the store's write with the same write in bare SQLite and with the disk's own synced
// write. The three write benchmarks share one pattern: a fresh scratch folder, setup outside the
// timed loop, then one write per pass. The folder object is declared first, so it goes last, after
// the store's destructor has run. These runs use real time because waiting for a disk is not CPU
// time.
class BenchDir {
public:
    BenchDir() {
        std::string pattern = (fs::temp_directory_path() / "tarpeth-bench-prefs-XXXXXX").string();
        // mkdtemp fills in the X's inside the string itself, so the name is copied only after it
        // succeeds; on failure path_ stays empty.
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~BenchDir() {
        // With an error code remove_all does not throw, which a destructor must not do.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void store_write(benchmark::State& state) {
    BenchDir dir;
    auto store = tp::PrefsStore::open(dir.path());
    // A store that lives in memory would time no disk work at all, so the run is skipped rather
    // than reported.
    if (!store->persistent()) state.SkipWithError("the store fell back to memory");
    int32_t value = 0;
    // The value grows on each pass, so no write repeats what is already stored.
    for (auto _ : state) store->set_int("Cash", ++value);
}
BENCHMARK(store_write)->UseRealTime();

void raw_sqlite_write(benchmark::State& state) {
    const bool full = state.range(0) != 0;
    BenchDir dir;
    // SQLite creates a missing database file but not its parent folder.
    fs::create_directories(dir.path() / "prefs");
    const std::string path = (dir.path() / "prefs" / "prefs.db").string();
    sqlite3* db = nullptr;
    // NOMUTEX drops the connection's own locking, which is enough here as one thread uses it.
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_exec(db,
                 full
                     ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE IF NOT EXISTS prefs("
                       "key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID"
                     : "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; CREATE TABLE IF NOT EXISTS prefs("
                       "key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", -1, &stmt,
                           nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
    }
    int32_t value = 0;
    for (auto _ : state) {
        // SQLITE_STATIC tells SQLite not to copy the key; a string literal outlives the statement.
        sqlite3_bind_text(stmt, 1, "Cash", 4, SQLITE_STATIC);
        sqlite3_bind_int(stmt, 2, ++value);
        const int rc = sqlite3_step(stmt);
        // A stepped statement must be reset before it can be bound again on the next pass.
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
    }
    // The statement goes before the connection: sqlite3_close refuses while one is still open.
    // Finalizing a null statement does nothing.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}
BENCHMARK(raw_sqlite_write)->ArgName("full")->Arg(1)->Arg(0)->UseRealTime();

void synced_4k_write(benchmark::State& state) {
    BenchDir dir;
    const std::string path = (dir.path() / "dsync").string();
    // O_DSYNC makes each pwrite return only once its data has reached the disk, so no fsync call
    // is needed.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_DSYNC | O_CLOEXEC, 0644);
    if (fd < 0) state.SkipWithError("cannot open a file to write");
    char block[4096] = {};
    off_t at = 0;
    for (auto _ : state) {
        if (::pwrite(fd, block, sizeof block, at) != static_cast<ssize_t>(sizeof block)) {
            state.SkipWithError("write failed");
            break;
        }
        // The offset wraps at 1 MiB: 256 blocks, the last at 1044480, then 0 again. The file stops
        // growing and later writes go over existing blocks.
        at = (at + 4096) % (1 << 20);
    }
    if (fd >= 0) ::close(fd);
}
BENCHMARK(synced_4k_write)->UseRealTime();

void store_read(benchmark::State& state) {
    auto store = tp::PrefsStore::in_memory();
    // The key is set first so that the read finds 2500 and does not take the default.
    store->set_int("Cash", 2500);
    for (auto _ : state) benchmark::DoNotOptimize(store->get_int("Cash", 0));
}
BENCHMARK(store_read);

}  // namespace
