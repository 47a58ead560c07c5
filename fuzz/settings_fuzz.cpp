// libFuzzer target: any bytes as the settings file. Whatever it holds, every number that comes out
// is within its range, and a file that is not a JSON object changes nothing.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/Log.h"
#include "platform/device/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (tp::set_log_sink({}), true);
    (void)quiet;
    tp::Settings s;
    const bool read = s.load_text(std::string(reinterpret_cast<const char*>(data), size));
    const auto& n = s.ad_network;
    if (!(n.latency_seconds >= 0 && n.latency_seconds <= 86400)) std::abort();
    if (!(n.reward_seconds >= 0 && n.reward_seconds <= 86400)) std::abort();
    if (!read && (n.latency_seconds != 0.5 || s.ads.banner_size != 0 || !s.installed_packages_file.empty()))
        std::abort();
    return 0;
}
