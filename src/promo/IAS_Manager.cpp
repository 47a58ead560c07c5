#include "promo/IAS_Manager.h"

#include <algorithm>
#include <random>

#include "game/GameServices.h"
#include "game/PersistentKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/image/ImageDecoder.h"
#include "platform/net/WebClient.h"
#include "promo/JarLoader.h"

namespace game {

IAS_Manager* IAS_Manager::Instance = nullptr;

namespace {

constexpr const char* kRerunText = "(This is a re-run to include apps already installed)";

std::string trim(std::string_view s) {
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
    if (Instance == this) Instance = nullptr;
}

void IAS_Manager::awake() {
    Instance = this;
    DebugLog("IAS Manager is awake!");
    const tp::Settings& s = settings(*this);
    if (IAS_AdURL.empty()) IAS_AdURL = s.promo_feed_url;
    if (IAS_AdURL_Backscreen.empty()) IAS_AdURL_Backscreen = s.promo_backscreen_feed_url;
    const tp::Device* d = device(*this);
    cache_ = BannerCache(d ? d->data_dir : std::filesystem::path());
    if (!JarLoader::BoundTo(engine())) JarLoader::Bind(engine());
}

void IAS_Manager::on_destroy() {
    if (Instance == this) Instance = nullptr;
}

void IAS_Manager::start() {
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

tp::Routine IAS_Manager::FetchMainBanners(std::vector<bool> SkipInstalledCheck) {
    for (;;) {
        DebugLog(std::string("Fetching main banners..") + (SkipInstalledCheck.empty() ? "" : kRerunText));
        if (!MainRootNode) {
            tp::WebRequest wwwJSON = web_get(engine(), IAS_AdURL, {tp::kFeedMaxBytes, false});
            co_await wwwJSON;
            if (wwwJSON.too_large()) tp::log("IAS_Manager: main feed from " + IAS_AdURL + " refused: " + wwwJSON.error());
            if (!wwwJSON.ok()) co_return;  // a network failure ends quietly: the set stays not ready
            std::string why;
            auto feed = parse_promo_feed(wwwJSON.body(), why);
            if (feed) {
                PromoFeed working = reversed_feed(std::move(*feed));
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

        const MainSelectionInput chosen_in{*MainRootNode, BundleID, _InstalledApps, SkipInstalledCheck};
        tp::PrefsStore& store = prefs(*this);
        MainChoice choice = choose_main_slots(
            chosen_in, groupings, [&](int k) { return store.get_int(keys::IAS_ADSlot(k), 0); },
            [&](int k, int32_t v) {
                if (rotation_kept(k)) store.set_int(keys::IAS_ADSlot(k), v);
            });
        Main_BannerURLs = std::move(choice.urls);
        Main_BannerImageURLs = std::move(choice.image_urls);
        break;
    }
    co_await load_images(true);
}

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
        if (!SkipInstalledCheck && static_cast<int64_t>(Backscreen_BannerURLs.size()) < Backscreen_AdLimit) {
            DebugLog("Less than " + std::to_string(Backscreen_AdLimit) + " games in slot installed (Backscreen)");
            SkipInstalledCheck = true;
            continue;
        }
        break;
    }
    const size_t count = Backscreen_BannerURLs.size();
    for (size_t k = 0; k < count; ++k) {
        std::uniform_int_distribution<size_t> pick(k, count - 1);
        const size_t r = pick(engine().random());
        std::swap(Backscreen_BannerURLs[k], Backscreen_BannerURLs[r]);
        std::swap(Backscreen_BannerImageURLs[k], Backscreen_BannerImageURLs[r]);
    }
    co_await load_images(false);
}

tp::Routine IAS_Manager::load_images(bool main) {
    const std::string set = main ? "(Main)" : "(Backscreen)";
    auto hook_or_log = [&](const std::string& text) {
        if (main)
            DebugLog(text);
        else
            tp::log(text);
    };
    const int32_t count = main ? static_cast<int32_t>(Main_BannerURLs.size()) : Backscreen_AdLimit;
    // Held here and captured by reference: GCC 12 destroys a shared_ptr captured by value in a
    // co_await expression twice.
    std::shared_ptr<const tp::ImageDecodeQueue::Result> decoded;
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(i);
        // The lists may have been refilled while this routine waited on a download.
        if (main && at >= Main_BannerImageURLs.size()) co_return;
        if (main) {
            if (Main_BannerTextures.size() <= at) Main_BannerTextures.push_back(tp::blank_texture(kBlankSize, kBlankSize));
            if (!includedScreenIDs.empty() &&
                std::find(includedScreenIDs.begin(), includedScreenIDs.end(), i + 1) == includedScreenIDs.end())
                continue;
            if (Main_BannerImageURLs[at].empty()) continue;  // a screen with nothing to show
        } else if (at >= Backscreen_BannerImageURLs.size()) {
            co_return;  // fewer candidates than the limit: the set is not completed
        }
        const std::string image_url = main ? Main_BannerImageURLs[at] : Backscreen_BannerImageURLs[at];

        tp::TexturePtr loaded;
        bool failed = false;
        bool retried = false;
        bool from_memory = false;
        for (;;) {
            const ImageUrlParts URLParts = split_image_url(image_url);
            int32_t IASTimeStamp = 0;
            IASTimeStamp = URLParts.stamp;
            if (!NeedToDownload(URLParts.base, IASTimeStamp)) {
                loaded = CachedTextures[URLParts.base];
                from_memory = true;
                break;
            }
            DebugLog(std::string(main ? "Re-downloading (main) " : "Re-downloading (backscreen) ") + URLParts.base);
            const CacheFileName name = make_cache_file_name(URLParts.base, IASTimeStamp);
            std::filesystem::path LocalName = cache_.usable() ? cache_.path_of(name) : std::filesystem::path();
            hook_or_log("Filename: " + name.stem);
            hook_or_log("Filetype: " + name.extension);
            hook_or_log("FullFilename: " + name.file_name);
            hook_or_log("LocalName: " + LocalName.string());
            bool NeedToRewrite = false;
            const bool FileExists = cache_.usable() && !retried && cache_.exists(LocalName);

            tp::WebRequest wwwJSON;
            std::string body, error;
            if (FileExists && UseCaching) {
                DebugLog(main ? "A local file was found and caching is enabled! (Main)"
                              : "A local file was found and caching is enabled!");
                ++cache_reads_;
                // Read here rather than through the web client: never through a link, never
                // waiting on a pipe planted at the name.
                cache_.read(LocalName, tp::kImageMaxBytes, body, error);
            } else {
                DebugLog((main ? "Re-downloading (main) banner from URL: " : "Re-downloading banner from URL: ") +
                         image_url);
                wwwJSON = web_get(engine(), image_url, {tp::kImageMaxBytes, false});
                ++image_downloads_;
                NeedToRewrite = true;
                co_await wwwJSON;
                error = wwwJSON.error();
                if (wwwJSON.ok()) body = wwwJSON.body();
            }

            tp::TexturePtr texture;
            if (error.empty()) {
                // Decoded on the worker; the frames go on meanwhile.
                if (!decoder_) {
                    const tp::Device* d = device(*this);
                    decoder_ = std::make_unique<tp::ImageDecodeQueue>(engine().main_thread(), !(d && d->steady_frames));
                }
                decoded = decoder_->decode(body);
                co_await tp::wait_until([&decoded] { return decoded->done; });
                texture = decoded->texture;
                decoded.reset();
                if (texture->placeholder) error = "the answer is not an image";
            }
            if (!error.empty()) {
                DebugLog("IAS Image " + set + " Error: " + error);
                if (!NeedToRewrite) {
                    DebugLog("IAS Image " + set + " is corrupt and will be deleted!");
                    cache_.remove(LocalName);
                    retried = true;  // the same banner again, now from the network
                    continue;
                }
                // Neither the file nor the memory cache gets a failed download; a placeholder for
                // bytes that are not an image is shown but kept nowhere.
                if (texture && texture->placeholder) loaded = texture;
                failed = true;
                break;
            }
            if (NeedToRewrite) {
                DebugLog("IAS Image " + set + " WritingAllBytes!");
                std::string why;
                if (cache_.usable() && !cache_.write(LocalName, body, why))
                    tp::log("IAS_Manager: banner cache file not written: " + why);
            } else {
                DebugLog("IAS Image " + set + " SettingLastWriteTime!");
                std::string why;
                if (!cache_.touch(LocalName, why))
                    DebugLog("IAS Image " + set + " File IO Exception with set last write time: " + why);
            }
            SetCachedTexture(URLParts.base, IASTimeStamp, texture);
            loaded = texture;
            LocalName.clear();
            break;
        }

        if (main) {
            if (loaded && at < Main_BannerTextures.size()) Main_BannerTextures[at] = loaded;
        } else {
            Backscreen_BannerTextures.push_back(failed && !loaded ? nullptr : loaded);
            // An image taken from memory goes straight to the next banner, without the count line.
            if (!from_memory) tp::log("test>>>>>>" + std::to_string(Backscreen_BannerTextures.size()));
        }
    }

    co_await tp::end_of_frame();
    if (main) {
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

bool IAS_Manager::NeedToDownload(const std::string& URL, int32_t TimeStamp) {
    auto it = CachedURLs.find(URL);
    if (it == CachedURLs.end()) {
        DebugLog("We need to download " + URL + " because we haven't cached it yet!");
        return true;
    }
    if (it->second == TimeStamp) {
        DebugLog("Don't need to re-download " + URL + " because we have it stored in a list and the timestamp is up to date!");
        return false;
    }
    DebugLog("We need to re-download " + URL + " because it's out of date!");
    return true;
}

void IAS_Manager::SetCachedTexture(const std::string& URL, int32_t TimeStamp, tp::TexturePtr DLTexture) {
    CachedTextures[URL] = std::move(DLTexture);
    CachedURLs[URL] = TimeStamp;
}

void IAS_Manager::OnIASComplete() {
    DebugLog("A set of IAS ads has completed loading!");
    UpdateInstalledPackages();
    if (Main_IASReady() && Backscreen_IASReady() && !CacheCleanedThisSession) CleanOldCacheData();
}

void IAS_Manager::CleanOldCacheData() {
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
    _InstalledApps.clear();
    const std::string a = JarLoader::GetPackageList("com.quillon.");
    const std::string b = JarLoader::GetPackageList("com.dravik.");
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
    if (bannerIndex < 1 || static_cast<size_t>(bannerIndex) > list.size()) return nullptr;
    return list[static_cast<size_t>(bannerIndex - 1)];
}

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
    Backscreen_BannerTextures.clear();
    start_routine(FetchBackscreenBanners(false));
}

void IAS_Manager::ProcessRequest(std::string URL) { start_routine(process_request(std::move(URL))); }

tp::Routine IAS_Manager::process_request(std::string url) {
    tp::WebRequest request = web_get(engine(), std::move(url), {tp::kFeedMaxBytes, false});
    co_await request;
}

void IAS_Manager::inspect(std::vector<tp::StateField>& out) const {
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
