/*
 * Runs one routine per banner set: it downloads the feed, selects slots into a link list and an
 * image list, loads the images one after another, and finally raises the set's ready flag and
 * time, which the banner widgets poll. Within a set the link, image and texture lists share their
 * indices, and a banner number is that index plus one. Both sets share the installed-app list, the
 * memory cache, the disk cache and the decoder. The parsed feeds are kept, so a reset selects
 * again without a new feed download. The ready flag also guards the resets, which do nothing while
 * a set is still loading.
 */
#include "promo/IAS_Manager.h"

#include <algorithm>
#include <random>

#include "game/GameServices.h"
#include "game/PersistentKeys.h"
#include "game/RunSingleton.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/image/ImageDecoder.h"
#include "platform/net/WebClient.h"
#include "promo/JarLoader.h"

namespace game {

IAS_Manager* IAS_Manager::of(tp::Engine& engine) { return run_instance<IAS_Manager>(engine); }

namespace {

constexpr const char* kRerunText = "(This is a re-run to include apps already installed)";

std::string trim(std::string_view s) {
    // b is the first character to keep; once it exists, the search for the last one cannot fail.
    // For " a " both are 1, giving a length of 1.
    const auto b = s.find_first_not_of(" \t\r\n\f\v");
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b, s.find_last_not_of(" \t\r\n\f\v") - b + 1));
}

tp::WebRequest web_get(tp::Engine& engine, std::string url, tp::RequestOptions options) {
    if (tp::WebClient* web = engine.services().web) return web->get(std::move(url), options);
    return {};  // no web client wired: the request counts as failed
}

}  // namespace

IAS_Manager::~IAS_Manager() {
    decoder_.reset();  // waits for an image being decoded
    clear_run_instance(*this);
}

void IAS_Manager::awake() {
    set_run_instance(*this);
    DebugLog("IAS Manager is awake!");
    const tp::Settings& s = settings(*this);
    // A URL already set on the component wins over the one in the settings. Both URLs and the
    // cache have to be in place before start() launches the routines that use them.
    if (IAS_AdURL.empty()) IAS_AdURL = s.promo_feed_url;
    if (IAS_AdURL_Backscreen.empty()) IAS_AdURL_Backscreen = s.promo_backscreen_feed_url;
    const tp::Device* d = device(*this);
    cache_ = BannerCache(d ? d->data_dir : std::filesystem::path());
}

void IAS_Manager::on_destroy() {
    clear_run_instance(*this);
}

void IAS_Manager::start() {
    // The installed list comes first because both routines read it when they select slots.
    UpdateInstalledPackages();
    start_routine(FetchMainBanners());
    start_routine(FetchBackscreenBanners(false));
}

void IAS_Manager::update() {
    if (!reset_key_) reset_key_ = engine().input().id("G");
    if (engine().input().key_down(reset_key_)) ResetMainBanners();
}

void IAS_Manager::DebugLog(std::string_view Message) {
    if (DebugLogTap) DebugLogTap(Message);
}

// k counts from 0, so isAd1 guards slot 0, and screens after the fifth are never kept. Where this
// is false the choice is still made but its new rotation value is not stored, so the next choice
// reads the same old value.
bool IAS_Manager::rotation_kept(int k) const {
    switch (k) {
        case 0: return isAd1;
        case 1: return isAd2;
        case 2: return isAd3;
        case 3: return isAd4;
        case 4: return isAd5;
        default: return false;
    }
}

// SkipInstalledCheck carries one flag per screen from pass to pass, and each pass appends its
// flags at the end. If screen 2 of 3 has no eligible slot, the first pass appends false, true,
// false and starts over. The second pass finds before[1] set, so a screen that is still empty does
// not cause a third.
tp::Routine IAS_Manager::FetchMainBanners(std::vector<bool> SkipInstalledCheck) {
    for (;;) {
        DebugLog(std::string("Fetching main banners..") + (SkipInstalledCheck.empty() ? "" : kRerunText));
        // The feed is downloaded only while no working copy is held; a re-run or a later reset
        // goes straight to the selection.
        if (!MainRootNode) {
            tp::WebRequest wwwJSON = web_get(engine(), IAS_AdURL, {tp::kFeedMaxBytes, false});
            co_await wwwJSON;
            if (wwwJSON.too_large()) tp::log("IAS_Manager: main feed from " + IAS_AdURL + " refused: " + wwwJSON.error());
            if (!wwwJSON.ok()) co_return;  // a network failure ends quietly: the set stays not ready
            std::string why;
            auto feed = parse_promo_feed(wwwJSON.body(), why);
            if (feed) {
                PromoFeed working = reversed_feed(std::move(*feed));
                // MainRootNode is filled only after the screens pass their check, so the test
                // below catches both a feed that does not parse and one with bad screens, and why
                // tells which.
                if (check_main_screens(working, why)) MainRootNode = std::move(working);
            }
            if (!MainRootNode) {
                tp::log("IAS_Manager: main feed from " + IAS_AdURL + " refused: " + why);
                co_return;
            }
        }

        const MainSelectionInput in{*MainRootNode, BundleID, _InstalledApps, SkipInstalledCheck};
        const std::vector<IAS_Grouping> groupings = group_main_slots(in);

        // A screen is re-run once; one still empty after that (every slot is our own app) stays
        // empty instead of re-running for ever.
        const size_t marked_before = SkipInstalledCheck.size();
        const std::vector<bool> before = SkipInstalledCheck;
        bool rerun = false;
        for (size_t k = 0; k < groupings.size(); ++k) {
            if (groupings[k].SlotIDs.empty()) {
                SkipInstalledCheck.push_back(true);
                tp::log("All games in slot installed (Main) Screen ID: " + std::to_string(groupings[k].ScreenID));
                if (!(k < marked_before && before[k])) rerun = true;
            } else {
                SkipInstalledCheck.push_back(false);
            }
        }
        if (rerun) continue;

        // Built again after the loop so that the choice sees the flags this pass has just
        // appended.
        const MainSelectionInput chosen_in{*MainRootNode, BundleID, _InstalledApps, SkipInstalledCheck};
        tp::PrefsStore& store = prefs(*this);
        MainChoice choice = choose_main_slots(
            chosen_in, groupings, [&](int k) { return store.get_int(keys::IAS_ADSlot(k), 0); },
            [&](int k, int32_t v) {
                // Only screens whose isAd flag is set have their rotation remembered in the store.
                if (rotation_kept(k)) store.set_int(keys::IAS_ADSlot(k), v);
            });
        Main_BannerURLs = std::move(choice.urls);
        Main_BannerImageURLs = std::move(choice.image_urls);
        break;
    }
    co_await load_images(true);
}

// Selects without the installed games first and, if that yields too few banners, once more with
// them included. With a limit of 3 and 2 candidates the flag turns true and the loop repeats;
// since the flag is then set, there is no further pass, however few are found.
tp::Routine IAS_Manager::FetchBackscreenBanners(bool SkipInstalledCheck) {
    for (;;) {
        DebugLog(std::string("Fetching backscreen banners..") + (SkipInstalledCheck ? kRerunText : ""));
        if (!BackscreenRootNode) {
            tp::WebRequest wwwJSON = web_get(engine(), IAS_AdURL_Backscreen, {tp::kFeedMaxBytes, false});
            co_await wwwJSON;
            if (wwwJSON.too_large())
                tp::log("IAS_Manager: backscreen feed from " + IAS_AdURL_Backscreen + " refused: " + wwwJSON.error());
            if (!wwwJSON.ok()) co_return;
            std::string why;
            BackscreenRootNode = parse_promo_feed(wwwJSON.body(), why);
            if (!BackscreenRootNode) {
                tp::log("IAS_Manager: backscreen feed from " + IAS_AdURL_Backscreen + " refused: " + why);
                co_return;
            }
        }
        select_backscreen_slots(*BackscreenRootNode, _InstalledApps, SkipInstalledCheck, Backscreen_BannerURLs,
                                Backscreen_BannerImageURLs, [](int screen) { tp::log(std::to_string(screen)); });
        // The size is cast to a signed type because the limit is signed; compared as unsigned, a
        // negative limit would become huge.
        if (!SkipInstalledCheck && static_cast<int64_t>(Backscreen_BannerURLs.size()) < Backscreen_AdLimit) {
            DebugLog("Less than " + std::to_string(Backscreen_AdLimit) + " games in slot installed (Backscreen)");
            SkipInstalledCheck = true;
            continue;
        }
        break;
    }
    const size_t count = Backscreen_BannerURLs.size();
    for (size_t k = 0; k < count; ++k) {
        // A shuffle from the front: each position swaps with one chosen from itself to the end.
        // Both lists use the same r, otherwise a banner would show one app and link to another.
        // Images are loaded only for the first Backscreen_AdLimit entries, so with five candidates
        // and a limit of 3 the order also decides which two are left out. An empty list skips the
        // loop, so count - 1 cannot wrap.
        const size_t r = tp::uniform_index(engine().random(), k, count - 1);
        std::swap(Backscreen_BannerURLs[k], Backscreen_BannerURLs[r]);
        std::swap(Backscreen_BannerImageURLs[k], Backscreen_BannerImageURLs[r]);
    }
    co_await load_images(false);
}

// What differs between the two sets while their images load: the texts of their log lines, and
// where the cache lines go (the main set's to the diagnostic hook, the backscreen set's to the log).
struct IAS_Manager::ImageSet {
    bool main;
    const char* name;           // in "IAS Image (Main) ..." lines
    const char* redownloading;  // before the cache file's name is worked out
    const char* local_found;
    const char* from_url;
};

namespace {
// Routines hold references to these two constants while they are suspended, which works because
// the constants live as long as the program.
const IAS_Manager::ImageSet kMainSet{true, "(Main)", "Re-downloading (main) ",
                                     "A local file was found and caching is enabled! (Main)",
                                     "Re-downloading (main) banner from URL: "};
const IAS_Manager::ImageSet kBackscreenSet{false, "(Backscreen)", "Re-downloading (backscreen) ",
                                           "A local file was found and caching is enabled!",
                                           "Re-downloading banner from URL: "};
}  // namespace

// Handles the images strictly in turn, each awaited before the next begins. Stop ends the routine
// without mark_ready(), so a backscreen set with 2 candidates and a limit of 3 loads two images
// and still stays not ready. Skip passes over one screen and lets the set complete.
tp::Routine IAS_Manager::load_images(bool main) {
    const ImageSet& set = main ? kMainSet : kBackscreenSet;
    const int32_t count = main ? static_cast<int32_t>(Main_BannerURLs.size()) : Backscreen_AdLimit;
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(i);
        const ImageSlot slot = main ? main_image_slot(at) : backscreen_image_slot(at);
        if (slot == ImageSlot::Stop) co_return;
        if (slot == ImageSlot::Skip) continue;
        LoadedImage image;
        // load_image() takes the URL by value, since the list it comes from may change while the
        // download is awaited. image can go by reference because this frame stays alive until the
        // call finishes.
        co_await load_image(set, main ? Main_BannerImageURLs[at] : Backscreen_BannerImageURLs[at], image);
        keep_image(set, at, image);
    }
    // Even when no image needed a download, the set turns ready no sooner than the end of a frame.
    co_await tp::end_of_frame();
    mark_ready(set);
}

IAS_Manager::ImageSlot IAS_Manager::main_image_slot(size_t at) {
    // The lists may have been refilled while the routine waited on a download.
    if (at >= Main_BannerImageURLs.size()) return ImageSlot::Stop;
    // The blank entry is added before the tests below can skip the screen, which keeps texture
    // indices equal to screen positions. If screen 2 is skipped, index 1 holds a blank and screen
    // 3 still lands at index 2.
    if (Main_BannerTextures.size() <= at) Main_BannerTextures.push_back(tp::blank_texture(kBlankSize, kBlankSize));
    const int screen = static_cast<int>(at) + 1;
    // An empty includedScreenIDs admits every screen. The comparison uses the position in the list
    // plus one, not the ScreenID of the grouping.
    if (!includedScreenIDs.empty() &&
        std::find(includedScreenIDs.begin(), includedScreenIDs.end(), screen) == includedScreenIDs.end())
        return ImageSlot::Skip;
    if (Main_BannerImageURLs[at].empty()) return ImageSlot::Skip;  // a screen with nothing to show
    return ImageSlot::Load;
}

IAS_Manager::ImageSlot IAS_Manager::backscreen_image_slot(size_t at) const {
    // Fewer candidates than the limit: the set is not completed.
    return at < Backscreen_BannerImageURLs.size() ? ImageSlot::Load : ImageSlot::Stop;
}

// Looks in memory first, then in the cache file, then on the network. The base part of the URL is
// the memory key and the stamp decides whether the entry is current. The loop runs at most twice:
// only a bad cache file leads to a second pass, and that pass goes to the network, where a failure
// ends the routine.
tp::Routine IAS_Manager::load_image(const ImageSet& set, std::string image_url, LoadedImage& out) {
    bool retried = false;
    for (;;) {
        const ImageUrlParts URLParts = split_image_url(image_url);
        const int32_t IASTimeStamp = URLParts.stamp;
        if (!NeedToDownload(URLParts.base, IASTimeStamp)) {
            // The entry exists because SetCachedTexture() fills both maps together and
            // NeedToDownload() has just found the URL in the other one.
            out.texture = CachedTextures[URLParts.base];
            out.from_memory = true;
            co_return;
        }
        DebugLog(set.redownloading + URLParts.base);
        const CacheFileName name = make_cache_file_name(URLParts.base, IASTimeStamp);
        const std::filesystem::path LocalName = cache_.usable() ? cache_.path_of(name) : std::filesystem::path();
        set_log(set, "Filename: " + name.stem);
        set_log(set, "Filetype: " + name.extension);
        set_log(set, "FullFilename: " + name.file_name);
        set_log(set, "LocalName: " + LocalName.string());
        // After a retry the file counts as missing even if its removal failed; otherwise the same
        // corrupt file could be read again without end.
        const bool FileExists = cache_.usable() && !retried && cache_.exists(LocalName);

        ImageBytes bytes;
        co_await fetch_image(set, image_url, LocalName, FileExists && UseCaching, bytes);
        tp::TexturePtr texture;
        if (bytes.error.empty()) co_await decode_image(bytes, texture);
        // Tested afresh rather than as an else, because decode_image() reports bytes that are not
        // an image through the same error field.
        if (!bytes.error.empty()) {
            DebugLog("IAS Image " + std::string(set.name) + " Error: " + bytes.error);
            if (!bytes.downloaded) {
                DebugLog("IAS Image " + std::string(set.name) + " is corrupt and will be deleted!");
                cache_.remove(LocalName);
                retried = true;  // the same banner again, now from the network
                continue;
            }
            // Neither the file nor the memory cache gets a failed download; a placeholder for
            // bytes that are not an image is shown but kept nowhere.
            if (texture && texture->placeholder) out.texture = texture;
            out.failed = true;
            co_return;
        }
        // Reached only with a properly decoded image, so neither cache takes in a placeholder.
        keep_in_cache(set, LocalName, bytes);
        SetCachedTexture(URLParts.base, IASTimeStamp, texture);
        out.texture = texture;
        co_return;
    }
}

// Fills out with either the bytes or an error and does not judge whether they form an image. The
// reference parameters have to outlive the wait; they refer to locals and parameters of
// load_image(), which is suspended meanwhile.
tp::Routine IAS_Manager::fetch_image(const ImageSet& set, const std::string& image_url,
                                     const std::filesystem::path& LocalName, bool from_cache, ImageBytes& out) {
    if (from_cache) {
        DebugLog(set.local_found);
        ++cache_reads_;
        // Read here rather than through the web client: never through a link, never waiting on a
        // pipe planted at the name.
        cache_.read(LocalName, tp::kImageMaxBytes, out.body, out.error);
        co_return;
    }
    DebugLog(set.from_url + image_url);
    tp::WebRequest wwwJSON = web_get(engine(), image_url, {tp::kImageMaxBytes, false});
    // Counted when the request is made, so failed downloads are included.
    ++image_downloads_;
    out.downloaded = true;
    co_await wwwJSON;
    out.error = wwwJSON.error();
    if (wwwJSON.ok()) out.body = wwwJSON.body();
}

tp::Routine IAS_Manager::decode_image(ImageBytes& bytes, tp::TexturePtr& texture) {
    // Decoded on the worker; the frames go on meanwhile.
    if (!decoder_) {
        const tp::Device* d = device(*this);
        decoder_ = std::make_unique<tp::ImageDecodeQueue>(engine().main_thread(), !(d && d->steady_frames));
    }
    // Held here and captured by reference: GCC 12 destroys a shared_ptr captured by value in a
    // co_await expression twice.
    std::shared_ptr<const tp::ImageDecodeQueue::Result> decoded = decoder_->decode(bytes.body);
    // decoded keeps the result alive while the routine waits, and the texture is read only after
    // done is set.
    co_await tp::wait_until([&decoded] { return decoded->done; });
    texture = decoded->texture;
    // The error is set but the placeholder texture stays in place, so load_image() can show it for
    // a failed download without caching it.
    if (texture->placeholder) bytes.error = "the answer is not an image";
}

// New bytes are written to the cache file; a file that was read has only its last write time
// renewed. A failure of either is logged and goes no further, so the banner is still shown. The
// touch needs no usable() test, since bytes come from a file only when the cache was usable.
void IAS_Manager::keep_in_cache(const ImageSet& set, const std::filesystem::path& LocalName,
                                const ImageBytes& bytes) {
    std::string why;
    if (bytes.downloaded) {
        DebugLog("IAS Image " + std::string(set.name) + " WritingAllBytes!");
        if (cache_.usable() && !cache_.write(LocalName, bytes.body, why))
            tp::log("IAS_Manager: banner cache file not written: " + why);
    } else {
        DebugLog("IAS Image " + std::string(set.name) + " SettingLastWriteTime!");
        if (!cache_.touch(LocalName, why))
            DebugLog("IAS Image " + std::string(set.name) + " File IO Exception with set last write time: " + why);
    }
}

void IAS_Manager::keep_image(const ImageSet& set, size_t at, const LoadedImage& image) {
    if (set.main) {
        // The main texture replaces the blank made by main_image_slot(); without a texture the
        // blank stays. The size is checked again because the list may have been cleared during the
        // wait.
        if (image.texture && at < Main_BannerTextures.size()) Main_BannerTextures[at] = image.texture;
        return;
    }
    // A failed image still takes up an entry, so the later ones keep their numbers: if the second
    // of three fails, the list is first, null, third, and banner 3 still matches its link.
    Backscreen_BannerTextures.push_back(image.failed && !image.texture ? nullptr : image.texture);
    // An image taken from memory goes straight to the next banner, without the count line.
    if (!image.from_memory) tp::log("test>>>>>>" + std::to_string(Backscreen_BannerTextures.size()));
}

// The flag has to be raised before OnIASComplete(), which tests both flags to decide on the
// cleanup. The new time is what makes the banner widgets drop their old texture.
void IAS_Manager::mark_ready(const ImageSet& set) {
    if (set.main) {
        DebugLog("Main IAS marked as ready!");
        Main_IASReady(true);
        MainLastUpdated(static_cast<float>(time().time));
    } else {
        DebugLog("Backscreen IAS marked as ready!");
        Backscreen_IASReady(true);
        BackscreenLastUpdated(static_cast<float>(time().time));
    }
    OnIASComplete();
}

void IAS_Manager::set_log(const ImageSet& set, const std::string& text) {
    if (set.main)
        DebugLog(text);
    else
        tp::log(text);
}

bool IAS_Manager::NeedToDownload(const std::string& URL, int32_t TimeStamp) {
    auto it = CachedURLs.find(URL);
    if (it == CachedURLs.end()) {
        DebugLog("We need to download " + URL + " because we haven't cached it yet!");
        return true;
    }
    // Any different stamp counts as out of date, not just a newer one: with 5 in memory, a feed
    // that says 4 also causes a reload.
    if (it->second == TimeStamp) {
        DebugLog("Don't need to re-download " + URL + " because we have it stored in a list and the timestamp is up to date!");
        return false;
    }
    DebugLog("We need to re-download " + URL + " because it's out of date!");
    return true;
}

// Both maps must change together: load_image() takes the texture on the strength of the stamp
// alone. A new stamp for the same URL replaces the old texture.
void IAS_Manager::SetCachedTexture(const std::string& URL, int32_t TimeStamp, tp::TexturePtr DLTexture) {
    CachedTextures[URL] = std::move(DLTexture);
    CachedURLs[URL] = TimeStamp;
}

void IAS_Manager::OnIASComplete() {
    DebugLog("A set of IAS ads has completed loading!");
    // The refreshed list serves the next selection; the banners already chosen are not changed by
    // it.
    UpdateInstalledPackages();
    // Whichever set finishes second starts the cleanup. By then the files that both sets loaded
    // have passed through keep_in_cache(). If one set never becomes ready, no cleanup takes place.
    if (Main_IASReady() && Backscreen_IASReady() && !CacheCleanedThisSession) CleanOldCacheData();
}

void IAS_Manager::CleanOldCacheData() {
    // Set before the work and whatever its outcome, so later resets do not clean again.
    CacheCleanedThisSession = true;
    DebugLog("Cleaning old cache data!");
    switch (cache_.clean_old_files()) {
        case BannerCache::CleanResult::NoDirectory: DebugLog("Application data path was null or empty!"); break;
        case BannerCache::CleanResult::NoFiles: DebugLog("No files found in data directory! (Probably a clean install)"); break;
        case BannerCache::CleanResult::Cleaned: break;
    }
}

void IAS_Manager::UpdateInstalledPackages() {
    DebugLog("Updating Installed packages!");
    // Cleared before the queries, so two empty answers leave an empty list rather than the
    // previous one.
    _InstalledApps.clear();
    const std::string a = JarLoader::GetPackageList(engine(), "com.quillon.");
    const std::string b = JarLoader::GetPackageList(engine(), "com.dravik.");
    if (a.empty() && b.empty()) {
        DebugLog("Installed package list was null or empty!");
        return;
    }
    for (const std::string* answer : {&a, &b}) {
        if (answer->empty()) continue;
        std::string text = trim(*answer);
        // Only the final "," goes: an answer without one keeps its last name whole.
        if (!text.empty() && text.back() == ',') text.pop_back();
        std::vector<std::string> names;
        size_t from = 0;
        // For "a,b" the pieces start at 0 and 2; the second search finds no comma, is cut to the
        // length 3, and moves from to 4, which ends the loop. The bound also keeps from within the
        // text, as substr() requires.
        while (from <= text.size()) {
            const size_t comma = std::min(text.find(',', from), text.size());
            // A blank name would occur in every link and mark every slot installed.
            if (std::string name = trim(std::string_view(text).substr(from, comma - from)); !name.empty())
                names.push_back(std::move(name));
            from = comma + 1;
        }
        if (names.empty())
            tp::log("Installed package array length was 0");
        else
            _InstalledApps.insert(_InstalledApps.end(), names.begin(), names.end());
    }
}

tp::TexturePtr IAS_Manager::GetAdTexture(int32_t bannerIndex, bool isBackscreen) {
    tp::log("GetAdTexture requested! bannerIndex:" + std::to_string(bannerIndex) +
            ", isBackscreen:" + (isBackscreen ? "True" : "False"));
    tp::log("COUNT IS>>>>>>>>>>>>>>" + std::to_string(Backscreen_BannerTextures.size()));
    const auto& list = isBackscreen ? Backscreen_BannerTextures : Main_BannerTextures;
    // Numbers below 1 are refused before the cast, which would turn a negative one into a huge
    // index. Callers also get null for a backscreen image that failed to load, so they have to
    // test the result.
    if (bannerIndex < 1 || static_cast<size_t>(bannerIndex) > list.size()) return nullptr;
    return list[static_cast<size_t>(bannerIndex - 1)];
}

// Gives an empty string for a number outside the list. Readiness is not checked here; IAS_Handler
// does that before asking.
std::string IAS_Manager::GetAdURL(int32_t bannerIndex, bool isBackscreen) {
    tp::log("BannerIndex>>>>>>>>>>>" + std::to_string(bannerIndex));
    DebugLog("GetAdURL requested! bannerIndex:" + std::to_string(bannerIndex) +
             ", isBackscreen:" + (isBackscreen ? "True" : "False"));
    const auto& list = isBackscreen ? Backscreen_BannerURLs : Main_BannerURLs;
    std::string url;
    if (bannerIndex >= 1 && static_cast<size_t>(bannerIndex) <= list.size()) url = list[static_cast<size_t>(bannerIndex - 1)];
    DebugLog("GetAdURL return URL: " + url);
    return url;
}

// Lowers the flag before emptying the lists, so widgets stop asking for banners until the new set
// is complete. The feed and the memory cache survive, so images whose stamp is unchanged return
// without a download.
void IAS_Manager::ResetMainBanners() {
    if (!Main_IASReady()) return;
    DebugLog("Resetting main banners");
    Main_IASReady(false);
    Main_BannerURLs.clear();
    Main_BannerImageURLs.clear();
    Main_BannerTextures.clear();
    start_routine(FetchMainBanners());
}

void IAS_Manager::ResetBackscreenBanners() {
    if (!Backscreen_IASReady()) return;
    DebugLog("Resetting backscreen banners");
    Backscreen_IASReady(false);
    Backscreen_BannerURLs.clear();
    Backscreen_BannerImageURLs.clear();
    // Needed because keep_image() appends: with three old textures left in, the new ones would
    // begin at index 3 and banner 1 would still show an old picture.
    Backscreen_BannerTextures.clear();
    start_routine(FetchBackscreenBanners(false));
}

void IAS_Manager::ProcessRequest(std::string URL) { start_routine(process_request(std::move(URL))); }

// The answer is dropped and a failure is not reported. The URL is taken by value so that the
// routine owns it for as long as it runs.
tp::Routine IAS_Manager::process_request(std::string url) {
    tp::WebRequest request = web_get(engine(), std::move(url), {tp::kFeedMaxBytes, false});
    co_await request;
}

void IAS_Manager::inspect(std::vector<tp::StateField>& out) const {
    // Null entries are left out, but the blanks of skipped main screens are counted, since they
    // have a width.
    auto count_loaded = [](const std::vector<tp::TexturePtr>& v) {
        return std::count_if(v.begin(), v.end(), [](const tp::TexturePtr& t) { return t && t->width > 0; });
    };
    out.push_back({"main_ready", _Main_IASReady ? "1" : "0"});
    out.push_back({"main", std::to_string(Main_BannerURLs.size())});
    out.push_back({"main_links", [&] {
                       std::string s;
                       for (const auto& u : Main_BannerURLs) s += (s.empty() ? "" : ",") + u;
                       return tp::quote(s);
                   }()});
    out.push_back({"backscreen_ready", _Backscreen_IASReady ? "1" : "0"});
    out.push_back({"backscreen", std::to_string(Backscreen_BannerURLs.size())});
    out.push_back({"textures", std::to_string(count_loaded(Main_BannerTextures)) + "," +
                                   std::to_string(count_loaded(Backscreen_BannerTextures))});
    out.push_back({"installed", std::to_string(_InstalledApps.size())});
    out.push_back({"image_downloads", std::to_string(image_downloads_)});
    out.push_back({"cache_reads", std::to_string(cache_reads_)});
}

}  // namespace game
