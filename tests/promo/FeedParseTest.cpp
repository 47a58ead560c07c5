// Reading the feed text: what is kept, and the one line that refuses a bad feed, for the shapes a
// JSON document can take (repeated keys count as their last value, as a JSON object keeps them).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "promo/PromoFeed.h"

namespace {

// Checks what the feed parser makes of well-formed JSON and of text that is not JSON at all. In
// the first test each Case row sends its text through parse_promo_feed: with an empty error the
// slots must come back and are flattened by kept_of for comparison, otherwise no feed may come
// back and the message must match in full. The second test looks only at the start of the message,
// since what follows comes from the JSON library. Each row starts with its own error string, so no
// row depends on another.
struct Case {
    const char* what;
    std::string text;
    std::string error;                // empty: parses
    std::vector<std::string> kept{};  // slotid|adurl|imgurl|screen of each slot kept
};

// Flattens the slots in feed order, so one vector comparison covers both order and content and a
// mismatch prints as plain text. The last part is the screen the parser took from the second
// character of slotid: "b21" gives "b21|u2|i2|2".
std::vector<std::string> kept_of(const game::PromoFeed& feed) {
    std::vector<std::string> out;
    for (const auto& s : feed.slots)
        out.push_back(s.slotid + "|" + s.adurl + "|" + s.imgurl + "|" + std::to_string(s.screen));
    return out;
}

TEST(FeedParse, keeps_each_slot_and_refuses_a_bad_feed_with_the_first_fault) {
    // Slots are counted from 0 in the messages, and the lowest faulty slot is the one named: with
    // slotid "1" in slot 0 and a bare 7 in slot 1, slot 0 is reported. The screen is judged by the
    // second byte, so "a" followed by a two-byte character fails, while "a4" followed by one
    // passes with screen 4.
    const std::vector<Case> cases{
        {"two slots",
         R"({"slots":[{"slotid":"a11","adurl":"u1","imgurl":"i1"},{"slotid":"b21","adurl":"u2","imgurl":"i2"}]})",
         "",
         {"a11|u1|i1|1", "b21|u2|i2|2"}},
        {"other keys and nested values are passed over",
         R"({"v":[1,{"slots":5}],"slots":[{"x":{"slotid":1},"slotid":"a11","y":[[]],"adurl":"u","imgurl":"i"}],"z":null})",
         "",
         {"a11|u|i|1"}},
        {"a repeated member counts as its last value",
         R"({"slots":[{"slotid":"zz","slotid":"a31","adurl":"u","imgurl":"i","adurl":"v"}]})",
         "",
         {"a31|v|i|3"}},
        {"an empty array", R"({"slots":[]})", "", {}},
        {"a later slots array replaces a bad one",
         R"({"slots":[5],"slots":[{"slotid":"a11","adurl":"u","imgurl":"i"}]})",
         "",
         {"a11|u|i|1"}},
        {"a later slots value that is no array",
         R"({"slots":[{"slotid":"a11","adurl":"u","imgurl":"i"}],"slots":{}})",
         "the feed has no \"slots\" array"},
        {"no slots", R"({"items":[]})", "the feed has no \"slots\" array"},
        {"slots only inside another value", R"({"a":{"slots":[]}})", "the feed has no \"slots\" array"},
        {"slots a number", R"({"slots":3})", "the feed has no \"slots\" array"},
        {"top level an array", R"([{"slots":[]}])", "the feed is not a JSON object"},
        {"top level a string", R"("slots")", "the feed is not a JSON object"},
        {"a slot that is an array", R"({"slots":[{"slotid":"a11","adurl":"u","imgurl":"i"},[]]})",
         "slot 1 is not an object"},
        {"a slot that is null", R"({"slots":[null]})", "slot 0 is not an object"},
        {"a member missing", R"({"slots":[{"slotid":"a11","imgurl":"x"}]})", "slot 0 has no text \"adurl\""},
        {"a member not text", R"({"slots":[{"slotid":11,"adurl":"x","imgurl":"x"}]})",
         "slot 0 has no text \"slotid\""},
        {"a member text then not", R"({"slots":[{"slotid":"a11","adurl":"x","imgurl":"x","imgurl":[]}]})",
         "slot 0 has no text \"imgurl\""},
        {"the first fault is reported", R"({"slots":[{"slotid":"1","adurl":"x","imgurl":"y"},7]})",
         "slot 0 has a \"slotid\" shorter than two characters"},
        {"empty slotid", R"({"slots":[{"slotid":"","adurl":"x","imgurl":"y"}]})",
         "slot 0 has a \"slotid\" shorter than two characters"},
        {"non-digit screen", R"({"slots":[{"slotid":"aX1","adurl":"x","imgurl":"y"}]})",
         "slot 0 has a \"slotid\" whose screen character is not a digit"},
        {"a two-byte screen character",
         "{\"slots\":[{\"slotid\":\"a\xc3\xa9\x31\",\"adurl\":\"x\",\"imgurl\":\"y\"}]}",
         "slot 0 has a \"slotid\" whose screen character is not a digit"},
        {"a two-byte last character",
         "{\"slots\":[{\"slotid\":\"a4\xc3\xa9\",\"adurl\":\"x\",\"imgurl\":\"y\"}]}",
         "",
         {"a4\xc3\xa9|x|y|4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const auto feed = game::parse_promo_feed(c.text, error);
        if (c.error.empty()) {
            // ASSERT, not EXPECT: the next line dereferences the optional, which must not happen
            // when it is empty. A failure here ends the whole test, so later rows are not run.
            ASSERT_TRUE(feed.has_value()) << error;
            EXPECT_EQ(kept_of(*feed), c.kept);
        } else {
            EXPECT_FALSE(feed.has_value());
            EXPECT_EQ(error, c.error);
        }
    }
}

// A fault of the JSON itself wins over what the text before it held, and says where it is.
TEST(FeedParse, text_that_is_not_json_is_refused_as_such) {
    // The second text holds a slot that is no object before the place where the syntax breaks, yet
    // the syntax error must be the one reported. The fourth is well formed but for the byte 0xFF,
    // which no UTF-8 text can contain, and the last is empty.
    for (const std::string& text :
         {std::string("<html>no</html>"), std::string(R"({"slots":[5] trailing)"),
          std::string(R"({"slots":[{"slotid":"a11","adurl":"x","imgurl":"y"})"),
          std::string("{\"slots\":[{\"slotid\":\"a11\",\"adurl\":\"\xff\",\"imgurl\":\"y\"}]}"),
          std::string()}) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(game::parse_promo_feed(text, error).has_value());
        // rfind with position 0 can match only at the very start, so a result of 0 means "begins
        // with".
        EXPECT_EQ(error.rfind("the feed is not valid JSON: [json.exception.parse_error.", 0), 0u) << error;
    }
}

}  // namespace
