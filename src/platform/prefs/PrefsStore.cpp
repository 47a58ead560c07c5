#include "platform/prefs/PrefsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <system_error>

#include "platform/core/Log.h"

namespace tp {
namespace fs = std::filesystem;

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)";
constexpr const char* kLoadAll = "SELECT key, value FROM prefs";
// Another process on the same file (a tool reading it) holds its lock only briefly.
constexpr int kBusyTimeoutMs = 1000;
// A write kept because the file was busy is tried again at most this often while the game runs,
// each try waiting at most kFrameRetryMs: the frame is not held up for a second.
constexpr double kRetryIntervalSeconds = 1.0;
constexpr int kFrameRetryMs = 10;
// SQLite's longest file name (512) less the "-journal" it adds: the longest name of the store.
constexpr size_t kMaxStorePathBytes = 512 - 8;
constexpr int kMaxAsideSlots = 10000;
constexpr const char* kSideFiles[] = {"-wal", "-shm", "-journal"};

// unusable: cannot be opened for writing (a read-only copy is tried); refused: not a file of ours
// to open at all (a link, a pipe), left alone.
enum class Fault { none, damaged, unusable, refused };

struct Failure {
    Fault fault = Fault::none;
    std::string reason;
};

Failure classify(int rc, std::string reason) {
    const int primary = rc & 0xff;
    const bool damaged = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
    return {damaged ? Fault::damaged : Fault::unusable, std::move(reason)};
}

bool has_data(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// The path for a file: URI, each byte outside the unreserved set percent-encoded.
std::string uri_path(const fs::path& p) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : p.string()) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

fs::path with_suffix(const fs::path& p, std::string_view suffix) {
    fs::path out = p;
    out += suffix;
    return out;
}

bool occupied(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Renames the damaged file and its companions to the first free DB.corrupt-<n>. The WAL must
// go with it: left beside a fresh file, SQLite would replay the old frames into it.
std::optional<fs::path> move_aside(const fs::path& db, std::string& error) {
    for (int n = 1; n <= kMaxAsideSlots; ++n) {
        const fs::path aside = with_suffix(db, ".corrupt-" + std::to_string(n));
        bool taken = occupied(aside);
        for (const char* side : kSideFiles) taken = taken || occupied(with_suffix(aside, side));
        if (taken) continue;

        std::error_code ec;
        fs::rename(db, aside, ec);
        if (ec) {
            error = ec.message();
            return std::nullopt;
        }
        for (const char* side : kSideFiles) {
            if (!occupied(with_suffix(db, side))) continue;
            fs::rename(with_suffix(db, side), with_suffix(aside, side), ec);
            if (ec) {
                error = std::string(side) + ": " + ec.message();
                return std::nullopt;
            }
        }
        return aside;
    }
    error = "no free name to move it to";
    return std::nullopt;
}

// SQLite opens the logs beside the store without a check of its own: a pipe there would hold the
// open for ever, a link would be written through. Anything but a regular file or nothing at one of
// their names makes the store damaged, moved aside with them (a rename opens nothing).
Failure check_side_files(const fs::path& path) {
    for (const char* side : kSideFiles) {
        struct stat st {};
        const fs::path p = with_suffix(path, side);
        if (::lstat(p.c_str(), &st) != 0) {
            if (errno == ENOENT) continue;
            return {Fault::unusable, p.filename().string() + ": " + std::strerror(errno)};
        }
        if (!S_ISREG(st.st_mode)) return {Fault::damaged, p.filename().string() + " is not a regular file"};
    }
    return {};
}

// SQLite itself would remove the log beside a file without a database header, so that case is
// caught before SQLite opens it. An empty file is a new database. A link or anything but a
// regular file at the name is never opened: neither it nor what it points at is touched.
Failure check_header(const fs::path& path) {
    static constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with its terminating zero
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return {};
        return {errno == ELOOP ? Fault::refused : Fault::unusable,
                errno == ELOOP ? std::string("it is a symbolic link") : std::strerror(errno)};
    }
    struct stat st {};
    char head[sizeof kMagic] = {};
    ssize_t got = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) got = ::read(fd, head, sizeof head);
    ::close(fd);
    if (got < 0) return {Fault::refused, "not a regular file"};
    if (got == 0 || (got == sizeof head && std::memcmp(head, kMagic, sizeof head) == 0)) return {};
    return {Fault::damaged, "no SQLite database header"};
}

// The store's folder itself, not a link to one somewhere else.
bool real_folder(const fs::path& dir) {
    struct stat st {};
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

struct PrefsStore::Impl {
    std::map<std::string, int32_t, std::less<>> values;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    std::string db_path;
    std::string problem;  // why the values are not saved, for the user; empty when they are
    bool read_only = false;
    // Writes the file was too busy for (another process's lock), kept in key order until they land.
    std::map<std::string, int32_t, std::less<>> pending;
    double last_retry = -1e300;

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() {
        // The last chance for a kept write: tried until it lands, each try a log line.
        if (!pending.empty()) log("PrefsStore: closing with " + std::to_string(pending.size()) + " unsaved value(s); saving them");
        while (!pending.empty() && flush_pending()) {
        }
        disconnect();
    }

    void run_in_memory(const std::string& why) {
        problem = why + "; nothing will be saved";
        log("PrefsStore: " + why + "; running on an in-memory store, nothing will be saved");
    }

    void disconnect() {
        read_only = false;
        sqlite3_finalize(upsert);
        upsert = nullptr;
        sqlite3_close(db);
        db = nullptr;
    }

    Failure sqlite_failure(int rc) const {
        return classify(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    }

    // Our schema is in place by then, so a plain SQL error means a "prefs" table of another shape;
    // a lock or I/O failure leaves the file alone.
    Failure prepare_failure(int rc) const {
        Failure failure = sqlite_failure(rc);
        if ((rc & 0xff) == SQLITE_ERROR) failure.fault = Fault::damaged;
        return failure;
    }

    Failure exec(const char* sql) {
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        return rc == SQLITE_OK ? Failure{} : sqlite_failure(rc);
    }

    // Damage that the first pages do not show (a torn or overwritten page deeper in) is found here,
    // at open, rather than as a failed write in the middle of play.
    Failure quick_check() {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
        if (rc != SQLITE_OK) return sqlite_failure(rc);
        std::string verdict;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            if (!verdict.empty()) verdict += "; ";
            verdict += text ? text : "";
        }
        Failure failure = rc == SQLITE_DONE ? Failure{} : sqlite_failure(rc);
        sqlite3_finalize(stmt);
        if (failure.fault == Fault::none && verdict != "ok") failure = {Fault::damaged, verdict};
        return failure;
    }

    Failure load() {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, kLoadAll, -1, &stmt, nullptr);
        if (rc != SQLITE_OK) return prepare_failure(rc);
        std::map<std::string, int32_t, std::less<>> loaded;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, 0));
            std::string key(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
            // The type first: reading the value as a number could convert it in place.
            const bool integer = sqlite3_column_type(stmt, 1) == SQLITE_INTEGER;
            const sqlite3_int64 value = sqlite3_column_int64(stmt, 1);
            if (!integer || value < std::numeric_limits<int32_t>::min() ||
                value > std::numeric_limits<int32_t>::max()) {
                log("PrefsStore: ignoring key \"" + key + "\" in " + db_path +
                    ": its value is not a 32-bit integer; it reads as the default until written");
                continue;
            }
            loaded.emplace(std::move(key), static_cast<int32_t>(value));
        }
        Failure failure = rc == SQLITE_DONE ? Failure{} : sqlite_failure(rc);
        sqlite3_finalize(stmt);
        if (failure.fault == Fault::none) values = std::move(loaded);
        return failure;
    }

    // Exactly our table: key TEXT as the primary key, value INTEGER, and no trigger. Without the
    // key, insert-or-replace would append rows and every later write would be lost on load.
    Failure check_shape() {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(
            db, "SELECT name, upper(type), pk FROM pragma_table_info('prefs') ORDER BY cid", -1, &stmt, nullptr);
        if (rc != SQLITE_OK) return sqlite_failure(rc);
        std::string shape;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            for (int c = 0; c < 3; ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                shape += std::string(text ? text : "") + (c < 2 ? " " : ", ");
            }
        }
        Failure failure = rc == SQLITE_DONE ? Failure{} : sqlite_failure(rc);
        sqlite3_finalize(stmt);
        if (failure.fault != Fault::none) return failure;
        if (shape != "key TEXT 1, value INTEGER 0, ")
            return {Fault::damaged, "the prefs table is not (key TEXT PRIMARY KEY, value INTEGER)"};
        rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type = 'trigger'", -1, &stmt, nullptr);
        if (rc != SQLITE_OK) return sqlite_failure(rc);
        rc = sqlite3_step(stmt);
        const bool triggers = rc == SQLITE_ROW && sqlite3_column_int(stmt, 0) > 0;
        failure = rc == SQLITE_ROW ? Failure{} : sqlite_failure(rc);
        sqlite3_finalize(stmt);
        if (triggers) return {Fault::damaged, "the file holds triggers"};
        return failure;
    }

    Failure open_db(const std::string& name, int flags) {
        // NOFOLLOW: SQLite refuses a link anywhere in the name (the folder above is resolved first).
        const int rc = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
        if (rc != SQLITE_OK) return sqlite_failure(rc);
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        return {};
    }

    // The file as it is, for reading only: a folder that cannot be written still shows its values.
    // Without a writable folder SQLite may not make its shared-memory file; immutable reads the
    // file alone then.
    Failure connect_read_only(const fs::path& path) {
        for (const std::string& name : {path.string(), "file:" + uri_path(path) + "?immutable=1"}) {
            disconnect();
            Failure f = open_db(name, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
            if (f.fault == Fault::none) f = quick_check();
            if (f.fault == Fault::none) f = check_shape();
            if (f.fault == Fault::none) f = load();
            if (f.fault == Fault::none) {
                const int rc = sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
                if (rc == SQLITE_OK) {
                    read_only = true;
                    return {};
                }
                f = sqlite_failure(rc);
            }
            if (f.fault == Fault::damaged) return f;
        }
        return {Fault::unusable, "not readable either"};
    }

    // Checks come before anything that writes: a file found damaged, or not ours, is moved aside
    // as it was, its log not folded in on close.
    Failure connect(const fs::path& path) {
        if (Failure f = check_header(path); f.fault != Fault::none) return f;
        if (Failure f = check_side_files(path); f.fault != Fault::none) return f;
        if (Failure f = open_db(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE); f.fault != Fault::none)
            return f;
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (Failure f = quick_check(); f.fault != Fault::none) return f;
        if (Failure f = exec(kSchema); f.fault != Fault::none) return f;
        if (Failure f = check_shape(); f.fault != Fault::none) return f;
        if (Failure f = load(); f.fault != Fault::none) return f;
        // WAL with NORMAL: a commit is in the log, in the kernel's page cache, when the write
        // returns, so it survives the game being killed at any point; the log is synced at each
        // checkpoint, not at each commit (a count-up commits a hundred coins a second). A power cut
        // can take the last commits back, never damage the file. Where WAL is unavailable SQLite
        // keeps a rollback journal, as safe against a crash.
        for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"}) {
            if (Failure f = exec(sql); f.fault != Fault::none) return f;
        }
        const int rc = sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
        if (rc != SQLITE_OK) return prepare_failure(rc);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return {};
    }

    // Opens the file, moving a damaged one aside once. Leaves db null when the store cannot persist.
    void open_file(const fs::path& path) {
        Failure failure = connect(path);
        if (failure.fault == Fault::damaged) {
            disconnect();
            values.clear();
            std::string error;
            const std::optional<fs::path> aside = move_aside(path, error);
            if (!aside) {
                return run_in_memory(db_path + " is damaged (" + failure.reason + ") and could not be moved aside (" +
                                     error + ")");
            }
            log("PrefsStore: " + db_path + " is damaged (" + failure.reason + "); moved aside to " +
                aside->string() + "; starting with defaults");
            failure = connect(path);
        }
        if (failure.fault == Fault::unusable && has_data(path)) {
            const std::string reason = failure.reason;
            disconnect();
            values.clear();
            failure = connect_read_only(path);
            if (failure.fault == Fault::none) {
                problem = "cannot write " + db_path + " (" + reason + "); changes will not be saved";
                log("PrefsStore: cannot write " + db_path + " (" + reason +
                    "); opened it read-only: the stored values are shown, changes are not saved");
                return;
            }
            failure.reason = reason;
        }
        if (failure.fault != Fault::none) {
            disconnect();
            values.clear();
            run_in_memory("cannot open " + db_path + " (" + failure.reason + ")");
        }
    }

    enum class Saved { yes, busy, failed };

    Saved save(std::string_view key, int32_t value) {
        sqlite3_bind_text64(upsert, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_int(upsert, 2, value);
        int rc = sqlite3_step(upsert);
        sqlite3_reset(upsert);
        if (rc == SQLITE_DONE) return Saved::yes;
        if ((rc & 0xff) == SQLITE_BUSY) return Saved::busy;
        log("PrefsStore: saving \"" + std::string(key) + "\" = " + std::to_string(value) + " to " + db_path +
            " failed (" + sqlite3_errmsg(db) + "); the value holds until the game closes");
        return Saved::failed;
    }

    // Writes the kept values in key order; false when the file is still busy (they stay kept).
    bool flush_pending() {
        while (!pending.empty()) {
            auto it = pending.begin();
            if (save(it->first, it->second) == Saved::busy) {
                log("PrefsStore: " + db_path + " is still busy (another process holds its lock); " +
                    std::to_string(pending.size()) + " value(s) kept, trying again");
                return false;
            }
            pending.erase(it);
        }
        log("PrefsStore: the kept values are saved to " + db_path);
        return true;
    }

    void write(std::string_view key, int32_t value) {
        if (!pending.empty()) {
            // Behind the kept ones: an older value of the key must not land after this one.
            pending.insert_or_assign(std::string(key), value);
            return;
        }
        if (save(key, value) == Saved::busy) {
            log("PrefsStore: saving \"" + std::string(key) + "\" = " + std::to_string(value) + " to " + db_path +
                " found it busy (another process holds its lock); the value is kept and tried again");
            pending.emplace(std::string(key), value);
        }
    }

    void retry(double now_seconds) {
        if (pending.empty() || now_seconds - last_retry < kRetryIntervalSeconds) return;
        last_retry = now_seconds;
        sqlite3_busy_timeout(db, kFrameRetryMs);
        flush_pending();
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
    }
};

std::optional<std::string> PrefsStore::folder_problem(const fs::path& data_dir) {
    // SQLite resolves links before it measures: the length that counts is the real one.
    std::error_code ec;
    fs::path real = fs::weakly_canonical(data_dir, ec);
    if (ec) real = data_dir;
    const std::string db = (real / "prefs" / "prefs.db").string();
    if (db.size() <= kMaxStorePathBytes) return std::nullopt;
    return "the data folder's path is too long to keep the saved game in: " + db + " is " +
           std::to_string(db.size()) + " bytes, at most " + std::to_string(kMaxStorePathBytes) +
           "; choose a shorter folder with --data-dir";
}

std::unique_ptr<PrefsStore> PrefsStore::open(const fs::path& data_dir) {
    auto impl = std::make_unique<Impl>();
    // Never at the top of the data directory: the banner cache's clean-up deletes old plain files there.
    const fs::path dir = data_dir / "prefs";
    const fs::path path = dir / "prefs.db";
    impl->db_path = path.string();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        impl->run_in_memory("cannot create " + dir.string() + " (" + ec.message() + ")");
    } else if (!real_folder(dir)) {
        impl->run_in_memory("cannot open " + impl->db_path + " (" + dir.string() +
                            " is not a folder of its own but a link)");
    } else if (auto problem = folder_problem(data_dir)) {
        impl->run_in_memory(*problem);
    } else {
        // The data directory may be reached through links of the user's; below it, none is followed.
        const fs::path real = fs::canonical(data_dir, ec);
        impl->open_file(ec ? path : real / "prefs" / "prefs.db");
    }
    return std::unique_ptr<PrefsStore>(new PrefsStore(std::move(impl)));
}

std::unique_ptr<PrefsStore> PrefsStore::in_memory() {
    return std::unique_ptr<PrefsStore>(new PrefsStore(std::make_unique<Impl>()));
}

PrefsStore::PrefsStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PrefsStore::~PrefsStore() = default;

int32_t PrefsStore::get_int(std::string_view key, int32_t default_value) const {
    return find(key).value_or(default_value);
}

void PrefsStore::set_int(std::string_view key, int32_t value) {
    if (auto it = impl_->values.find(key); it != impl_->values.end()) {
        it->second = value;
    } else {
        impl_->values.emplace(std::string(key), value);
    }
    if (impl_->upsert) impl_->write(key, value);
}

int32_t PrefsStore::add_int(std::string_view key, int64_t delta) {
    const int64_t sum = int64_t{get_int(key, 0)} + std::clamp<int64_t>(delta, INT32_MIN, INT32_MAX);
    const auto value = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
    set_int(key, value);
    return value;
}

void PrefsStore::retry_pending(double now_seconds) {
    if (impl_->upsert) impl_->retry(now_seconds);
}

size_t PrefsStore::pending_writes() const { return impl_->pending.size(); }

bool PrefsStore::has_key(std::string_view key) const {
    return impl_->values.find(key) != impl_->values.end();
}

std::optional<int32_t> PrefsStore::find(std::string_view key) const {
    if (auto it = impl_->values.find(key); it != impl_->values.end()) return it->second;
    return std::nullopt;
}

std::vector<std::pair<std::string, int32_t>> PrefsStore::entries() const {
    return {impl_->values.begin(), impl_->values.end()};
}

bool PrefsStore::persistent() const {
    return impl_->upsert != nullptr && !impl_->read_only;
}

bool PrefsStore::read_only() const { return impl_->read_only; }

const std::string& PrefsStore::problem() const { return impl_->problem; }

}  // namespace tp
