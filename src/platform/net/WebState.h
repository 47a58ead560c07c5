// WebState: what both web client backends (libcurl on the desktop, the page's fetch in the browser)
// share: the state of one request, the checks every URL passes before it is started, and the hook
// through which a dropped request cancels its transfer in the backend. Private to platform/net.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/WebClient.h"

namespace tp::detail {

struct WebRequestState {
    std::string url;
    std::string body;
    std::string error;
    long status = 0;
    size_t max_bytes = 0;
    bool done = false;
    bool too_large = false;
    uint64_t number = 0;  // 1 for the first request the client started
};

// Replaying a recorded session: requests wait for the outcomes the recording gives them.
struct WebReplay {
    bool replaying = false;
    std::vector<std::shared_ptr<WebRequestState>> waiting;  // requests for answers
    std::vector<WebOutcome> answers;                        // given at the next poll
    uint64_t started = 0;                                   // requests started (refused ones not)

    // Numbers a request the backend starts; while replaying, the request to hand back instead.
    std::shared_ptr<WebRequestState> start(const std::string& url, const RequestOptions& options,
                                           uint64_t& number);
    // At poll: the answers given since the last one, each to its request.
    void deliver(const std::function<void(const WebOutcome&)>& on_finished);
    bool cancel(const WebRequestState* target);  // true when it was one waiting here
    void drop(bool network_only, const std::string& error);

private:
    bool answer(const WebOutcome& o);
};

// What a finished request reports to a recorder.
WebOutcome outcome_of(const WebRequestState& s);

// Each backend defines its WebCore and this: ends the transfer of `target` with "cancelled".
void cancel_in_core(WebCore& core, const WebRequestState* target);

std::string scheme_of(std::string_view url);  // lower case; empty when there is none
std::shared_ptr<WebRequestState> failed_request(std::string url, std::string error);
// Why a GET of `url` may not start (scheme, control characters, offline), or nothing.
std::optional<std::string> refusal(std::string_view url, const RequestOptions& options, bool online);
std::string size_error(size_t max_bytes);

}  // namespace tp::detail
