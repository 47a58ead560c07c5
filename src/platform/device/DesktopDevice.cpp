// The player's device on a desktop: URLs go to xdg-open, data under the XDG data directory, the
// memory size from /proc. The browser build replaces this file (web/DesktopDevice.cpp).
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/core/Log.h"
#include "platform/device/Device.h"

extern char** environ;

namespace tp {

bool DesktopDevice::open_url(std::string_view url) {
    if (!url_allowed(url)) return false;
    // No shell: the URL is one argument of xdg-open, so nothing in it can run as a command.
    std::string arg(url);
    char prog[] = "xdg-open";
    char* argv[] = {prog, arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        log("Device: xdg-open is not available; could not open " + arg);
        return false;
    }
    // Reaped on a thread of its own: the frame never waits for the browser, and no zombie is left.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

void DesktopDevice::quit() {
    if (on_quit) on_quit();
}

std::filesystem::path default_data_dir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "tarpeth";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "tarpeth";
    return std::filesystem::current_path() / "tarpeth-data";
}

int read_system_memory_mb() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    long kb = 0;
    while (in >> key >> kb) {
        if (key == "MemTotal:") return static_cast<int>(kb / 1024);
        in.ignore(256, '\n');
    }
    return 0;
}

}  // namespace tp
