// WebClient: GET downloads of text and bytes on libcurl's multi interface. poll() runs once a frame
// on the main thread (the host adds it as a frame hook); it never blocks, so a slow or stalled
// server costs a frame nothing. A routine waits for a request with `co_await request`.
// Depends on: core (Routine), libcurl (loaded on the first request: a run that downloads nothing
// never maps it; without it every request fails with one log line). Limits: GET only; http and
// https, plus file:// for callers that ask for it (the banner cache reader); redirects only to
// http/https and at most a few; TLS verification stays on; a connect timeout, a low-speed timeout
// and a total timeout end stalls; a body over the request's size cap fails the request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Routine.h"

namespace tp {

struct WebClientOptions {
    long connect_timeout_ms = 10000;
    long low_speed_seconds = 15;  // below 1 byte/s for this long ends the request
    long total_timeout_ms = 60000;
    long max_redirects = 5;
    std::string curl_library = "libcurl.so.4";  // the library loaded on the first request
};

struct RequestOptions {
    size_t max_bytes = size_t{1} << 20;  // the body may not grow past this
    bool allow_file = false;             // file:// URLs (only the cache reader reads files)
};

inline constexpr size_t kFeedMaxBytes = size_t{1} << 20;   // 1 MiB
inline constexpr size_t kImageMaxBytes = size_t{8} << 20;  // 8 MiB

// How a request ended, as a session recorder writes it down and a replay gives it back.
struct WebOutcome {
    std::string url;
    long status = 0;
    std::string body;
    std::string error;  // empty when it succeeded
    bool too_large = false;
    uint64_t request = 0;  // which request: 1 for the first the client started; 0 for any to the URL
};

namespace detail {
struct WebRequestState;
struct WebCore;
}  // namespace detail

// One request. Move-only; dropping it while in flight cancels the transfer. An empty request
// (default-constructed) counts as finished with an error.
class WebRequest {
public:
    WebRequest() = default;
    WebRequest(WebRequest&&) noexcept = default;
    WebRequest& operator=(WebRequest&& other) noexcept;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    ~WebRequest();

    bool done() const;
    bool ok() const;                   // finished without an error
    const std::string& error() const;  // empty when ok
    const std::string& body() const;   // the answer's bytes (text is the same bytes)
    long status() const;               // HTTP status; 0 for file:// and for failures before an answer
    bool too_large() const;            // failed because the body passed the size cap
    const std::string& url() const;

    void cancel();  // ends it now with the error "cancelled"

    // Suspends the routine until the request has finished.
    detail::WaitAwaitable operator co_await() const;

private:
    friend class WebClient;
    explicit WebRequest(std::shared_ptr<detail::WebRequestState> s, std::weak_ptr<detail::WebCore> core)
        : state_(std::move(s)), core_(std::move(core)) {}
    std::shared_ptr<detail::WebRequestState> state_;
    std::weak_ptr<detail::WebCore> core_;
};

class WebClient {
public:
    explicit WebClient(WebClientOptions options = {});
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // Starts a GET. A refused URL (scheme, offline) gives a request that has already failed.
    WebRequest get(std::string url, RequestOptions options = {});

    void poll();  // once a frame, main thread
    size_t in_flight() const;

    // Off: every http(s) request fails at once with "network unreachable" (files still read).
    void set_online(bool online);
    bool online() const;

    struct Stats {
        uint64_t network_requests = 0;  // http(s) requests started (refused ones not counted)
        uint64_t file_requests = 0;
    };
    Stats stats() const;

    // Recording: each request that poll() finished, in the order it finished them.
    std::function<void(const WebOutcome&)> on_finished;
    // Replaying: from now on no request goes out; each one waits until answer() gives its outcome.
    void set_replaying(bool replaying);
    bool replaying() const;
    // Replaying: the outcome of the request numbered outcome.request (or, for 0, the oldest one to
    // that URL still waiting), given to it at the next poll(), where the recorded session's request
    // finished.
    void answer(WebOutcome outcome);

    // "file://" followed by the absolute path, each segment percent-encoded.
    static std::string file_url(const std::filesystem::path& path);

private:
    std::shared_ptr<detail::WebCore> core_;
};

}  // namespace tp
