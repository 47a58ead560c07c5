/*
 * Loads libcurl at run time and hands out a table of its functions. load_curl looks the library
 * name up in a process-wide map and calls load on the first request for that name; load opens the
 * library, resolves the entry points through find and runs libcurl's global set-up before the
 * table is released. Failures are kept in the map just as successes are.
 */
#include "platform/net/CurlApi.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>

namespace tp::detail {

namespace {

struct Loaded {
    std::unique_ptr<CurlApi> api;  // null when loading failed
    std::string error;
};

// Keeps the first name that was not found, so load can run through the whole list and test once at
// the end.
template <class Fn>
bool find(void* library, const char* name, Fn& out, std::string& missing) {
    out = reinterpret_cast<Fn>(dlsym(library, name));
    if (!out && missing.empty()) missing = name;
    return out != nullptr;
}

Loaded load(const std::string& library) {
    Loaded result;
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        result.error = why ? why : library + ": cannot be loaded";
        return result;
    }
    auto api = std::make_unique<CurlApi>();
    CURLcode (*global_init)(long) = nullptr;
    std::string missing;
    find(handle, "curl_global_init", global_init, missing);
    find(handle, "curl_multi_init", api->multi_init, missing);
    find(handle, "curl_multi_cleanup", api->multi_cleanup, missing);
    find(handle, "curl_multi_add_handle", api->multi_add_handle, missing);
    find(handle, "curl_multi_remove_handle", api->multi_remove_handle, missing);
    find(handle, "curl_multi_perform", api->multi_perform, missing);
    find(handle, "curl_multi_info_read", api->multi_info_read, missing);
    find(handle, "curl_easy_init", api->easy_init, missing);
    find(handle, "curl_easy_cleanup", api->easy_cleanup, missing);
    find(handle, "curl_easy_setopt", api->easy_setopt, missing);
    find(handle, "curl_easy_getinfo", api->easy_getinfo, missing);
    find(handle, "curl_easy_strerror", api->easy_strerror, missing);
    if (!missing.empty()) {
        result.error = library + " has no " + missing;
        // Closing is possible here because global_init has not been called yet.
        dlclose(handle);
        return result;
    }
    if (const CURLcode code = global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        result.error = library + " did not initialise: " + api->easy_strerror(code);
        return result;  // stays loaded: a failed global set-up may have left threads or state behind
    }
    result.api = std::move(api);
    return result;
}

}  // namespace

const CurlApi* load_curl(const std::string& library, std::string& error) {
    static std::mutex mutex;
    static std::map<std::string, Loaded> loaded;
    // Held during the load too, so two threads asking for the same library cannot both run its
    // global set-up. Entries are not removed, which keeps the returned pointer valid for later
    // calls; on success error is overwritten with an empty string.
    std::lock_guard lock(mutex);
    auto it = loaded.find(library);
    if (it == loaded.end()) it = loaded.emplace(library, load(library)).first;
    error = it->second.error;
    return it->second.api.get();
}

}  // namespace tp::detail
