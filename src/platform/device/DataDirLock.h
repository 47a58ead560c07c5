// DataDirLock: one running copy of the game per data folder. An advisory lock (flock) on
// DATA_DIR/prefs/running.lock, held for as long as the object lives; the kernel lets it go when the
// process ends in any way, a kill -9 included. Two copies on one folder would each write their own
// stale balance over the other's.
// Depends on POSIX flock. Limits: advisory only (a copy that does not take it is not stopped); on a
// folder that cannot be written no lock can be taken, and none is needed (the store is read-only).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace tp {

class DataDirLock {
public:
    struct Result {
        std::unique_ptr<DataDirLock> lock;  // null when not taken
        bool held_elsewhere = false;        // another process holds it: do not run
        std::string message;                // why it was not taken, for the user
    };
    static Result acquire(const std::filesystem::path& data_dir);

    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

private:
    explicit DataDirLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace tp
