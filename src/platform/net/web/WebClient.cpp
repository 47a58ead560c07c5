// The web client in the browser, on the page's fetch() with the browser's HTTP cache bypassed
// (cache: "no-store"): the game keeps its own cache, and a request must reach the host as it does
// on the desktop. The page's side only gathers what arrives; poll() reads it and hands the results
// over once a frame, so a download finishes at the same point of the frame as on the desktop. The same limits
// hold: http and https only (file:// for the cache reader, read from the page's file system), the size cap
// (checked as bytes arrive and at the end), a total timeout, and connect and stall timeouts
// counted in poll(). Redirects are the browser's own (http and https only).
#include <emscripten/emscripten.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/net/WebState.h"

namespace tp {
namespace detail {
namespace {

// One transfer on the page: state 0 before the headers, 1 while the body arrives, 2 done with a
// 2xx status, 3 done with another status, 4 failed without one (no host, refused, CORS, aborted).
// clang-format off
EM_JS(void, tarpeth_http_start, (int id, const char* url), {
    const t = {state: 0, status: 0, received: 0, total: 0, chunks: [], controller: new AbortController()};
    (Module.tarpethHttp = Module.tarpethHttp || {})[id] = t;
    fetch(UTF8ToString(url), {cache: "no-store", signal: t.controller.signal})
        .then(function (r) {
            t.status = r.status;
            t.total = Number(r.headers.get("content-length")) || 0;
            t.state = 1;
            const reader = r.body.getReader();
            function pump() {
                return reader.read().then(function (part) {
                    if (part.done) {
                        t.state = r.ok ? 2 : 3;
                        return;
                    }
                    t.chunks.push(part.value);
                    t.received += part.value.length;
                    return pump();
                });
            }
            return pump();
        })
        .catch(function () { if (t.state < 2) t.state = 4; });
});

// The transfer's state; out gets its status, the bytes so far and the announced length.
EM_JS(int, tarpeth_http_state, (int id, double* out), {
    const t = (Module.tarpethHttp || {})[id];
    if (!t) return 4;
    HEAPF64[out >> 3] = t.status;
    HEAPF64[(out >> 3) + 1] = t.received;
    HEAPF64[(out >> 3) + 2] = t.total;
    return t.state;
});

// Copies the body (at most n bytes) to dest and forgets the transfer.
EM_JS(void, tarpeth_http_take, (int id, char* dest, int n), {
    const t = (Module.tarpethHttp || {})[id];
    if (!t) return;
    let at = 0;
    t.chunks.forEach(function (c) {
        const part = c.subarray(0, Math.max(0, Math.min(c.length, n - at)));
        HEAPU8.set(part, dest + at);
        at += part.length;
    });
    delete Module.tarpethHttp[id];
});

EM_JS(void, tarpeth_http_abort, (int id), {
    const t = (Module.tarpethHttp || {})[id];
    if (!t) return;
    t.controller.abort();
    delete Module.tarpethHttp[id];
});
// clang-format on

// A request the browser failed without a status (XMLHttpRequest tells a host that cannot be
// reached from one that sends no CORS header alike): asks again without reading the answer (a
// no-cors fetch), which a host that answers at all lets through. 1: it answers, 2: it does not, 0:
// not known yet. Same-origin requests need no CORS header and are not asked about.
// clang-format off
EM_JS(void, tarpeth_cors_probe, (const char* url, int id), {
    const target = UTF8ToString(url);
    const probes = Module.tarpethCorsProbes = Module.tarpethCorsProbes || {};
    probes[id] = 0;
    let origin = "";
    try {
        origin = new URL(target, location.href).origin;
    } catch (e) {}
    if (origin === location.origin) {
        probes[id] = 2;
        return;
    }
    fetch(target, {mode: "no-cors", cache: "no-store", credentials: "omit"})
        .then(function () { probes[id] = 1; }, function () { probes[id] = 2; });
});

EM_JS(int, tarpeth_cors_probe_result, (int id), {
    const probes = Module.tarpethCorsProbes || {};
    const r = probes[id] || 0;
    if (r) delete probes[id];
    return r;
});
// clang-format on

enum class Ended { no, success, error };

struct Transfer {
    std::shared_ptr<WebRequestState> state;
    long status = 0;
    double started_ms = 0;
    double last_progress_ms = 0;  // when bytes last arrived
    uint64_t bytes_seen = 0;
    bool answered = false;  // headers have arrived
    Ended ended = Ended::no;
};

}  // namespace

struct WebCore {
    WebClientOptions options;
    std::map<int, Transfer> active;  // by the page's transfer id
    int next_id = 0;
    std::vector<std::shared_ptr<WebRequestState>> files;  // file:// reads, finished at the next poll
    bool online = true;
    WebClient::Stats stats;
    std::map<int, std::string> cors_probes;  // id -> URL
    int next_probe = 0;
    WebReplay replay;

    void fail(int id, std::string error) {
        auto it = active.find(id);
        if (it == active.end()) return;
        auto state = it->second.state;
        active.erase(it);
        state->body.clear();
        state->error = std::move(error);
        state->done = true;
        tarpeth_http_abort(id);
    }

    void finish(int id, Transfer& t) {
        auto state = t.state;
        state->status = t.status;
        if (t.ended == Ended::success) {
            if (t.bytes_seen > state->max_bytes) {
                state->too_large = true;
                state->error = size_error(state->max_bytes);
            } else {
                state->body.resize(static_cast<size_t>(t.bytes_seen));
                tarpeth_http_take(id, state->body.data(), static_cast<int>(state->body.size()));
            }
        } else if (t.status >= 400) {
            state->error = "HTTP " + std::to_string(t.status);
        } else if (t.status > 0) {
            state->error = "HTTP " + std::to_string(t.status) + " from " + state->url;
        } else {
            state->status = 0;
            state->error = "could not reach " + state->url;
            cors_probes.emplace(++next_probe, state->url);
            tarpeth_cors_probe(state->url.c_str(), next_probe);
        }
        state->done = true;
        active.erase(id);
        tarpeth_http_abort(id);  // forgets it, when take did not
    }

    void cancel(const WebRequestState* target) {
        if (replay.cancel(target)) return;
        for (auto& [id, t] : active)
            if (t.state.get() == target) return fail(id, "cancelled");
        std::erase_if(files, [&](const auto& s) {
            if (s.get() != target) return false;
            s->body.clear();
            s->error = "cancelled";
            s->done = true;
            return true;
        });
    }
};

void cancel_in_core(WebCore& core, const WebRequestState* target) {
    core.cancel(target);
}

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The path of a file:// URL, percent-decoded; empty when it is not one.
std::string file_path(std::string_view url) {
    constexpr std::string_view kPrefix = "file://";
    if (url.substr(0, kPrefix.size()) != kPrefix) return {};
    std::string out;
    for (size_t i = kPrefix.size(); i < url.size(); ++i) {
        // An escape needs two hex digits after the percent sign. "%20" gives 2 * 16 + 0 = 32, a
        // space, and the index skips both digits; a cut-off "%2" or a malformed "%zz" is copied as
        // it stands.
        const int hi = i + 2 < url.size() ? hex_digit(url[i + 1]) : -1;
        const int lo = hi >= 0 ? hex_digit(url[i + 2]) : -1;
        if (url[i] == '%' && lo >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += url[i];
        }
    }
    return out;
}

// Fills in the body or the error and leaves done to poll(). The status stays 0.
void read_file(WebRequestState& state) {
    std::ifstream in(file_path(state.url), std::ios::binary);
    if (!in) {
        state.error = "cannot read " + state.url;
        return;
    }
    std::vector<char> chunk(65536);
    // The last, short chunk makes read() fail but still leaves a count, so gcount() keeps those
    // bytes. The next pass reads nothing and ends the loop.
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
        state.body.append(chunk.data(), static_cast<size_t>(in.gcount()));
        // Checked after each chunk, so the body passes the cap by at most one chunk of 65536 bytes
        // before it is dropped.
        if (state.body.size() > state.max_bytes) {
            state.body.clear();
            state.too_large = true;
            state.error = size_error(state.max_bytes);
            return;
        }
    }
}

}  // namespace
}  // namespace detail

WebClient::WebClient(WebClientOptions options) : core_(std::make_shared<detail::WebCore>()) {
    core_->options = options;
}

// Ends everything still open, so that no routine waits forever on a handle that outlives the
// client. fail() erases the entry it ends, hence the fresh begin() each time round.
WebClient::~WebClient() {
    while (!core_->active.empty()) core_->fail(core_->active.begin()->first, "cancelled");
    for (auto& s : core_->files) {
        s->error = "cancelled";
        s->done = true;
    }
    core_->replay.drop(false, "cancelled");
}

WebRequest WebClient::get(std::string url, RequestOptions options) {
    if (auto why = detail::refusal(url, options, core_->online))
        return WebRequest(detail::failed_request(std::move(url), std::move(*why)), core_);
    const bool is_file = detail::scheme_of(url) == "file";
    uint64_t number = 0;
    if (auto waiting = core_->replay.start(url, options, number)) {
        ++(is_file ? core_->stats.file_requests : core_->stats.network_requests);
        return WebRequest(std::move(waiting), core_);
    }
    auto state = std::make_shared<detail::WebRequestState>();
    state->url = std::move(url);
    state->max_bytes = options.max_bytes;
    state->number = number;
    if (is_file) {
        core_->files.push_back(state);
        ++core_->stats.file_requests;
        return WebRequest(std::move(state), core_);
    }

    const int id = ++core_->next_id;
    detail::tarpeth_http_start(id, state->url.c_str());
    const double now = emscripten_get_now();
    detail::Transfer t;
    t.state = state;
    t.started_ms = now;
    t.last_progress_ms = now;
    core_->active.emplace(id, std::move(t));
    ++core_->stats.network_requests;
    return WebRequest(std::move(state), core_);
}

void WebClient::poll() {
    for (auto it = core_->cors_probes.begin(); it != core_->cors_probes.end();) {
        const int answer = detail::tarpeth_cors_probe_result(it->first);
        if (answer == 1)
            log("WebClient: " + it->second +
                ": the host answers, but sends no Access-Control-Allow-Origin header that lets this page "
                "read "
                "it (a browser needs one from every host of a feed or an image)");
        it = answer ? core_->cors_probes.erase(it) : std::next(it);
    }
    core_->replay.deliver(on_finished);
    auto files = std::move(core_->files);
    core_->files.clear();
    for (auto& s : files) {
        detail::read_file(*s);
        s->done = true;
        if (on_finished) on_finished(detail::outcome_of(*s));
    }

    const double now = emscripten_get_now();
    const auto& o = core_->options;
    std::vector<std::pair<int, std::string>> failing;
    std::vector<int> ended;
    for (auto& [id, t] : core_->active) {
        double seen[3] = {0, 0, 0};  // status, bytes so far, announced length
        const int page_state = detail::tarpeth_http_state(id, seen);
        if (page_state >= 1) {
            if (!t.answered) t.last_progress_ms = now;
            t.answered = true;
            t.status = static_cast<long>(seen[0]);
        }
        const auto bytes = static_cast<uint64_t>(seen[1]);
        if (bytes > t.bytes_seen) t.last_progress_ms = now;
        t.bytes_seen = std::max(t.bytes_seen, bytes);
        if (t.bytes_seen > t.state->max_bytes || static_cast<uint64_t>(seen[2]) > t.state->max_bytes)
            t.state->too_large = true;
        if (page_state >= 2) t.ended = page_state == 2 ? detail::Ended::success : detail::Ended::error;

        if (t.state->too_large)
            failing.emplace_back(id, detail::size_error(t.state->max_bytes));
        else if (t.ended != detail::Ended::no)
            ended.push_back(id);
        else if (!t.answered && now - t.started_ms > static_cast<double>(o.connect_timeout_ms))
            failing.emplace_back(id, "connection timed out");
        else if (now - t.started_ms > static_cast<double>(o.total_timeout_ms))
            failing.emplace_back(id, "timed out");
        else if (now - t.last_progress_ms > static_cast<double>(o.low_speed_seconds) * 1000.0)
            failing.emplace_back(id, "transfer stalled");
    }
    for (auto& [id, why] : failing) {
        auto state = core_->active.at(id).state;
        core_->fail(id, std::move(why));
        if (on_finished) on_finished(detail::outcome_of(*state));
    }
    for (int id : ended) {
        auto state = core_->active.at(id).state;
        core_->finish(id, core_->active.at(id));
        if (on_finished) on_finished(detail::outcome_of(*state));
    }
}

size_t WebClient::in_flight() const {
    return core_->active.size() + core_->files.size() + core_->replay.waiting.size();
}

// Affects only requests started from now on; those already waiting or in flight stay where they
// are.
void WebClient::set_replaying(bool replaying) {
    core_->replay.replaying = replaying;
}
bool WebClient::replaying() const {
    return core_->replay.replaying;
}
// Only queues the outcome; the request stays unfinished until poll() delivers it.
void WebClient::answer(WebOutcome outcome) {
    core_->replay.answers.push_back(std::move(outcome));
}

void WebClient::set_online(bool online) {
    core_->online = online;
    if (online) return;
    // Waiting file requests are kept, and file reads queued in files still finish at the next
    // poll.
    core_->replay.drop(true, "network unreachable");
    while (!core_->active.empty()) core_->fail(core_->active.begin()->first, "network unreachable");
}

bool WebClient::online() const {
    return core_->online;
}

WebClient::Stats WebClient::stats() const {
    return core_->stats;
}

}  // namespace tp
