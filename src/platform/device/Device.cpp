/*
 * Checks URLs against a short list of schemes, and gives the headless device its recording
 * open_url.
 */
#include "platform/device/Device.h"

#include "platform/core/Log.h"

namespace tp {

bool Device::url_allowed(std::string_view url) {
    auto starts = [&](std::string_view p) { return url.substr(0, p.size()) == p; };
    // Prefixes are case-sensitive. The explicit length 3 keeps the leading NUL in the set; without
    // it the set would be empty.
    const bool ok = (starts("https://") || starts("http://") || starts("market://")) &&
                    url.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
    if (!ok) log("Device: refused to open \"" + std::string(url) + "\" (only http, https and market links)");
    return ok;
}

bool HeadlessDevice::open_url(std::string_view url) {
    if (!url_allowed(url)) return false;
    opened.emplace_back(url);
    if (on_open) on_open(opened.back());
    return true;
}

void HeadlessDevice::quit() {
    if (on_quit) on_quit();
}

}  // namespace tp
