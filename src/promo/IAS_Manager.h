// IAS_Manager: the cross-promotion manager. Downloads the promotion feed, chooses the main set (one
// banner per screen, rotating) and the backscreen set (a few banners in random order, one per
// app), leaves out installed games, loads the banner images through a memory and a disk cache, and
// hands textures and links to the banner widgets (IAS_Handler). of(engine) is the most recently
// created manager of that engine; callers test it before use.
// Depends on: web client, image decoding, the store, JarLoader (installed apps), the device's data
// directory. Limits: one request in flight per set; a set whose routine ends early stays not ready
// for this manager; most messages go to the silent DebugLog hook.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Input.h"
#include "platform/core/Inspect.h"
#include "platform/core/Routine.h"
#include "platform/core/Texture.h"
#include "platform/image/ImageDecoder.h"
#include "promo/BannerCache.h"
#include "promo/IAS_Grouping.h"
#include "promo/PromoFeed.h"

namespace game {

class IAS_Manager : public tp::Component, public tp::Inspectable {
public:
    IAS_Manager() = default;
    ~IAS_Manager() override;

    static IAS_Manager* of(tp::Engine& engine);
    static IAS_Manager* of(const tp::Component& c) { return of(c.engine()); }

    std::string BundleID = "com.Quillon.Tarpeth";
    std::map<std::string, int32_t> CachedURLs;
    std::map<std::string, tp::TexturePtr> CachedTextures;
    bool _Main_IASReady = false;
    std::vector<int> includedScreenIDs;
    std::string IAS_AdURL;             // empty: the feed URL of the settings
    std::string IAS_AdURL_Backscreen;  // empty: the backscreen feed URL of the settings
    std::vector<std::string> Main_BannerURLs;
    std::vector<std::string> Main_BannerImageURLs;
    std::vector<tp::TexturePtr> Main_BannerTextures;
    bool _Backscreen_IASReady = false;
    int32_t Backscreen_AdLimit = 3;
    std::vector<std::string> Backscreen_BannerURLs;
    std::vector<std::string> Backscreen_BannerImageURLs;
    std::vector<tp::TexturePtr> Backscreen_BannerTextures;  // a null entry: that image did not load
    std::vector<std::string> _InstalledApps;
    float _MainLastUpdated = 0.0f;
    float _BackscreenLastUpdated = 0.0f;
    bool UseCaching = true;
    bool CacheCleanedThisSession = false;
    std::optional<PromoFeed> BackscreenRootNode;
    std::optional<PromoFeed> MainRootNode;  // the working copy: slots last to first
    bool isAd1 = false, isAd2 = false, isAd3 = false, isAd4 = false, isAd5 = false;

    bool Main_IASReady() const { return _Main_IASReady; }
    void Main_IASReady(bool v) { _Main_IASReady = v; }
    bool Backscreen_IASReady() const { return _Backscreen_IASReady; }
    void Backscreen_IASReady(bool v) { _Backscreen_IASReady = v; }
    const std::vector<std::string>& InstalledApps() const { return _InstalledApps; }
    void InstalledApps(std::vector<std::string> v) { _InstalledApps = std::move(v); }
    float MainLastUpdated() const { return _MainLastUpdated; }
    void MainLastUpdated(float v) { _MainLastUpdated = v; }
    float BackscreenLastUpdated() const { return _BackscreenLastUpdated; }
    void BackscreenLastUpdated(float v) { _BackscreenLastUpdated = v; }

    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;

    tp::Routine FetchMainBanners(std::vector<bool> SkipInstalledCheck = {});
    tp::Routine FetchBackscreenBanners(bool SkipInstalledCheck);
    void UpdateInstalledPackages();

    bool NeedToDownload(const std::string& URL, int32_t TimeStamp);
    void SetCachedTexture(const std::string& URL, int32_t TimeStamp, tp::TexturePtr DLTexture);
    void OnIASComplete();
    void CleanOldCacheData();

    tp::TexturePtr GetAdTexture(int32_t bannerIndex, bool isBackscreen);
    std::string GetAdURL(int32_t bannerIndex, bool isBackscreen);
    void ResetMainBanners();
    void ResetBackscreenBanners();

    void ProcessRequest(std::string URL);

    // The diagnostic hook: messages are composed and dropped. Tests may watch them via DebugLogTap.
    void DebugLog(std::string_view Message);
    std::function<void(std::string_view)> DebugLogTap;

    // The disk cache (its directory is the device's persistent data directory).
    BannerCache& cache() { return cache_; }

    void inspect(std::vector<tp::StateField>& out) const override;

    // Image requests this manager sent to the network, and cache files it read.
    uint64_t image_downloads() const { return image_downloads_; }
    uint64_t cache_reads() const { return cache_reads_; }

    static constexpr int kBlankSize = 100;

private:
    tp::InputId reset_key_;  // "G"'s id, found on first use
    tp::Routine process_request(std::string url);
    // Loads the images of one set (main or backscreen) and marks it ready, unless the set's lists
    // ran short while it waited.
    tp::Routine load_images(bool main);

public:
    struct ImageSet;  // the texts of one set's log lines

private:
    enum class ImageSlot { Load, Skip, Stop };
    struct ImageBytes {
        std::string body, error;
        bool downloaded = false;  // from the network (else from the cache file)
    };
    struct LoadedImage {
        tp::TexturePtr texture;
        bool failed = false;
        bool from_memory = false;  // already loaded this session: no cache file, no download
    };
    ImageSlot main_image_slot(size_t at);
    ImageSlot backscreen_image_slot(size_t at) const;
    // One banner image: from memory when its time stamp is known, else from the cache file or the
    // network, decoded, kept in the cache; a corrupt cache file is deleted and the image fetched
    // again from the network.
    tp::Routine load_image(const ImageSet& set, std::string image_url, LoadedImage& out);
    tp::Routine fetch_image(const ImageSet& set, const std::string& image_url,
                            const std::filesystem::path& LocalName, bool from_cache, ImageBytes& out);
    tp::Routine decode_image(ImageBytes& bytes, tp::TexturePtr& texture);
    void keep_in_cache(const ImageSet& set, const std::filesystem::path& LocalName, const ImageBytes& bytes);
    void keep_image(const ImageSet& set, size_t at, const LoadedImage& image);
    void mark_ready(const ImageSet& set);
    void set_log(const ImageSet& set, const std::string& text);
    bool rotation_kept(int k) const;

    BannerCache cache_;
    std::unique_ptr<tp::ImageDecodeQueue> decoder_;  // started with the first image
    uint64_t image_downloads_ = 0;
    uint64_t cache_reads_ = 0;
};

}  // namespace game
