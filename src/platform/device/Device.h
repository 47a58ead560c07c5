// Device: what the game asks of the phone: open a URL with the system handler, quit, keep the
// screen awake, internet reachability, memory size, screen DPI, the persistent data directory. The
// desktop device opens URLs with xdg-open (http and https only); the headless device records them.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tp {

class Device {
public:
    virtual ~Device() = default;

    // Opens http(s) URLs (and the store's market:// scheme where the device has a handler);
    // anything else is refused with a log line. Returns whether it was handed on.
    virtual bool open_url(std::string_view url) = 0;
    virtual void quit() = 0;

    void set_keep_screen_awake(bool on) { keep_awake_ = on; }
    bool keep_screen_awake() const { return keep_awake_; }

    bool internet_reachable = true;
    // Frames follow a script's clock (the headless runner, a scripted player): work finished on
    // another thread must land in a fixed frame so that a run repeats exactly.
    bool steady_frames = false;
    int system_memory_mb = 4096;
    float screen_dpi = 96.0f;  // dots per inch of the screen the game runs on
    std::filesystem::path data_dir;

    std::function<void()> on_quit;  // the host ends its loop
    // Each URL handed on (a scripted run prints it as "open: URL", whatever the host).
    std::function<void(const std::string&)> on_open;

protected:
    static bool url_allowed(std::string_view url);

private:
    bool keep_awake_ = false;
};

// Records every URL (the headless runner prints them as "open: URL").
class HeadlessDevice : public Device {
public:
    bool open_url(std::string_view url) override;
    void quit() override;
    std::vector<std::string> opened;
};

class DesktopDevice : public Device {
public:
    bool open_url(std::string_view url) override;
    void quit() override;
};

// The user's data directory for the game: $XDG_DATA_HOME/tarpeth, else ~/.local/share/tarpeth,
// the home from HOME or else the password database; relative values are ignored (the XDG rules).
// Empty when there is none to be had.
std::filesystem::path default_data_dir();
// Total memory of this machine in MiB (from /proc/meminfo), or 0 when unknown.
int read_system_memory_mb();

}  // namespace tp
