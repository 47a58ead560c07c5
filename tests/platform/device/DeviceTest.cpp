// What the device hands on: only http, https and the store's market links leave the game, each
// once, and nothing that could break out of its line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/device/Device.h"

namespace {

TEST(HeadlessDevice, opens_only_web_and_store_links_and_says_why_it_refuses_the_rest) {
    struct Case {
        std::string url;
        bool opened;
    };
    const Case cases[] = {
        {"https://store.test/tarpeth", true},
        {"http://example.test/a?b=c", true},
        {"market://details?id=com.quillon.alpha", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"intent://scan/#Intent;end", false},
        {"", false},
        {" https://store.test", false},  // not at the start
        {"https://store.test/\nopen: https://evil.test", false},
        {"https://store.test/\r", false},
        {std::string("https://store.test/\0x", 20), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(tp::printed_line(c.url));
        tp::HeadlessDevice device;
        std::vector<std::string> heard;
        device.on_open = [&heard](const std::string& url) { heard.push_back(url); };
        tp::LogCapture log;
        EXPECT_EQ(device.open_url(c.url), c.opened);
        EXPECT_EQ(device.opened, c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{});
        EXPECT_EQ(heard, device.opened);
        EXPECT_EQ(log.contains_part("only http, https and market links"), !c.opened);
    }
}

TEST(HeadlessDevice, quit_asks_the_host_and_does_nothing_without_one) {
    tp::HeadlessDevice device;
    device.quit();  // no host listening
    int quits = 0;
    device.on_quit = [&quits] { ++quits; };
    device.quit();
    EXPECT_EQ(quits, 1);
}

}  // namespace
