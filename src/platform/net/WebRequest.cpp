/*
 * Holds what every backend shares: the checks a URL must pass, the bookkeeping for replayed
 * requests, and the handle through which callers see a request. Handle and backend share one
 * WebRequestState, and whoever ends the request fills in the result and sets done. While
 * replaying, a started request is parked in waiting until deliver() matches a queued outcome to
 * it. The handle holds its client's core weakly, so it may outlive the client and still be read.
 */
#include <algorithm>
#include <cctype>

#include "platform/core/Log.h"
#include "platform/net/WebState.h"

namespace tp {
namespace detail {

std::string scheme_of(std::string_view url) {
    const auto colon = url.find("://");
    if (colon == std::string_view::npos) return {};
    std::string s(url.substr(0, colon));
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::shared_ptr<WebRequestState> failed_request(std::string url, std::string error) {
    auto s = std::make_shared<WebRequestState>();
    s->url = std::move(url);
    s->error = std::move(error);
    s->done = true;
    return s;
}

// The scheme is checked first, so a forbidden scheme is reported as such even when offline. An
// allowed file URL passes while offline.
std::optional<std::string> refusal(std::string_view url, const RequestOptions& options, bool online) {
    const std::string scheme = scheme_of(url);
    const bool is_file = scheme == "file";
    if (!(scheme == "http" || scheme == "https" || (is_file && options.allow_file)))
        return "URL scheme not allowed";
    // The length 3 is needed: without it the set would end at its leading NUL and match nothing.
    if (url.find_first_of(std::string_view("\0\r\n", 3)) != std::string::npos)
        return "URL has control characters";
    if (!is_file && !online) return "network unreachable";
    return std::nullopt;
}

std::string size_error(size_t max_bytes) {
    return "response larger than " + std::to_string(max_bytes) + " bytes";
}

std::shared_ptr<WebRequestState> WebReplay::start(const std::string& url, const RequestOptions& options,
                                                  uint64_t& number) {
    // Counts before looking at replaying, so live and replayed requests are numbered alike.
    number = ++started;
    if (!replaying) return nullptr;
    auto state = std::make_shared<WebRequestState>();
    state->url = url;
    state->max_bytes = options.max_bytes;
    state->number = number;
    waiting.push_back(state);
    return state;
}

bool WebReplay::answer(const WebOutcome& o) {
    // By number where the outcome has one: two requests to one URL may finish in either order.
    auto it = std::find_if(waiting.begin(), waiting.end(), [&](auto& w) {
        // With requests 3 and 4 waiting on one URL, an outcome numbered 4 skips the first, while
        // one numbered 0 takes 3, the oldest. The URL must match in both cases.
        return w->url == o.url && (o.request == 0 || w->number == o.request);
    });
    if (it == waiting.end()) {
        log("Web client: the recorded answer for " + o.url + " has no request waiting; dropped");
        return false;
    }
    // Keeps the state alive past the erase, which destroys the list's own pointer.
    auto state = *it;
    waiting.erase(it);
    state->status = o.status;
    state->body = o.body;
    state->error = o.error;
    state->too_large = o.too_large;
    state->done = true;
    return true;
}

void WebReplay::deliver(const std::function<void(const WebOutcome&)>& on_finished) {
    if (answers.empty()) return;
    // The list is moved out first, so an answer() called from on_finished lands in the next poll's
    // list instead of growing the one being walked.
    auto given = std::move(answers);
    answers.clear();
    for (auto& o : given)
        if (answer(o) && on_finished) on_finished(o);
}

bool WebReplay::cancel(const WebRequestState* target) {
    auto it = std::find_if(waiting.begin(), waiting.end(), [&](auto& w) { return w.get() == target; });
    if (it == waiting.end()) return false;
    (*it)->error = "cancelled";
    (*it)->done = true;
    waiting.erase(it);
    return true;
}

void WebReplay::drop(bool network_only, const std::string& error) {
    for (auto it = waiting.begin(); it != waiting.end();) {
        if (network_only && scheme_of((*it)->url) == "file") {
            ++it;
            continue;
        }
        (*it)->error = error;
        (*it)->done = true;
        it = waiting.erase(it);
    }
}

WebOutcome outcome_of(const WebRequestState& s) {
    return {s.url, s.status, s.body, s.error, s.too_large, s.number};
}

}  // namespace detail

namespace {
const std::string kNoRequest = "no request";
const std::string kEmpty;
}  // namespace

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
    if (this != &other) {
        // The old request is cancelled before its state is replaced. The self check keeps a
        // self-move from cancelling its own request.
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
    // A moved-from handle has no state, so its destructor cancels nothing.
    if (!state_ || state_->done) return;
    if (auto core = core_.lock()) detail::cancel_in_core(*core, state_.get());
    if (!state_->done) {  // the client is gone: nothing will finish it
        state_->error = "cancelled";
        state_->done = true;
    }
}

detail::WaitAwaitable WebRequest::operator co_await() const {
    // The condition holds its own reference to the state, so it can still be tested after the
    // handle has moved or gone. Cancelling sets done and so ends the wait.
    return wait_until([s = state_] { return !s || s->done; });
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
            // The high four bits come first: a space, 0x20, becomes "%20". Multi-byte characters
            // are encoded byte by byte.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace tp
