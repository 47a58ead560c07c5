// libFuzzer target: any bytes as a promotion feed. Parsing, the main set's screen check, both of
// its passes with and without a re-run's skip list, the backscreen pass and the cache file names
// of every image URL must neither crash nor break their promises.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "promo/BannerCache.h"
#include "promo/PromoFeed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto feed = game::parse_promo_feed(text, error);
    if (!feed) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();  // one line, always
        return 0;
    }
    const std::vector<std::string> installed{"com.quillon.a", "com.dravik."};
    std::vector<std::string> urls, images;
    game::select_backscreen_slots(*feed, installed, false, urls, images, [](int s) {
        if (s < 0 || s > 9) std::abort();
    });
    if (urls.size() != images.size()) std::abort();
    for (const auto& slot : feed->slots) {
        const auto parts = game::split_image_url(slot.imgurl);
        const auto name = game::make_cache_file_name(parts.base, parts.stamp);
        if (name.file_name.find('/') != std::string::npos || name.file_name.empty()) std::abort();
    }

    game::PromoFeed working = game::reversed_feed(*feed);
    if (!game::check_main_screens(working, error)) return 0;
    std::vector<bool> skip;
    game::MainSelectionInput first{working, "com.Quillon.Tarpeth", installed, skip};
    auto groupings = game::group_main_slots(first);
    for (const auto& g : groupings) skip.push_back(g.SlotIDs.empty());
    game::MainSelectionInput rerun{working, "com.Quillon.Tarpeth", installed, skip};
    groupings = game::group_main_slots(rerun);
    std::map<int, int32_t> rotation;
    auto choice = game::choose_main_slots(
        rerun, groupings, [&](int k) { return rotation[k]; }, [&](int k, int32_t v) { rotation[k] = v; });
    if (choice.urls.size() != groupings.size() || choice.image_urls.size() != groupings.size()) std::abort();
    for (const auto& u : choice.urls)
        if (u.find("com.Quillon.Tarpeth") != std::string::npos) std::abort();  // never the own app
    return 0;
}
