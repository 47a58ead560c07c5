// PromoFeed: the promotion feed read and checked, and the slot selection of both banner sets, as
// plain functions so the manager, the benchmark and the fuzz target share them.
// Depends on: nlohmann/json (in the .cpp only). Limits: the feed's size cap is the web client's;
// every slot is checked before any is used, so a bad feed is refused whole with one reason.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "promo/IAS_Grouping.h"

namespace game {

struct PromoSlot {
    std::string slotid;
    std::string adurl;
    std::string imgurl;
    int screen = 0;  // the last-but-one character of slotid as a digit
};

struct PromoFeed {
    std::vector<PromoSlot> slots;
};

// Parses the feed text. On failure returns nothing and sets `error` to one line saying why.
std::optional<PromoFeed> parse_promo_feed(std::string_view text, std::string& error);

// The main set's working copy: the slots last to first.
PromoFeed reversed_feed(PromoFeed feed);

// Main set only: the screens, read in working order, must run 1, 2, 3 ... with each screen's slots
// together. False (and `error`) otherwise.
bool check_main_screens(const PromoFeed& working, std::string& error);

// Whether any entry of `installed` occurs in `adurl`.
bool is_installed(std::string_view adurl, const std::vector<std::string>& installed);

struct MainSelectionInput {
    const PromoFeed& working;
    std::string_view bundle_id;
    const std::vector<std::string>& installed;
    const std::vector<bool>& skip;  // the re-run's skip list (empty on a first run)
};

// First pass: the screens and their eligible slots.
std::vector<IAS_Grouping> group_main_slots(const MainSelectionInput& in);

struct MainChoice {
    std::vector<std::string> urls;        // one per screen; empty when the screen has no eligible slot
    std::vector<std::string> image_urls;  // index-aligned
};

// Second pass: advances each screen's rotation index (read from and offered to the caller, who
// stores it only for the screens whose index is kept) and picks one slot per screen.
MainChoice choose_main_slots(const MainSelectionInput& in, const std::vector<IAS_Grouping>& groupings,
                             const std::function<int32_t(int k)>& read_rotation,
                             const std::function<void(int k, int32_t value)>& store_rotation);

// The backscreen duplicate test's app id: the text between the first "=" and the next "=" (or the
// end); empty when the link has no "=".
std::string_view link_app_id(std::string_view link);

// Backscreen pass: appends candidates (feed order) to urls/image_urls; on_slot sees each slot's
// screen number.
void select_backscreen_slots(const PromoFeed& feed, const std::vector<std::string>& installed,
                             bool skip_installed_check, std::vector<std::string>& urls,
                             std::vector<std::string>& image_urls, const std::function<void(int screen)>& on_slot);

}  // namespace game
