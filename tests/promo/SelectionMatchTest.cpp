// The selection's installed and duplicate tests against the plain substring searches they stand
// for, on feeds whose app ids contain one another.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "promo/PromoFeed.h"

namespace {

using game::PromoFeed;

// What the backscreen pass does, written the slow and obvious way.
void reference_backscreen(const PromoFeed& feed, const std::vector<std::string>& installed, bool skip,
                          std::vector<std::string>& urls) {
    // The list is both input and output: links already in it, and those added for earlier slots,
    // count as listed for the later ones.
    for (const auto& slot : feed.slots) {
        if (!skip && game::is_installed(slot.adurl, installed)) continue;
        bool duplicate = false;
        for (const auto& listed : urls) {
            const std::string_view id = game::link_app_id(listed);
            // An empty id has to be ruled out first, because find() locates an empty text in every
            // string and each later slot would become a duplicate.
            if (!id.empty() && slot.adurl.find(id) != std::string::npos) duplicate = true;
        }
        if (!duplicate) urls.push_back(slot.adurl);
    }
}

// The links passed in act as already listed, and the result starts with them. Images and the
// callback are dropped, as only the choice of links is compared.
std::vector<std::string> backscreen(const PromoFeed& feed, const std::vector<std::string>& installed,
                                    bool skip, std::vector<std::string> urls = {}) {
    std::vector<std::string> images;
    game::select_backscreen_slots(feed, installed, skip, urls, images, [](int) {});
    return urls;
}

// Every slot gets the id "s1", so the main selection puts them all into one group.
PromoFeed feed_of(const std::vector<std::string>& links) {
    PromoFeed f;
    for (size_t i = 0; i < links.size(); ++i)
        f.slots.push_back({"s1", links[i], "img" + std::to_string(i), 1});
    return f;
}

// The order of the feed matters: once the link with com.a.game1 is listed, the one with
// com.a.game12 contains that id and is dropped.
TEST(SelectionMatch, ids_inside_other_ids_links_without_ids_and_empty_names_match_as_substrings) {
    const PromoFeed feed =
        feed_of({"market://details?id=com.a.game1", "market://details?id=com.a.game12", "https://x/noid",
                 "market://details?id=", "market://details?id=com.a.game1&x=2", "market://details?id=com.b",
                 "market://details?id=com.bb", "id=game1"});
    // No names, a whole id, a fragment of one beside a name that matches nothing, and an empty
    // name.
    const std::vector<std::vector<std::string>> installed_lists = {{}, {"com.b"}, {"game12", "zz"}, {""}};
    for (const auto& installed : installed_lists)
        for (bool skip : {false, true}) {
            std::vector<std::string> expected;
            reference_backscreen(feed, installed, skip, expected);
            EXPECT_EQ(backscreen(feed, installed, skip), expected)
                << installed.size() << " installed, skip " << skip;
        }
    // com.a is no slot of the feed, but links such as com.a.game1 contain it, so they must be
    // rejected from the first slot on.
    std::vector<std::string> expected{"market://details?id=com.a"};
    reference_backscreen(feed, {}, false, expected);
    EXPECT_EQ(backscreen(feed, {}, false, {"market://details?id=com.a"}), expected)
        << "links listed before the pass count";
}

TEST(SelectionMatch, random_feeds_of_overlapping_ids_select_as_the_plain_searches_do) {
    // A fixed seed makes every run test the same feeds, so a failing round number can be
    // reproduced.
    std::mt19937 rng(7);
    // So few letters make ids overlap often. The separator is among them, so a word can itself
    // contain "=".
    const std::string alphabet = "ab1=.";
    auto word = [&](size_t max) {
        std::string w;
        // The length is drawn once, from 0 to max - 1, so word(14) gives at most 13 characters and
        // may be empty.
        for (size_t n = rng() % max; n > 0; --n) w += alphabet[rng() % alphabet.size()];
        return w;
    };
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> links, installed;
        // Ids and names both under and over 8 characters, the length the matcher files long ones by.
        for (int i = 0; i < 30; ++i)
            links.push_back(word(4) + "=" + word(14) + (rng() % 3 ? "" : "=" + word(3)));
        for (int i = 0; i < 3; ++i) installed.push_back(word(12) + "x");
        const PromoFeed feed = feed_of(links);
        std::vector<std::string> expected;
        reference_backscreen(feed, installed, false, expected);
        // ASSERT stops at the first round that differs instead of reporting up to 200 of them.
        ASSERT_EQ(backscreen(feed, installed, false), expected) << "round " << round;

        const std::vector<bool> no_skip;
        const game::MainSelectionInput in{feed, "b1b", installed, no_skip};
        const auto groupings = game::group_main_slots(in);
        // The expected group, in feed order: slots whose link has no "b1b" and matches no
        // installed name. The leading letter of the slot id is cut off, so "s1" is listed as "1".
        std::vector<std::string> eligible;
        for (const auto& slot : feed.slots)
            if (slot.adurl.find("b1b") == std::string::npos && !game::is_installed(slot.adurl, installed))
                eligible.push_back(slot.slotid.substr(1));
        ASSERT_EQ(groupings.size(), 1u);
        ASSERT_EQ(groupings[0].SlotIDs, eligible) << "round " << round;
    }
}

}  // namespace
