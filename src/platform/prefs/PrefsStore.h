// PrefsStore: the persistent store of 32-bit signed integers by case-sensitive key, read with a
// default the caller passes. Backed by SQLite at DATA_DIR/prefs/prefs.db (WAL, synchronous=NORMAL),
// so a write that has returned survives the process being killed at any moment; a power cut may
// take back the last writes since a checkpoint, never damage the file.
// Depends on: SQLite, platform/core/Log.
// Limits: one thread; reads come from a map loaded at open, every write goes to SQLite before it
// returns. A damaged file, or a table of another shape, is moved aside (never deleted); a file that
// cannot be written (a read-only folder, a full disk) is opened read-only, its values shown and
// each failed write logged; a link or a pipe at the store's name, or an unusable directory, falls
// back to an in-memory store and is left as it is. Each writes a log line, none throws. Keys are
// never deleted.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tp {

class PrefsStore {
public:
    // Opens (or creates) DATA_DIR/prefs/prefs.db. Never fails: falls back to in_memory().
    static std::unique_ptr<PrefsStore> open(const std::filesystem::path& data_dir);
    // A store that lives in memory only (tests, and the fallback).
    static std::unique_ptr<PrefsStore> in_memory();

    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Why a store under DATA_DIR cannot be kept at all (a path longer than SQLite opens); nullopt
    // when it can. open() then runs in memory: a host refuses to start instead.
    static std::optional<std::string> folder_problem(const std::filesystem::path& data_dir);

    int32_t get_int(std::string_view key, int32_t default_value) const;
    // Takes effect for every later read even when saving fails (that failure is logged). A write
    // that finds the file busy (another process's lock) is kept and tried again by retry_pending()
    // and at close, until it lands; later writes queue behind it.
    void set_int(std::string_view key, int32_t value);
    // Adds delta to the stored count (0 when unset), held at the int32 limits instead of wrapping;
    // returns the new value.
    int32_t add_int(std::string_view key, int64_t delta);
    // Tries the kept writes again, at most once a second of now_seconds (the host's clock); each
    // try writes a log line.
    void retry_pending(double now_seconds);
    size_t pending_writes() const;
    bool has_key(std::string_view key) const;
    std::optional<int32_t> find(std::string_view key) const;
    // Every stored key and value, in key order (a session recorder writes them down).
    std::vector<std::pair<std::string, int32_t>> entries() const;

    bool persistent() const;  // false on the in-memory fallback and when read-only
    bool read_only() const;   // the stored values were read, changes are not saved
    // Why changes are not saved, in a sentence for the player; empty when they are (and for in_memory()).
    const std::string& problem() const;

private:
    struct Impl;
    explicit PrefsStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace tp
