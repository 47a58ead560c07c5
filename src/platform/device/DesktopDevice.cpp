// The player's device on a desktop: URLs go to xdg-open, data under the XDG data directory, the
// memory size from /proc. The browser build replaces this file (web/DesktopDevice.cpp).
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/device/Device.h"

extern char** environ;

namespace tp {

bool DesktopDevice::open_url(std::string_view url) {
    if (!url_allowed(url)) return false;
    if (on_open) on_open(std::string(url));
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

namespace {

// A relative value is no place at all: it would move with the working folder.
std::optional<std::filesystem::path> absolute_env(const char* name) {
    const char* v = std::getenv(name);
    if (!v || *v != '/') return std::nullopt;
    return std::filesystem::path(v);
}

std::optional<std::filesystem::path> home_from_password_database() {
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_dir ||
        found->pw_dir[0] != '/')
        return std::nullopt;
    return std::filesystem::path(found->pw_dir);
}

}  // namespace

std::filesystem::path default_data_dir() {
    if (auto xdg = absolute_env("XDG_DATA_HOME")) return *xdg / "tarpeth";
    auto home = absolute_env("HOME");
    if (!home) home = home_from_password_database();
    if (home) return *home / ".local" / "share" / "tarpeth";
    return {};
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
