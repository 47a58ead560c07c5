// Settings: the values the game calls settings (advert unit ids, feed URLs, store pages, the
// simulated ad network), with built-in defaults, overridden by a JSON file given with --settings.
// A key left out keeps its default; an unknown key or a value of the wrong type is reported in one
// log line and ignored. Nothing secret is built in.
#pragma once

#include <array>
#include <filesystem>
#include <string>

namespace tp {

struct AdSettings {
    bool test_ads = false;
    bool load_banner_in_start = false;
    int banner_size = 0;
    std::string banner_position = "top";
    std::array<std::string, 3> banner_ids{"sim-banner-0", "sim-banner-1", "sim-banner-2"};
    std::array<std::string, 3> interstitial_ids{"sim-interstitial-0", "sim-interstitial-1", "sim-interstitial-2"};
    std::array<std::string, 3> rewarded_ids{"sim-rewarded-0", "sim-rewarded-1", "sim-rewarded-2"};
    std::array<std::string, 3> rewarded_interstitial_ids{"sim-rewarded-interstitial-0", "sim-rewarded-interstitial-1",
                                                        "sim-rewarded-interstitial-2"};
    std::string app_open_id = "sim-app-open-0";
};

struct AdNetworkSettings {
    bool fill = true;
    double latency_seconds = 0.5;  // real seconds from a load request to its answer
    double reward_seconds = 5.0;   // real seconds a rewarded advert runs before it grants
};

struct Settings {
    std::string store_page_url = "https://play.google.com/store/apps/details?id=com.tarpeth.policecar";
    std::string developer_page_url = "https://play.google.com/store/apps/dev?id=tarpeth.studio";
    std::string privacy_site_url = "https://tarpeth.example.com/";
    std::string promo_feed_url = "http://127.0.0.1:8765/ad/1.json";
    std::string promo_backscreen_feed_url = "http://127.0.0.1:8765/ad/1.json";
    std::string installed_packages_file;
    bool show_fps = false;  // the developer's frames-per-second read-out (F8 toggles it)
    int traffic = -1;       // civilian cars in the city; -1: as many as the quality level allows
    bool jobs = true;       // police jobs (pursuits, calls) come to the driver
    AdSettings ads;
    AdNetworkSettings ad_network;

    // Reads FILE over the defaults; returns false (with a log line) if it cannot be read or parsed,
    // in which case the defaults stand.
    bool load_file(const std::filesystem::path& file);
    bool load_text(const std::string& json_text);
};

}  // namespace tp
