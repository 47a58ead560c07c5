// WebState: what both web client backends (libcurl on the desktop, emscripten_fetch in the browser)
// share: the state of one request, the checks every URL passes before it is started, and the hook
// through which a dropped request cancels its transfer in the backend. Private to platform/net.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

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
};

// Each backend defines its WebCore and this: ends the transfer of `target` with "cancelled".
void cancel_in_core(WebCore& core, const WebRequestState* target);

std::string scheme_of(std::string_view url);  // lower case; empty when there is none
std::shared_ptr<WebRequestState> failed_request(std::string url, std::string error);
// Why a GET of `url` may not start (scheme, control characters, offline), or nothing.
std::optional<std::string> refusal(std::string_view url, const RequestOptions& options, bool online);
std::string size_error(size_t max_bytes);

}  // namespace tp::detail
