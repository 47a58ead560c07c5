/*
 * Lays a JSON object over the values a Settings already holds. load_file fetches the text and
 * hands it to load_text, which sends each known key to a reader for its type, with nested objects
 * going through read_ads and read_network. A reader writes its target only after the value has
 * passed its checks, so a refused value costs that one setting and the rest still apply.
 */
#include "platform/device/Settings.h"

#include <climits>
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/SmallFile.h"

namespace tp {
namespace {
using json = nlohmann::json;

// A day: longer waits are mistakes, and far larger ones overflow the clocks they feed.
constexpr double kMaxSettingSeconds = 86400;

// Returns void so that a reader can warn and leave in one return statement, with its target
// untouched.
void warn_type(const std::string& key, const std::string& want) {
    log("Settings: \"" + key + "\" should be " + want + "; keeping the built-in value");
}

void read_string(const json& j, const std::string& key, std::string& out) {
    if (!j.is_string()) return warn_type(key, "a string");
    out = j.get<std::string>();
}
// Strict about type: 0, 1 and "true" in quotes are refused.
void read_bool(const json& j, const std::string& key, bool& out) {
    if (!j.is_boolean()) return warn_type(key, "true or false");
    out = j.get<bool>();
}
// The unsigned case is tested first because the library also counts unsigned values as integers.
// Read as int64_t, 18446744073709551615 would become -1 and pass the range check. 3000000000 is
// above INT_MAX and is refused, and so is 2.0, which is stored as a float.
void read_int(const json& j, const std::string& key, int& out) {
    // Taken as it is only when an int holds it: a narrowing conversion would make up a value.
    const bool fits = j.is_number_unsigned() ? j.get<uint64_t>() <= uint64_t{INT_MAX}
                      : j.is_number_integer() ? j.get<int64_t>() >= INT_MIN && j.get<int64_t>() <= INT_MAX
                                              : false;
    if (!fits) return warn_type(key, "a whole number from " + std::to_string(INT_MIN) + " to " + std::to_string(INT_MAX));
    out = j.get<int>();
}
void read_seconds(const json& j, const std::string& key, double& out) {
    // -1 stands for anything that is not a number and fails the range check below, so both kinds
    // of mistake share one warning. 0 and 86400 themselves are accepted.
    const double v = j.is_number() ? j.get<double>() : -1;
    if (!(v >= 0 && v <= kMaxSettingSeconds)) return warn_type(key, "a number of seconds from 0 to 86400");
    out = v;
}
void read_ids(const json& j, const std::string& key, std::array<std::string, 3>& out) {
    if (!j.is_array() || j.size() != 3) return warn_type(key, "a list of three strings");
    // The whole list is checked before the first copy, so a wrong third entry cannot leave a mix
    // of new and built-in ids.
    for (auto& v : j)
        if (!v.is_string()) return warn_type(key, "a list of three strings");
    for (size_t i = 0; i < 3; ++i) out[i] = j[i].get<std::string>();
}
void read_traffic(const json& j, int& out) {
    // Starts just outside the accepted range, so a value that read_int never stores, such as 3.5
    // or a string, is refused by the check below. -1 has to pass, as it is a real setting.
    int v = -2;
    if (j.is_number_integer()) read_int(j, "traffic", v);
    if (v < -1 || v > 60) return warn_type("traffic", "a number of cars from 0 to 60 (-1: by the quality level)");
    out = v;
}
// Takes true and false as well as the two words. Comparing a number or a list with a string is
// simply false, so other types fall through to the warning.
void read_on_off(const json& j, const std::string& key, bool& out) {
    if (j.is_boolean()) out = j.get<bool>();
    else if (j == "on" || j == "off") out = j == "on";
    else warn_type(key, "\"on\" or \"off\"");
}
void unknown(const std::string& key) { log("Settings: unknown key \"" + key + "\" ignored"); }

void read_ads(const json& j, AdSettings& a) {
    if (!j.is_object()) return warn_type("ads", "an object");
    for (auto& [k, v] : j.items()) {
        // The prefix makes a warning name the full path, such as "ads.banner_size", while the
        // comparisons use the bare key.
        const std::string key = "ads." + k;
        if (k == "test_ads") read_bool(v, key, a.test_ads);
        else if (k == "load_banner_in_start") read_bool(v, key, a.load_banner_in_start);
        else if (k == "banner_size") read_int(v, key, a.banner_size);
        else if (k == "banner_position") read_string(v, key, a.banner_position);
        else if (k == "banner_ids") read_ids(v, key, a.banner_ids);
        else if (k == "interstitial_ids") read_ids(v, key, a.interstitial_ids);
        else if (k == "rewarded_ids") read_ids(v, key, a.rewarded_ids);
        else if (k == "rewarded_interstitial_ids") read_ids(v, key, a.rewarded_interstitial_ids);
        else if (k == "app_open_id") read_string(v, key, a.app_open_id);
        else unknown(key);
    }
}

void read_network(const json& j, AdNetworkSettings& n) {
    if (!j.is_object()) return warn_type("ad_network", "an object");
    for (auto& [k, v] : j.items()) {
        const std::string key = "ad_network." + k;
        if (k == "fill") read_bool(v, key, n.fill);
        else if (k == "latency_seconds") read_seconds(v, key, n.latency_seconds);
        else if (k == "reward_seconds") read_seconds(v, key, n.reward_seconds);
        else unknown(key);
    }
}
}  // namespace

bool Settings::load_text(const std::string& text) {
    // With exceptions off, malformed text comes back as a discarded value, which the next check
    // turns into a log line and false.
    const json j = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded() || !j.is_object()) {
        log("Settings: not a JSON object; using the built-in settings");
        return false;
    }
    // Fields whose keys are absent are not reset, so a second call adds to the first. The result
    // is true even when single keys were refused.
    for (auto& [k, v] : j.items()) {
        if (k == "store_page_url") read_string(v, k, store_page_url);
        else if (k == "developer_page_url") read_string(v, k, developer_page_url);
        else if (k == "privacy_site_url") read_string(v, k, privacy_site_url);
        else if (k == "promo_feed_url") read_string(v, k, promo_feed_url);
        else if (k == "promo_backscreen_feed_url") read_string(v, k, promo_backscreen_feed_url);
        else if (k == "installed_packages_file") read_string(v, k, installed_packages_file);
        else if (k == "show_fps") read_bool(v, k, show_fps);
        else if (k == "traffic") read_traffic(v, traffic);
        else if (k == "jobs") read_on_off(v, k, jobs);
        else if (k == "ads") read_ads(v, ads);
        else if (k == "ad_network") read_network(v, ad_network);
        else unknown(k);
    }
    return true;
}

// An unreadable file returns before any field changes. An empty file is read successfully, then
// refused by load_text because empty text is not JSON.
bool Settings::load_file(const std::filesystem::path& file) {
    std::string why;
    const std::optional<std::string> text = read_small_file(file, why);
    if (!text) {
        log("Settings: cannot read " + file.string() + " (" + why + "); using the built-in settings");
        return false;
    }
    return load_text(*text);
}

}  // namespace tp
