// Banner images through the memory and disk caches: file names, warm relaunches, caching off, a
// corrupt cache file, failed downloads, and the 30-day clean-up.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "PromoFixture.h"
#include "platform/core/Log.h"
#include "promo/BannerCache.h"

namespace promo_test {
namespace {

namespace fs = std::filesystem;
using game::IAS_Manager;
using namespace std::chrono_literals;

// A file that cannot be opened reads as no bytes, so a missing cache file shows up as a content
// mismatch.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(CacheFileName, keeps_ordinary_names_and_never_leaves_the_directory) {
    struct Case {
        const char* image_url;
        const char* file_name;
    };
    // A name is built as stem, underscore, stamp, extension. The stamp is the number after the
    // first question mark, up to the next one, and becomes 0 if it is not a number or too large.
    // The last dot starts the extension, so a.b.jpg with stamp 1 gives a.b_1.jpg.
    const Case cases[] = {
        {"http://h/img/banner.png?42", "banner_42.png"},
        {"http://h/img/banner.png?43", "banner_43.png"},
        {"http://h/img/banner.png", "banner_0.png"},
        {"http://h/img/banner.png?x7", "banner_0.png"},
        {"http://h/img/banner.png?-3?9", "banner_-3.png"},
        {"http://h/img/banner.png?99999999999", "banner_0.png"},
        {"http://h/a.b.jpg?1", "a.b_1.jpg"},
        {"http://h/img/noext?5", "noext_5"},
        {"http://h/../../etc/passwd?1", "passwd_1"},
        {"http://h/x/..?1", "banner_1"},
        {"http://h/x/.hidden.png?1", "hidden_1.png"},
        {"http://h/a\\..\\..\\evil.png?2", "evil_2.png"},
        {"http://h/we ird\x01\n.png?3", "we_ird___3.png"},
        {"http://h/", "banner_0"},
        {"http://h/a.p%2Fng?4", "a_4.p2Fng"},
    };
    // Slashes and backslashes both end a folder part, so just the last part is kept. Leading dots
    // go, and a part with nothing left becomes banner. Spaces and control characters in the stem
    // turn into underscores, while %2F is not decoded and merely loses its percent sign in the
    // extension.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image_url);
        const auto parts = game::split_image_url(c.image_url);
        EXPECT_EQ(game::make_cache_file_name(parts.base, parts.stamp).file_name, c.file_name);
    }
    // The stem is cut to the limit but the extension survives, so even a huge address gives a
    // usable file name.
    const auto long_name = game::make_cache_file_name("http://h/" + std::string(5000, 'a') + ".png", 1);
    EXPECT_EQ(long_name.stem.size(), game::kMaxCacheStemLength);
    EXPECT_EQ(long_name.extension, ".png");
}

// A server, a data directory and two stamped images shared by several launches. The directory
// outlives each PromoWorld, which is what makes a second launch a warm one.
struct CacheWorld {
    TestServer server;
    TempDir dir;
    std::string img1, img2;
    // The backscreen set reads a feed of its own, empty unless a test says otherwise, so that the
    // two sets do not race for the same image and the request counts are exact.
    std::string backscreen_path = "/ad/empty.json";
    // The feed lists screen 2 before screen 1, yet the texture lists are ordered by screen: entry
    // 0 is the image of width 11, entry 1 that of width 12.
    CacheWorld() {
        server.serve("/ad/empty.json", "{\"slots\":[]}", "application/json");
        img1 = server.serve_image("one", 11) + "?42";
        img2 = server.serve_image("two", 12) + "?7";
        server.serve("/ad/1.json",
                     feed({slot("a21", "market://details?id=com.dravik.two", img2),
                           slot("a11", "market://details?id=com.dravik.one", img1)}),
                     "application/json");
    }
    // Counts from the start of the server, not per launch, and leaves feed requests out.
    int image_requests() const { return server.count_prefix("/img/"); }
    // Must run before make_manager so that the manager finds its feeds. The backscreen path is
    // read here, so a test can still change it after building the CacheWorld.
    void prepare(PromoWorld& w) {
        w.settings.promo_feed_url = server.url("/ad/1.json");
        w.settings.promo_backscreen_feed_url = server.url(backscreen_path);
    }
    // One launch: a fresh engine and manager on the same data directory, run until both sets are
    // done (the backscreen set has two entries only, so only the main set becomes ready).
    void launch(const std::function<void(IAS_Manager&)>& setup = {}, const std::function<void(PromoWorld&)>& check = {}) {
        PromoWorld w(dir.path);
        prepare(w);
        IAS_Manager& m = w.make_manager(setup);
        // A failed ASSERT leaves this function only: the check is skipped and the calling test
        // goes on, marked as failed.
        ASSERT_TRUE(w.run_until([&] { return m.Main_IASReady(); }));
        // Lets the remaining work finish, so that request counts and files are final before the
        // check and the next launch.
        w.settle();
        if (check) check(w);
    }
};

TEST(DiskCache, a_warm_relaunch_sends_no_image_request_and_refreshes_the_files) {
    CacheWorld c;
    c.launch();
    EXPECT_EQ(c.image_requests(), 2);
    EXPECT_EQ(read(c.dir.path / "one_42.png"), make_png(11, 4));
    EXPECT_EQ(read(c.dir.path / "two_7.png"), make_png(12, 4));

    // Made ten days old so that a refreshed time can be told from the original one.
    const auto old = fs::file_time_type::clock::now() - 24h * 10;
    fs::last_write_time(c.dir.path / "one_42.png", old);
    c.launch({}, [&](PromoWorld& w) {
        ASSERT_EQ(w.manager->Main_BannerTextures.size(), 2u);
        EXPECT_EQ(w.manager->Main_BannerTextures[0]->width, 11);
        EXPECT_EQ(w.manager->cache_reads(), 2u);
        EXPECT_TRUE(w.hooked("A local file was found and caching is enabled! (Main)"));
    });
    // Still the two downloads of the first launch. The feed itself is fetched on every launch,
    // hence its count of 2.
    EXPECT_EQ(c.image_requests(), 2);
    EXPECT_EQ(c.server.count("/ad/1.json"), 2);
    // Reading a cached file renews its time, which keeps banners in use out of the 30-day
    // clean-up.
    EXPECT_GT(fs::last_write_time(c.dir.path / "one_42.png"), old + 24h * 9);
}

TEST(DiskCache, with_caching_off_the_image_is_downloaded_again_and_the_file_overwritten) {
    CacheWorld c;
    c.launch();
    c.server.serve_image("one", 31);  // same stamp, new bytes: only a download can see them
    c.launch([](IAS_Manager& m) { m.UseCaching = false; });
    // Two images in each of two launches. The cached file is ignored when reading but still
    // rewritten, as the new bytes below show.
    EXPECT_EQ(c.image_requests(), 4);
    EXPECT_EQ(read(c.dir.path / "one_42.png"), make_png(31, 4));
}

TEST(DiskCache, a_corrupt_cache_file_is_deleted_and_fetched_once) {
    CacheWorld c;
    // Planted under the very name the cache will look up for image one with stamp 42, so the first
    // launch finds it and fails to decode it.
    std::ofstream(c.dir.path / "one_42.png") << "not a png at all";
    c.launch({}, [&](PromoWorld& w) {
        EXPECT_TRUE(w.hooked("IAS Image (Main) is corrupt and will be deleted!"));
        ASSERT_EQ(w.manager->Main_BannerTextures.size(), 2u);
        EXPECT_EQ(w.manager->Main_BannerTextures[0]->width, 11);
    });
    // One download replaces the bad file, and the good image ends up both on screen and on disk.
    EXPECT_EQ(c.server.count("/img/one.png"), 1);
    EXPECT_EQ(read(c.dir.path / "one_42.png"), make_png(11, 4));
}

TEST(DiskCache, a_failed_download_is_kept_nowhere_and_the_lists_stay_aligned) {
    CacheWorld c;
    c.backscreen_path = "/ad/1.json";
    c.server.serve("/img/one.png", "oops", "text/plain", 500);
    c.launch({}, [&](PromoWorld& w) {
        IAS_Manager& m = *w.manager;
        EXPECT_TRUE(m.Main_IASReady());  // the set is shown with what did load
        // Textures and links are paired by index. Dropping the failed entry would shift screen 2's
        // picture onto screen 1's link, so a blank holds its place.
        ASSERT_EQ(m.Main_BannerTextures.size(), m.Main_BannerURLs.size());
        EXPECT_EQ(m.Main_BannerTextures[0]->width, IAS_Manager::kBlankSize);  // blank
        EXPECT_EQ(m.Main_BannerTextures[1]->width, 12);
        // The memory cache is keyed by the address without its stamp, and a failed download must
        // leave no entry there.
        EXPECT_EQ(m.CachedURLs.count(c.server.url("/img/one.png")), 0u);
        EXPECT_TRUE(w.hooked("IAS Image (Main) Error: HTTP 500"));
        // The backscreen set (two entries of three) gets an empty entry for it, so it stays aligned.
        ASSERT_EQ(m.Backscreen_BannerTextures.size(), 2u);
    });
    EXPECT_FALSE(fs::exists(c.dir.path / "one_42.png"));
}

TEST(MemoryCache, a_reset_with_an_unchanged_feed_touches_neither_network_nor_disk) {
    CacheWorld c;
    PromoWorld w(c.dir.path);
    c.prepare(w);
    IAS_Manager& m = w.make_manager();
    ASSERT_TRUE(w.run_until([&] { return m.Main_IASReady(); }));
    // Without this, work still running from the first load could raise the counters after they are
    // sampled.
    w.settle();
    const int requests = c.server.total();
    const uint64_t files = m.cache().file_accesses();
    m.ResetMainBanners();
    ASSERT_TRUE(w.run_until([&] { return m.Main_IASReady(); }));
    // The total includes feed requests, so the reset must not fetch the feed again either.
    EXPECT_EQ(c.server.total(), requests);
    EXPECT_EQ(m.cache().file_accesses(), files);
    EXPECT_TRUE(w.hooked("Don't need to re-download " + c.server.url("/img/one.png") +
                         " because we have it stored in a list and the timestamp is up to date!"));
}

TEST(MemoryCache, a_backscreen_reload_takes_every_image_from_memory_without_the_count_line) {
    CacheWorld c;
    c.backscreen_path = "/ad/1.json";
    // Replaces the feed with one of three slots, because the backscreen set does not become ready
    // with two. Two of the slots share an image.
    c.server.serve("/ad/1.json",
                   feed({slot("a21", "market://details?id=com.dravik.two", c.img2),
                         slot("a12", "market://details?id=com.dravik.three", c.img2),
                         slot("a11", "market://details?id=com.dravik.one", c.img1)}),
                   "application/json");
    PromoWorld w(c.dir.path);
    c.prepare(w);
    IAS_Manager& m = w.make_manager();
    ASSERT_TRUE(w.run_until([&] { return m.Main_IASReady() && m.Backscreen_IASReady(); }));
    w.settle();
    const int requests = c.server.total();
    const uint64_t files = m.cache().file_accesses();
    // Created after the first load, so only lines of the backscreen reload are captured.
    tp::LogCapture log;
    m.ResetBackscreenBanners();
    ASSERT_TRUE(w.run_until([&] { return m.Backscreen_IASReady(); }));
    EXPECT_EQ(c.server.total(), requests);
    EXPECT_EQ(m.cache().file_accesses(), files);
    ASSERT_EQ(m.Backscreen_BannerTextures.size(), 3u);
    for (const auto& t : m.Backscreen_BannerTextures) EXPECT_TRUE(t && t->width > 0);
    EXPECT_FALSE(log.contains_part("test>>>>>>"));
}

TEST(MemoryCache, includedScreenIDs_loads_only_the_listed_screens) {
    CacheWorld c;
    c.launch([](IAS_Manager& m) { m.includedScreenIDs = {1}; },
             [&](PromoWorld& w) {
                 // The list keeps its length: screen 2 is left out but still has a blank at index
                 // 1, so indexes go on matching screens.
                 ASSERT_EQ(w.manager->Main_BannerTextures.size(), 2u);
                 EXPECT_EQ(w.manager->Main_BannerTextures[1]->width, IAS_Manager::kBlankSize);
             });
    EXPECT_EQ(c.server.count("/img/two.png"), 0);
    EXPECT_EQ(c.server.count("/img/one.png"), 1);
}

TEST(CleanUp, deletes_files_unused_for_30_days_keeps_29_and_never_enters_subfolders) {
    CacheWorld c;
    // Taken once and also given to the cache as its clock below. With a moving clock the file one
    // second short of 30 days could cross the limit while the test runs.
    const auto now = fs::file_time_type::clock::now();
    // Files the cache wrote itself, and the game's other files in their subfolders.
    game::BannerCache writer(c.dir.path);
    // Files directly in the data directory go through the cache's own writer, others are written
    // plainly. The time is set last, since writing would renew it.
    auto file = [&](const fs::path& p, std::chrono::seconds age) {
        fs::create_directories(p.parent_path());
        std::string error;
        if (p.parent_path() == c.dir.path)
            ASSERT_TRUE(writer.write(p, "x", error)) << error;
        else
            std::ofstream(p) << "x";
        fs::last_write_time(p, now - age);
    };
    // The limit is inclusive: exactly 30 days is deleted, one second less is kept.
    file(c.dir.path / "banner_42.png", 30 * 24h);
    file(c.dir.path / "banner_43.png", 30 * 24h - 1s);
    file(c.dir.path / "kept_1.png", 29 * 24h);
    // Well past the limit, so these survive only because the clean-up stays out of subfolders.
    file(c.dir.path / "prefs" / "prefs.db", 40 * 24h);
    file(c.dir.path / "analytics" / "events.jsonl", 40 * 24h);

    PromoWorld w(c.dir.path);
    w.settings.promo_feed_url = w.settings.promo_backscreen_feed_url = c.server.url("/ad/1.json");
    // Three slots so that the backscreen set becomes ready too: the clean-up waits for both.
    c.server.serve("/ad/1.json",
                   feed({slot("a21", "market://details?id=com.dravik.two", c.img2),
                         slot("a12", "market://details?id=com.dravik.three", c.img2),
                         slot("a11", "market://details?id=com.dravik.one", c.img1)}),
                   "application/json");
    IAS_Manager& m = w.make_manager();
    m.cache().now = [now] { return now; };
    ASSERT_TRUE(w.run_until([&] { return m.Main_IASReady() && m.Backscreen_IASReady(); }));
    EXPECT_TRUE(m.CacheCleanedThisSession);
    EXPECT_FALSE(fs::exists(c.dir.path / "banner_42.png"));
    EXPECT_TRUE(fs::exists(c.dir.path / "banner_43.png"));
    EXPECT_TRUE(fs::exists(c.dir.path / "kept_1.png"));
    EXPECT_TRUE(fs::exists(c.dir.path / "prefs" / "prefs.db"));
    EXPECT_TRUE(fs::exists(c.dir.path / "analytics" / "events.jsonl"));

    // The session has already been cleaned, so a second load of the main set must not start
    // another clean-up.
    m.ResetMainBanners();
    ASSERT_TRUE(w.run_until([&] { return m.Main_IASReady(); }));
    EXPECT_EQ(std::count(w.hooks.begin(), w.hooks.end(), "Cleaning old cache data!"), 1);
}

TEST(CleanUp, without_a_data_directory_nothing_is_written_or_cleaned) {
    CacheWorld c;
    // The world gets no directory, although the CacheWorld has one, so there is nowhere to keep
    // files.
    PromoWorld w({});
    c.prepare(w);
    IAS_Manager& m = w.make_manager();
    ASSERT_TRUE(w.run_until([&] { return m.Main_IASReady(); }));
    // Called by hand, because the backscreen feed is empty here and that set would not become
    // ready to trigger the clean-up.
    m.CleanOldCacheData();
    EXPECT_TRUE(w.hooked("Application data path was null or empty!"));
    EXPECT_EQ(m.Main_BannerTextures[0]->width, 11);  // shown all the same
}

}  // namespace
}  // namespace promo_test
