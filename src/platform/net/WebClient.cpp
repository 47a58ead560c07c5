/*
 * Runs web and file downloads on libcurl's multi interface without a thread of its own. get checks
 * a request, offers it to the replay, and otherwise configures an easy handle and adds it to the
 * multi handle; the transfer then advances when poll is called. Finished transfers go through
 * WebCore::finish, which settles the shared state and frees the handle, and poll then reports them
 * to on_finished. The core is shared with the WebRequest objects, and its active map ties each
 * running handle to its state.
 */
#include "platform/net/WebClient.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/core/Log.h"
#include "platform/net/CurlApi.h"
#include "platform/net/WebState.h"

namespace tp {

namespace detail {

// The error buffer lives with the request because libcurl keeps a pointer to it and may write
// there until the handle is cleaned up.
struct CurlRequestState : WebRequestState {
    char errbuf[CURL_ERROR_SIZE] = {};
};

// An entry in active implies that curl and multi are both set, since get adds one after it has
// obtained them. Code that finds active non-empty uses the two pointers without a test.
struct WebCore {
    WebClientOptions options;
    const CurlApi* curl = nullptr;  // loaded on the first request that needs it
    CURLM* multi = nullptr;
    std::map<CURL*, std::shared_ptr<CurlRequestState>> active;
    bool online = true;
    bool curl_missing_logged = false;
    WebClient::Stats stats;
    WebReplay replay;

    void finish(CURL* easy, CURLcode code) {
        auto it = active.find(easy);
        if (it == active.end()) return;
        // A copy, not a reference: erasing the entry may drop the map's last hold on the state,
        // while libcurl still points into its error buffer until easy_cleanup.
        auto state = it->second;
        active.erase(it);
        // The status has to be read before the handle is cleaned up below.
        curl->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &state->status);
        if (code == CURLE_FILESIZE_EXCEEDED) state->too_large = true;
        if (code != CURLE_OK) {
            // Tested before the error text because a body stopped by write_body reaches here as a
            // plain write error, which would hide the real reason.
            if (state->too_large)
                state->error = size_error(state->max_bytes);
            else
                state->error = state->errbuf[0] ? std::string(state->errbuf) : curl->easy_strerror(code);
            state->body.clear();
        } else if (state->status >= 400) {
            // The transfer itself worked, so the body stays: a 404 gives the error "HTTP 404"
            // along with the page the server sent.
            state->error = "HTTP " + std::to_string(state->status);
        }
        state->done = true;
        curl->multi_remove_handle(multi, easy);
        curl->easy_cleanup(easy);
    }

    // Finds the request by the address of its state. If it has already finished it is no longer in
    // active, and the call changes nothing.
    void cancel(const WebRequestState* target) {
        if (replay.cancel(target)) return;
        for (auto& [easy, state] : active) {
            if (state.get() != target) continue;
            state->error = "cancelled";
            state->body.clear();
            state->done = true;
            // Copied because easy refers to the key inside the map entry, which the erase
            // destroys. The loop also has to end here, as its iterator goes with the entry.
            CURL* e = easy;
            active.erase(easy);
            curl->multi_remove_handle(multi, e);
            curl->easy_cleanup(e);
            return;
        }
    }
};

void cancel_in_core(WebCore& core, const WebRequestState* target) {
    core.cancel(target);
}

}  // namespace detail

namespace {

size_t write_body(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<detail::CurlRequestState*>(user);
    const size_t n = size * count;
    // Checked before appending, so the body does not grow past the limit: with a limit of 100 and
    // 90 bytes held, a block of 16 makes 106 and is refused whole. This covers replies whose size
    // was not known beforehand, which the file size option set in get cannot stop.
    if (state->body.size() + n > state->max_bytes) {
        state->too_large = true;
        return 0;  // curl ends the transfer with a write error
    }
    state->body.append(data, n);
    return n;
}

}  // namespace

// curl (and the TLS library under it) is set up on the first request: a run that downloads
// nothing, or not yet, does not pay for it at start-up (it is loaded then, not linked).
WebClient::WebClient(WebClientOptions options) : core_(std::make_shared<detail::WebCore>()) {
    core_->options = options;
}

// Handles leave the multi handle before it is cleaned up, the order libcurl asks for. Emptying
// active also matters to a request that still holds the core: a later cancel finds no entry and so
// does not touch the freed multi handle. on_finished is not called for these requests.
WebClient::~WebClient() {
    for (auto& [easy, state] : core_->active) {
        state->error = "cancelled";
        state->done = true;
        core_->curl->multi_remove_handle(core_->multi, easy);
        core_->curl->easy_cleanup(easy);
    }
    core_->active.clear();
    core_->replay.drop(false, "cancelled");
    if (core_->multi) core_->curl->multi_cleanup(core_->multi);
}

WebRequest WebClient::get(std::string url, RequestOptions options) {
    // A request that fails in get comes back with its error and does not enter active, so poll
    // does not report it and the counters stay as they were.
    if (auto why = detail::refusal(url, options, core_->online))
        return WebRequest(detail::failed_request(std::move(url), std::move(*why)), core_);
    // Worked out before url is moved into the state, since the scheme is needed again further
    // down.
    const bool is_file = detail::scheme_of(url) == "file";
    uint64_t number = 0;
    // Comes before libcurl is loaded, so a request the replay takes needs no library at all.
    if (auto waiting = core_->replay.start(url, options, number)) {
        ++(is_file ? core_->stats.file_requests : core_->stats.network_requests);
        return WebRequest(std::move(waiting), core_);
    }

    if (!core_->curl) {
        std::string why;
        core_->curl = detail::load_curl(core_->options.curl_library, why);
        if (!core_->curl) {
            // Later requests come this way again and fail with the same stored reason; the flag
            // keeps the log to one line.
            if (!core_->curl_missing_logged)
                log("Web client: downloads fail, libcurl could not be loaded: " + why);
            core_->curl_missing_logged = true;
            return WebRequest(detail::failed_request(std::move(url), "libcurl could not be loaded: " + why),
                              core_);
        }
    }
    const detail::CurlApi& curl = *core_->curl;
    if (!core_->multi) core_->multi = curl.multi_init();
    CURL* easy = core_->multi ? curl.easy_init() : nullptr;
    if (!easy) return WebRequest(detail::failed_request(std::move(url), "could not start a request"), core_);
    // The protocol limits are the client's promise: a library that cannot keep them gets no request.
    if (curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, is_file ? "file" : "http,https") != CURLE_OK ||
        curl.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") != CURLE_OK) {
        curl.easy_cleanup(easy);
        return WebRequest(detail::failed_request(std::move(url), "libcurl cannot limit the protocols"),
                          core_);
    }
    auto state = std::make_shared<detail::CurlRequestState>();
    state->url = std::move(url);
    state->max_bytes = options.max_bytes;
    state->number = number;
    const auto& o = core_->options;
    // libcurl copies the URL string, but it keeps the write target and error buffer set below as
    // bare pointers into state. The entry in active holds that state while the transfer runs.
    curl.easy_setopt(easy, CURLOPT_URL, state->url.c_str());
    curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, is_file ? 0L : 1L);
    curl.easy_setopt(easy, CURLOPT_MAXREDIRS, o.max_redirects);
    curl.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, o.connect_timeout_ms);
    // Together with the next option this ends a transfer that stays below one byte a second for
    // low_speed_seconds, well before the total time limit if that is long.
    curl.easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl.easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, o.low_speed_seconds);
    curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, o.total_timeout_ms);
    curl.easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_bytes));
    // Keeps libcurl from using signals for its timeouts, which would act on the whole process.
    curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, write_body);
    curl.easy_setopt(easy, CURLOPT_WRITEDATA, state.get());
    curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, state->errbuf);
    curl.multi_add_handle(core_->multi, easy);
    core_->active.emplace(easy, state);
    if (is_file)
        ++core_->stats.file_requests;
    else
        ++core_->stats.network_requests;
    return WebRequest(std::move(state), core_);
}

void WebClient::poll() {
    // Done before the early return, because replayed requests are not in active and libcurl may
    // not even be loaded.
    core_->replay.deliver(on_finished);
    if (core_->active.empty()) return;
    int running = 0;
    core_->curl->multi_perform(core_->multi, &running);
    int left = 0;
    std::vector<std::shared_ptr<detail::CurlRequestState>> finished;
    while (CURLMsg* msg = core_->curl->multi_info_read(core_->multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // The state is picked up before finish removes it from active, and only if there is
        // someone to tell.
        if (on_finished)
            if (auto it = core_->active.find(msg->easy_handle); it != core_->active.end())
                finished.push_back(it->second);
        // Both values are read from msg before the call, as libcurl's message does not survive the
        // removal of its handle inside finish.
        core_->finish(msg->easy_handle, msg->data.result);
    }
    // Callbacks wait until the message loop is over, so one that starts or cancels requests does
    // not change active or the multi handle in the middle of it.
    for (auto& s : finished) on_finished(detail::outcome_of(*s));
}

size_t WebClient::in_flight() const {
    return core_->active.size() + core_->replay.waiting.size();
}

void WebClient::set_replaying(bool replaying) {
    core_->replay.replaying = replaying;
}
bool WebClient::replaying() const {
    return core_->replay.replaying;
}
void WebClient::answer(WebOutcome outcome) {
    core_->replay.answers.push_back(std::move(outcome));
}

void WebClient::set_online(bool online) {
    core_->online = online;
    if (online) return;
    core_->replay.drop(true, "network unreachable");
    // Transfers under way drop too, as they would when the link goes.
    std::vector<CURL*> network;
    // Gathered first because finish erases from active, which would break this loop. File
    // transfers are left running, and going online again restarts nothing.
    for (auto& [easy, state] : core_->active)
        if (detail::scheme_of(state->url) != "file") network.push_back(easy);
    for (CURL* easy : network) {
        auto& state = core_->active[easy];
        // finish prefers this text to libcurl's own wording for the code, so the request reports
        // "network unreachable" unless it had already grown too large.
        std::snprintf(state->errbuf, sizeof(state->errbuf), "network unreachable");
        core_->finish(easy, CURLE_COULDNT_CONNECT);
    }
}

bool WebClient::online() const {
    return core_->online;
}

WebClient::Stats WebClient::stats() const {
    return core_->stats;
}

}  // namespace tp
