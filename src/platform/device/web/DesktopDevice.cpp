// The player's device in a browser: URLs open in a new tab through window.open (the same scheme
// checks as on the desktop), data lives on the persistent file system the page mounts at /data,
// and the memory size is the browser's navigator.deviceMemory.
#include <emscripten/emscripten.h>

#include "platform/core/Log.h"
#include "platform/device/Device.h"

namespace tp {
namespace {

// noopener: the opened page gets no handle back to the game's window. With it browsers return
// null even when the tab opened, so only a throw counts as a failure.
EM_JS(int, tarpeth_window_open, (const char* url), {
    try {
        window.open(UTF8ToString(url), "_blank", "noopener");
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(int, tarpeth_device_memory_mb, (), {
    const gb = navigator.deviceMemory;
    return typeof gb == "number" && gb > 0 ? Math.round(gb * 1024) : 0;
});

}  // namespace

bool DesktopDevice::open_url(std::string_view url) {
    if (!url_allowed(url)) return false;
    const std::string arg(url);
    if (on_open) on_open(arg);
    if (!tarpeth_window_open(arg.c_str())) {
        log("Device: the browser did not open " + arg);
        return false;
    }
    return true;
}

void DesktopDevice::quit() {
    if (on_quit) on_quit();
}

std::filesystem::path default_data_dir() {
    return "/data/tarpeth";
}

int read_system_memory_mb() {
    return tarpeth_device_memory_mb();
}

}  // namespace tp
