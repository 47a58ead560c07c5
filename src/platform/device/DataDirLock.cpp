#include "platform/device/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace tp {

DataDirLock::Result DataDirLock::acquire(const std::filesystem::path& data_dir) {
    // In the store's folder: the banner cache's clean-up deletes old plain files at the top.
    const std::filesystem::path dir = data_dir / "prefs";
    const std::filesystem::path file = dir / "running.lock";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    Result r;
    // The folder itself, not a link planted in its place: the lock file is written, and must not be
    // someone else's. NONBLOCK and the type check: a pipe planted at the name is not waited on.
    const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int fd = folder < 0 ? -1
                              : ::openat(folder, file.filename().c_str(),
                                         O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    const int open_error = errno;
    if (folder >= 0) ::close(folder);
    if (fd < 0) {
        r.message = "cannot take the lock " + file.string() + " (" + std::strerror(open_error) + ")";
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        r.message = "cannot take the lock " + file.string() + " (not a regular file)";
        return r;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        char pid[32] = {};
        const ssize_t n = ::pread(fd, pid, sizeof pid - 1, 0);
        ::close(fd);
        if (err == EWOULDBLOCK) {
            r.held_elsewhere = true;
            std::string who = "another copy of the game";
            // The holder's process number, when the file holds one (it is anyone's to write).
            if (n > 0 && std::strspn(pid, "0123456789") == static_cast<size_t>(n))
                who += " (process " + std::string(pid) + ")";
            r.message = who + " is already running on the data folder " + data_dir.string() +
                        "; close it first, or give this one another folder with --data-dir";
        } else {
            r.message = "cannot take the lock " + file.string() + " (" + std::strerror(err) + ")";
        }
        return r;
    }
    // Who holds it, for the message the next copy gives.
    const std::string pid = std::to_string(::getpid());
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // Only the message loses its process number.
    }
    r.lock.reset(new DataDirLock(fd));
    return r;
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace tp
