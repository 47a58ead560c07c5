#include "promo/PromoFeed.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace game {

namespace {

using nlohmann::json;

// Start of the last code point of s[0, end) (UTF-8; the feed was checked as UTF-8 by the parser).
size_t last_char_start(std::string_view s, size_t end) {
    size_t i = end - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return i;
}

// Reads the feed straight from the parser's events into slots, with no document tree in between
// (building and freeing one costs more than the reading itself). The outcome is the one a document
// would give: a repeated key counts as its last value, a fault of the JSON text wins over any other,
// and the first faulty slot of the "slots" array that counts is the one reported.
class FeedReader : public json::json_sax_t {
public:
    explicit FeedReader(PromoFeed& feed) : feed_(feed) {}

    bool null() override { return scalar(false); }
    bool boolean(bool) override { return scalar(false); }
    bool number_integer(number_integer_t) override { return scalar(false); }
    bool number_unsigned(number_unsigned_t) override { return scalar(false); }
    bool number_float(number_float_t, const string_t&) override { return scalar(false); }
    bool binary(binary_t&) override { return scalar(false); }
    bool string(string_t& text) override {
        if (top() == Role::Slot && member_ >= 0) text_[member_] = text;
        return scalar(true);
    }

    bool start_object(std::size_t) override { return open(/*object=*/true); }
    bool start_array(std::size_t) override { return open(/*object=*/false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& name) override {
        if (top() == Role::Root) {
            slots_key_ = name == "slots";
        } else if (top() == Role::Slot) {
            member_ = -1;
            for (int m = 0; m < 3; ++m)
                if (name == kMembers[m]) member_ = m;
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const json::exception& e) override {
        json_error_ = std::string("the feed is not valid JSON: ") + e.what();
        return false;
    }

    // After the parse: the reason the feed is refused, or empty.
    std::string outcome() const {
        if (!json_error_.empty()) return json_error_;
        if (!root_object_) return "the feed is not a JSON object";
        if (slots_ != Slots::Array) return "the feed has no \"slots\" array";
        return slot_error_;
    }

private:
    enum class Role { Root, Slots, Slot, Other };
    enum class Slots { Missing, NotArray, Array };
    static constexpr const char* kMembers[3] = {"slotid", "adurl", "imgurl"};

    Role top() const { return stack_.empty() ? Role::Other : stack_.back(); }

    // A "slots" key's value starts over: with repeated keys the last one counts.
    void restart_slots(Slots kind) {
        slots_ = kind;
        feed_.slots.clear();
        slot_error_.clear();
        index_ = 0;
    }
    std::string where() const { return "slot " + std::to_string(index_); }
    void slot_fault(std::string why) {
        if (slot_error_.empty()) slot_error_ = std::move(why);
    }

    // A value that is not a container, in its place: `text` for a string.
    bool scalar(bool text) {
        if (stack_.empty()) return true;  // the whole document: not an object (root_object_ stays false)
        switch (top()) {
            case Role::Root:
                if (slots_key_) restart_slots(Slots::NotArray);
                break;
            case Role::Slots:
                slot_fault(where() + " is not an object");
                ++index_;
                break;
            case Role::Slot:
                if (member_ >= 0) have_[member_] = text;
                break;
            case Role::Other:
                break;
        }
        return true;
    }

    bool open(bool object) {
        Role role = Role::Other;
        if (stack_.empty()) {
            root_object_ = object;
            role = object ? Role::Root : Role::Other;
        } else if (top() == Role::Root && slots_key_) {
            restart_slots(object ? Slots::NotArray : Slots::Array);
            role = object ? Role::Other : Role::Slots;
        } else if (top() == Role::Slots) {
            if (object) {
                role = Role::Slot;
                have_ = {false, false, false};
                member_ = -1;
            } else {
                slot_fault(where() + " is not an object");
            }
        } else if (top() == Role::Slot && member_ >= 0) {
            have_[member_] = false;
        }
        stack_.push_back(role);
        return true;
    }

    bool close() {
        const Role role = top();
        stack_.pop_back();
        if (role == Role::Slot) end_slot();
        if (role == Role::Other && top() == Role::Slots) ++index_;  // an array in the slots array
        return true;
    }

    void end_slot() {
        const size_t at = index_++;
        if (!slot_error_.empty()) return;  // refused already: the first fault is the one reported
        auto where_at = [at] { return "slot " + std::to_string(at); };
        for (int m = 0; m < 3; ++m)
            if (!have_[m]) return slot_fault(where_at() + " has no text \"" + kMembers[m] + "\"");
        const std::string& slotid = text_[0];
        const size_t last = slotid.empty() ? 0 : last_char_start(slotid, slotid.size());
        if (last == 0) return slot_fault(where_at() + " has a \"slotid\" shorter than two characters");
        const size_t screen_at = last_char_start(slotid, last);
        const char c = slotid[screen_at];
        if (last - screen_at != 1 || c < '0' || c > '9')
            return slot_fault(where_at() + " has a \"slotid\" whose screen character is not a digit");
        feed_.slots.push_back({std::move(text_[0]), std::move(text_[1]), std::move(text_[2]), c - '0'});
    }

    PromoFeed& feed_;
    std::vector<Role> stack_;
    bool root_object_ = false;
    bool slots_key_ = false;  // the root key just read is "slots"
    Slots slots_ = Slots::Missing;
    size_t index_ = 0;  // of the next element of the slots array
    int member_ = -1;   // which of kMembers the slot key just read is, or -1
    std::array<bool, 3> have_{};
    std::array<std::string, 3> text_;
    std::string slot_error_;
    std::string json_error_;
};

// Whether any of a set of texts occurs in a given text, as text.find(pattern) for each would say, in
// time that does not grow with the number of patterns. A pattern of 8 bytes or more is filed under
// its last 8 bytes (app ids share their beginnings, not their ends): each 8-byte window of the text
// is looked up in a bitmap of those (which turns almost every window away, and stays in cache),
// and the patterns filed under a window that passes are compared in full, ending there. Shorter
// patterns (rare: app ids and package names are longer) are searched one by one.
class SubstringSet {
public:
    explicit SubstringSet(size_t expected) {
        int log2 = 10;
        while ((size_t{1} << log2) < expected * 16) ++log2;  // small enough to stay in cache
        bitmap_.assign((size_t{1} << log2) / 64, 0);
        shift_ = 64 - log2;
        long_.reserve(expected);
    }

    // The pattern's text must outlive the set (insert_copy keeps its own).
    void insert_copy(std::string_view pattern) { insert(owned_.emplace_back(pattern)); }
    void insert(std::string_view pattern) {
        if (pattern.empty()) {
            has_empty_ = true;  // "".find gives 0: it occurs in everything
        } else if (pattern.size() < kAnchor) {
            if (std::find(short_.begin(), short_.end(), pattern) == short_.end())
                short_.emplace_back(pattern);
        } else {
            const uint64_t anchor = load(pattern.data() + pattern.size() - kAnchor);
            for (auto [it, end] = long_.equal_range(anchor); it != end; ++it)
                if (it->second == pattern) return;
            long_.emplace(anchor, pattern);
            const size_t b = slot(anchor);
            bitmap_[b / 64] |= uint64_t{1} << (b % 64);
        }
    }

    bool any_in(std::string_view text) const {
        if (has_empty_) return true;
        for (const auto& p : short_)
            if (text.find(p) != std::string_view::npos) return true;
        if (long_.empty() || text.size() < kAnchor) return false;
        for (size_t end = kAnchor; end <= text.size(); ++end) {
            const uint64_t anchor = load(text.data() + end - kAnchor);
            const size_t b = slot(anchor);
            if (!((bitmap_[b / 64] >> (b % 64)) & 1u)) continue;
            for (auto [it, last] = long_.equal_range(anchor); it != last; ++it)
                if (text.substr(0, end).ends_with(it->second)) return true;
        }
        return false;
    }

private:
    static constexpr size_t kAnchor = 8;
    static uint64_t load(const char* p) {
        uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    size_t slot(uint64_t anchor) const {
        return static_cast<size_t>((anchor * 0x9E3779B97F4A7C15ull) >> shift_);
    }

    std::vector<uint64_t> bitmap_;
    int shift_ = 54;  // keeps a mixed anchor's top bits: the bitmap's index
    std::unordered_multimap<uint64_t, std::string_view> long_;
    std::vector<std::string> short_;
    std::deque<std::string> owned_;  // copies of patterns whose text does not stay
    bool has_empty_ = false;
};

SubstringSet installed_set(const std::vector<std::string>& installed) {
    SubstringSet set(installed.size());
    for (const auto& name : installed) set.insert(name);  // the list outlives the set
    return set;
}

}  // namespace

std::optional<PromoFeed> parse_promo_feed(std::string_view text, std::string& error) {
    PromoFeed feed;
    FeedReader reader(feed);
    try {
        json::sax_parse(text.begin(), text.end(), &reader);
    } catch (const json::exception& e) {
        error = std::string("the feed is not valid JSON: ") + e.what();
        return std::nullopt;
    }
    if (std::string why = reader.outcome(); !why.empty()) {
        error = std::move(why);
        return std::nullopt;
    }
    return feed;
}

PromoFeed reversed_feed(PromoFeed feed) {
    std::reverse(feed.slots.begin(), feed.slots.end());
    return feed;
}

bool check_main_screens(const PromoFeed& working, std::string& error) {
    int last = 0;
    for (size_t i = 0; i < working.slots.size(); ++i) {
        const int s = working.slots[i].screen;
        if (s == 0) {
            error = "slot " + working.slots[i].slotid + " names screen 0";
            return false;
        }
        if (s == last) continue;
        if (s != last + 1) {
            error = "slot " + working.slots[i].slotid + " is on screen " + std::to_string(s) +
                    " after screen " + std::to_string(last) +
                    " (screens must run 1, 2, 3 ... last slot first)";
            return false;
        }
        last = s;
    }
    return true;
}

bool is_installed(std::string_view adurl, const std::vector<std::string>& installed) {
    for (const auto& name : installed)
        if (adurl.find(name) != std::string_view::npos) return true;
    return false;
}

namespace {
bool main_eligible(const PromoSlot& slot, const MainSelectionInput& in, const SubstringSet& installed) {
    if (slot.adurl.find(in.bundle_id) != std::string::npos) return false;
    const size_t k = static_cast<size_t>(slot.screen - 1);
    if (!in.skip.empty() && k < in.skip.size() && in.skip[k]) return true;
    return !installed.any_in(slot.adurl);
}
}  // namespace

std::vector<IAS_Grouping> group_main_slots(const MainSelectionInput& in) {
    const SubstringSet installed = installed_set(in.installed);
    std::vector<IAS_Grouping> groupings;
    int last = 0;
    for (const PromoSlot& slot : in.working.slots) {
        if (slot.screen != last) {
            groupings.emplace_back();
            groupings[static_cast<size_t>(slot.screen - 1)].ScreenID = slot.screen;
            last = slot.screen;
        }
        if (!main_eligible(slot, in, installed)) continue;
        const size_t c = last_char_start(slot.slotid, slot.slotid.size());
        groupings[static_cast<size_t>(slot.screen - 1)].SlotIDs.push_back(slot.slotid.substr(c));
    }
    return groupings;
}

MainChoice choose_main_slots(const MainSelectionInput& in, const std::vector<IAS_Grouping>& groupings,
                             const std::function<int32_t(int k)>& read_rotation,
                             const std::function<void(int k, int32_t value)>& store_rotation) {
    const SubstringSet installed = installed_set(in.installed);
    MainChoice out;
    out.urls.resize(groupings.size());
    out.image_urls.resize(groupings.size());
    std::vector<int32_t> rotation(groupings.size(), 0);
    int last = 0;
    int32_t counter = 0;
    for (const PromoSlot& slot : in.working.slots) {
        if (!main_eligible(slot, in, installed)) continue;
        const size_t k = static_cast<size_t>(slot.screen - 1);
        if (slot.screen == last) {
            ++counter;
        } else {
            const int32_t n = read_rotation(static_cast<int>(k));
            const int64_t next = int64_t{n} + 1;
            rotation[k] =
                next < static_cast<int64_t>(groupings[k].SlotIDs.size()) ? static_cast<int32_t>(next) : 0;
            store_rotation(static_cast<int>(k), rotation[k]);
            last = slot.screen;
            counter = 0;
        }
        if (counter == rotation[k]) {
            out.urls[k] = slot.adurl;
            out.image_urls[k] = slot.imgurl;
        }
    }
    return out;
}

std::string_view link_app_id(std::string_view link) {
    const size_t first = link.find('=');
    if (first == std::string_view::npos) return {};
    const size_t second = link.find('=', first + 1);
    return link.substr(first + 1,
                       second == std::string_view::npos ? std::string_view::npos : second - first - 1);
}

void select_backscreen_slots(const PromoFeed& feed, const std::vector<std::string>& installed,
                             bool skip_installed_check, std::vector<std::string>& urls,
                             std::vector<std::string>& image_urls,
                             const std::function<void(int screen)>& on_slot) {
    const SubstringSet installed_apps = installed_set(installed);
    // A slot is a duplicate when the app id of a link already listed occurs in its link; a link
    // without an id part (or with an empty one) matches nothing.
    SubstringSet listed_ids(urls.size() + feed.slots.size());
    for (const auto& listed : urls)  // urls grows below: keep copies of these
        if (const std::string_view id = link_app_id(listed); !id.empty()) listed_ids.insert_copy(id);
    for (const PromoSlot& slot : feed.slots) {
        on_slot(slot.screen);
        if (!skip_installed_check && installed_apps.any_in(slot.adurl)) continue;
        if (listed_ids.any_in(slot.adurl)) continue;
        urls.push_back(slot.adurl);
        image_urls.push_back(slot.imgurl);
        if (const std::string_view id = link_app_id(slot.adurl); !id.empty())
            listed_ids.insert(id);  // in the feed
    }
}

}  // namespace game
