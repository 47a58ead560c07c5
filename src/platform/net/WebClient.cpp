#include "platform/net/WebClient.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

#include "platform/core/Log.h"
#include "platform/net/CurlApi.h"

namespace tp {

namespace detail {

struct WebRequestState {
    std::string url;
    std::string body;
    std::string error;
    long status = 0;
    size_t max_bytes = 0;
    bool done = false;
    bool too_large = false;
    uint64_t number = 0;  // 1 for the first request the client started
    char errbuf[CURL_ERROR_SIZE] = {};
};

struct WebCore {
    WebClientOptions options;
    const CurlApi* curl = nullptr;  // loaded on the first request that needs it
    CURLM* multi = nullptr;
    std::map<CURL*, std::shared_ptr<WebRequestState>> active;
    bool online = true;
    bool curl_missing_logged = false;
    WebClient::Stats stats;
    bool replaying = false;
    std::vector<std::shared_ptr<WebRequestState>> waiting;  // replay: requests for answers
    std::vector<WebOutcome> answers;                        // replay: given at the next poll
    uint64_t started = 0;                                   // requests started (refused ones not)

    bool answer(const WebOutcome& o) {
        // By number where the outcome has one: two requests to one URL may finish in either order.
        auto it = std::find_if(waiting.begin(), waiting.end(), [&](auto& w) {
            return w->url == o.url && (o.request == 0 || w->number == o.request);
        });
        if (it == waiting.end()) {
            log("Web client: the recorded answer for " + o.url + " has no request waiting; dropped");
            return false;
        }
        auto state = *it;
        waiting.erase(it);
        state->status = o.status;
        state->body = o.body;
        state->error = o.error;
        state->too_large = o.too_large;
        state->done = true;
        return true;
    }

    void finish(CURL* easy, CURLcode code) {
        auto it = active.find(easy);
        if (it == active.end()) return;
        auto state = it->second;
        active.erase(it);
        curl->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &state->status);
        if (code == CURLE_FILESIZE_EXCEEDED) state->too_large = true;
        if (code != CURLE_OK) {
            if (state->too_large)
                state->error = "response larger than " + std::to_string(state->max_bytes) + " bytes";
            else
                state->error = state->errbuf[0] ? std::string(state->errbuf) : curl->easy_strerror(code);
            state->body.clear();
        } else if (state->status >= 400) {
            state->error = "HTTP " + std::to_string(state->status);
        }
        state->done = true;
        curl->multi_remove_handle(multi, easy);
        curl->easy_cleanup(easy);
    }

    void cancel(const WebRequestState* target) {
        if (auto it =
                std::find_if(waiting.begin(), waiting.end(), [&](auto& w) { return w.get() == target; });
            it != waiting.end()) {
            (*it)->error = "cancelled";
            (*it)->done = true;
            waiting.erase(it);
            return;
        }
        for (auto& [easy, state] : active) {
            if (state.get() != target) continue;
            state->error = "cancelled";
            state->body.clear();
            state->done = true;
            CURL* e = easy;
            active.erase(easy);
            curl->multi_remove_handle(multi, e);
            curl->easy_cleanup(e);
            return;
        }
    }
};

}  // namespace detail

namespace {

size_t write_body(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<detail::WebRequestState*>(user);
    const size_t n = size * count;
    if (state->body.size() + n > state->max_bytes) {
        state->too_large = true;
        return 0;  // curl ends the transfer with a write error
    }
    state->body.append(data, n);
    return n;
}

std::string scheme_of(std::string_view url) {
    const auto colon = url.find("://");
    if (colon == std::string_view::npos) return {};
    std::string s(url.substr(0, colon));
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::shared_ptr<detail::WebRequestState> failed(std::string url, std::string error) {
    auto s = std::make_shared<detail::WebRequestState>();
    s->url = std::move(url);
    s->error = std::move(error);
    s->done = true;
    return s;
}

const std::string kNoRequest = "no request";
const std::string kEmpty;

}  // namespace

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
    if (this != &other) {
        cancel();
        state_ = std::move(other.state_);
        core_ = std::move(other.core_);
    }
    return *this;
}

WebRequest::~WebRequest() {
    cancel();
}

bool WebRequest::done() const {
    return !state_ || state_->done;
}
bool WebRequest::ok() const {
    return state_ && state_->done && state_->error.empty();
}
const std::string& WebRequest::error() const {
    return state_ ? state_->error : kNoRequest;
}
const std::string& WebRequest::body() const {
    return state_ ? state_->body : kEmpty;
}
long WebRequest::status() const {
    return state_ ? state_->status : 0;
}
bool WebRequest::too_large() const {
    return state_ && state_->too_large;
}
const std::string& WebRequest::url() const {
    return state_ ? state_->url : kEmpty;
}

void WebRequest::cancel() {
    if (!state_ || state_->done) return;
    if (auto core = core_.lock()) core->cancel(state_.get());
    if (!state_->done) {  // the client is gone: nothing will finish it
        state_->error = "cancelled";
        state_->done = true;
    }
}

detail::WaitAwaitable WebRequest::operator co_await() const {
    return wait_until([s = state_] { return !s || s->done; });
}

// curl (and the TLS library under it) is loaded and set up on the first request: a run that
// downloads nothing, or not yet, does not pay for it at start-up.
WebClient::WebClient(WebClientOptions options) : core_(std::make_shared<detail::WebCore>()) {
    core_->options = options;
}

WebClient::~WebClient() {
    for (auto& [easy, state] : core_->active) {
        state->error = "cancelled";
        state->done = true;
        core_->curl->multi_remove_handle(core_->multi, easy);
        core_->curl->easy_cleanup(easy);
    }
    core_->active.clear();
    for (auto& state : core_->waiting) {
        state->error = "cancelled";
        state->done = true;
    }
    core_->waiting.clear();
    if (core_->multi) core_->curl->multi_cleanup(core_->multi);
}

WebRequest WebClient::get(std::string url, RequestOptions options) {
    const std::string scheme = scheme_of(url);
    const bool is_file = scheme == "file";
    if (!(scheme == "http" || scheme == "https" || (is_file && options.allow_file)))
        return WebRequest(failed(std::move(url), "URL scheme not allowed"), core_);
    if (url.find_first_of(std::string_view("\0\r\n", 3)) != std::string::npos)
        return WebRequest(failed(std::move(url), "URL has control characters"), core_);
    if (!is_file && !core_->online) return WebRequest(failed(std::move(url), "network unreachable"), core_);
    const uint64_t number = ++core_->started;
    if (core_->replaying) {
        auto state = std::make_shared<detail::WebRequestState>();
        state->url = std::move(url);
        state->max_bytes = options.max_bytes;
        state->number = number;
        core_->waiting.push_back(state);
        ++(is_file ? core_->stats.file_requests : core_->stats.network_requests);
        return WebRequest(std::move(state), core_);
    }

    if (!core_->curl) {
        std::string why;
        core_->curl = detail::load_curl(core_->options.curl_library, why);
        if (!core_->curl) {
            if (!core_->curl_missing_logged)
                log("Web client: downloads fail, libcurl could not be loaded: " + why);
            core_->curl_missing_logged = true;
            return WebRequest(failed(std::move(url), "libcurl could not be loaded: " + why), core_);
        }
    }
    const detail::CurlApi& curl = *core_->curl;
    if (!core_->multi) core_->multi = curl.multi_init();
    CURL* easy = core_->multi ? curl.easy_init() : nullptr;
    if (!easy) return WebRequest(failed(std::move(url), "could not start a request"), core_);
    // The protocol limits are the client's promise: a library that cannot keep them gets no request.
    if (curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, is_file ? "file" : "http,https") != CURLE_OK ||
        curl.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") != CURLE_OK) {
        curl.easy_cleanup(easy);
        return WebRequest(failed(std::move(url), "libcurl cannot limit the protocols"), core_);
    }
    auto state = std::make_shared<detail::WebRequestState>();
    state->url = std::move(url);
    state->max_bytes = options.max_bytes;
    state->number = number;
    const auto& o = core_->options;
    curl.easy_setopt(easy, CURLOPT_URL, state->url.c_str());
    curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, is_file ? 0L : 1L);
    curl.easy_setopt(easy, CURLOPT_MAXREDIRS, o.max_redirects);
    curl.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, o.connect_timeout_ms);
    curl.easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl.easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, o.low_speed_seconds);
    curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, o.total_timeout_ms);
    curl.easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_bytes));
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
    if (!core_->answers.empty()) {
        auto answers = std::move(core_->answers);
        core_->answers.clear();
        for (auto& o : answers)
            if (core_->answer(o) && on_finished) on_finished(o);
    }
    if (core_->active.empty()) return;
    int running = 0;
    core_->curl->multi_perform(core_->multi, &running);
    int left = 0;
    std::vector<std::shared_ptr<detail::WebRequestState>> finished;
    while (CURLMsg* msg = core_->curl->multi_info_read(core_->multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        if (on_finished)
            if (auto it = core_->active.find(msg->easy_handle); it != core_->active.end())
                finished.push_back(it->second);
        core_->finish(msg->easy_handle, msg->data.result);
    }
    for (auto& s : finished) on_finished({s->url, s->status, s->body, s->error, s->too_large, s->number});
}

size_t WebClient::in_flight() const {
    return core_->active.size() + core_->waiting.size();
}

void WebClient::set_replaying(bool replaying) {
    core_->replaying = replaying;
}
bool WebClient::replaying() const {
    return core_->replaying;
}
void WebClient::answer(WebOutcome outcome) {
    core_->answers.push_back(std::move(outcome));
}

void WebClient::set_online(bool online) {
    core_->online = online;
    if (online) return;
    for (auto it = core_->waiting.begin(); it != core_->waiting.end();) {
        if (scheme_of((*it)->url) == "file") {
            ++it;
            continue;
        }
        (*it)->error = "network unreachable";
        (*it)->done = true;
        it = core_->waiting.erase(it);
    }
    // Transfers under way drop too, as they would when the link goes.
    std::vector<CURL*> network;
    for (auto& [easy, state] : core_->active)
        if (scheme_of(state->url) != "file") network.push_back(easy);
    for (CURL* easy : network) {
        auto& state = core_->active[easy];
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

std::string WebClient::file_url(const std::filesystem::path& path) {
    const std::string p = std::filesystem::absolute(path).lexically_normal().generic_string();
    std::string out = "file://";
    static const char* kHex = "0123456789ABCDEF";
    for (unsigned char c : p) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace tp
