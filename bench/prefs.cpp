// The cost of one durable PrefsStore write, beside the floor it stands on: a raw SQLite
// insert-or-replace on the same schema with the same settings (WAL, synchronous=FULL), prepared once.
// Compare store_write with raw_sqlite_write in the same run; the read is the in-memory map.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/prefs/PrefsStore.h"

namespace {

namespace fs = std::filesystem;

// Owns a fresh directory for one benchmark run. mkdtemp fills in the X characters in place, so
// path_ is set from the changed pattern, and it stays empty if the call fails.
class BenchDir {
public:
    BenchDir() {
        std::string pattern = (fs::temp_directory_path() / "tarpeth-bench-prefs-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~BenchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // A copy's destructor would delete the directory while the original still uses it.
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void store_write(benchmark::State& state) {
    BenchDir dir;
    auto store = tp::PrefsStore::open(dir.path());
    // A store held in memory would time no disk write at all, so the run is reported as an error
    // and the loop body is not entered.
    if (!store->persistent()) state.SkipWithError("the store fell back to memory");
    int32_t value = 0;
    for (auto _ : state) store->set_int("Cash", ++value);
}
// A durable write mostly waits for the disk, which CPU time leaves out, so wall time is measured.
BENCHMARK(store_write)->UseRealTime();

void raw_sqlite_write(benchmark::State& state) {
    BenchDir dir;
    // SQLite creates the database file but not its parent directory.
    fs::create_directories(dir.path() / "prefs");
    const std::string path = (dir.path() / "prefs" / "prefs.db").string();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    // The table has to exist before the insert is prepared, because preparing resolves table and
    // column names.
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE IF NOT EXISTS prefs("
                 "key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", -1, &stmt,
                           nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
    }
    int32_t value = 0;
    for (auto _ : state) {
        sqlite3_bind_text(stmt, 1, "Cash", 4, SQLITE_STATIC);
        sqlite3_bind_int(stmt, 2, ++value);
        // With no open transaction each step commits by itself, so every iteration pays for its
        // own sync.
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
    }
    // The statement goes before the connection: sqlite3_close refuses to close while one is
    // outstanding.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}
BENCHMARK(raw_sqlite_write)->UseRealTime();

void store_read(benchmark::State& state) {
    auto store = tp::PrefsStore::in_memory();
    store->set_int("Cash", 2500);
    for (auto _ : state) benchmark::DoNotOptimize(store->get_int("Cash", 0));
}
BENCHMARK(store_read);

}  // namespace
