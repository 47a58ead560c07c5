// The web client in the browser, on emscripten_fetch (XMLHttpRequest underneath). The browser's
// callbacks only note that a transfer ended; poll() hands the results over once a frame, so a
// download finishes at the same point of the frame as on the desktop. The same limits hold: http
// and https only (file:// for the cache reader, read from the page's file system), the size cap
// (checked as bytes arrive and at the end), a total timeout, and connect and stall timeouts
// counted in poll(). Redirects are the browser's own (http and https only).
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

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

// Aborts the transfer under a fetch. emscripten_fetch_close alone leaves the request running and
// its handlers writing into the freed fetch.
EM_JS(void, tarpeth_fetch_abort, (int id), {
    const xhr = Fetch.xhrs[id - 1];
    if (xhr) xhr.abort();
});

// A request the browser failed without a status (XMLHttpRequest tells a host that cannot be
// reached from one that sends no CORS header alike): asks again without reading the answer (a
// no-cors fetch), which a host that answers at all lets through. 1: it answers, 2: it does not, 0:
// not known yet. Same-origin requests need no CORS header and are not asked about.
// The JavaScript below keeps its own layout.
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
    double started_ms = 0;
    double last_progress_ms = 0;  // when bytes last arrived
    uint64_t bytes_seen = 0;
    bool answered = false;  // headers have arrived
    Ended ended = Ended::no;
};

}  // namespace

struct WebCore {
    WebClientOptions options;
    std::map<emscripten_fetch_t*, Transfer> active;
    std::vector<std::shared_ptr<WebRequestState>> files;  // file:// reads, finished at the next poll
    bool online = true;
    WebClient::Stats stats;
    std::map<int, std::string> cors_probes;  // id -> URL
    int next_probe = 0;
    WebReplay replay;

    void close(emscripten_fetch_t* fetch) {
        if (fetch->readyState != 4) {
            tarpeth_fetch_abort(static_cast<int>(fetch->id));
            fetch->readyState = 4;  // done: close calls no handler
        }
        emscripten_fetch_close(fetch);
    }

    void fail(emscripten_fetch_t* fetch, std::string error) {
        auto it = active.find(fetch);
        if (it == active.end()) return;
        auto state = it->second.state;
        active.erase(it);
        state->body.clear();
        state->error = std::move(error);
        state->done = true;
        close(fetch);
    }

    void finish(emscripten_fetch_t* fetch, Transfer& t) {
        auto state = t.state;
        state->status = fetch->status;
        if (t.ended == Ended::success) {
            if (fetch->numBytes > state->max_bytes) {
                state->too_large = true;
                state->error = size_error(state->max_bytes);
            } else {
                state->body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
            }
        } else if (fetch->status >= 400) {
            state->error = "HTTP " + std::to_string(fetch->status);
        } else {
            state->status = 0;
            state->error = "could not reach " + state->url;
            cors_probes.emplace(++next_probe, state->url);
            tarpeth_cors_probe(state->url.c_str(), next_probe);
        }
        state->done = true;
        active.erase(fetch);
        emscripten_fetch_close(fetch);
    }

    void cancel(const WebRequestState* target) {
        if (replay.cancel(target)) return;
        for (auto& [fetch, t] : active)
            if (t.state.get() == target) return fail(fetch, "cancelled");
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

Transfer* transfer_of(emscripten_fetch_t* fetch) {
    auto* core = static_cast<WebCore*>(fetch->userData);
    auto it = core->active.find(fetch);
    return it == core->active.end() ? nullptr : &it->second;
}

void on_success(emscripten_fetch_t* fetch) {
    if (Transfer* t = transfer_of(fetch)) t->ended = Ended::success;
}

void on_error(emscripten_fetch_t* fetch) {
    if (Transfer* t = transfer_of(fetch)) t->ended = Ended::error;
}

void on_progress(emscripten_fetch_t* fetch) {
    Transfer* t = transfer_of(fetch);
    if (!t) return;
    t->answered = true;
    const uint64_t seen = fetch->dataOffset + fetch->numBytes;
    const uint64_t announced = fetch->totalBytes;
    if (seen > t->bytes_seen) t->last_progress_ms = emscripten_get_now();
    t->bytes_seen = std::max(t->bytes_seen, seen);
    if (t->bytes_seen > t->state->max_bytes || announced > t->state->max_bytes) t->state->too_large = true;
}

void on_ready_state(emscripten_fetch_t* fetch) {
    if (fetch->readyState < 2) return;
    if (Transfer* t = transfer_of(fetch)) {
        t->answered = true;
        t->last_progress_ms = emscripten_get_now();
    }
}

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

void read_file(WebRequestState& state) {
    std::ifstream in(file_path(state.url), std::ios::binary);
    if (!in) {
        state.error = "cannot read " + state.url;
        return;
    }
    std::vector<char> chunk(65536);
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
        state.body.append(chunk.data(), static_cast<size_t>(in.gcount()));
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

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<uint32_t>(core_->options.total_timeout_ms);
    attr.userData = core_.get();
    attr.onsuccess = detail::on_success;
    attr.onerror = detail::on_error;
    attr.onprogress = detail::on_progress;
    attr.onreadystatechange = detail::on_ready_state;
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, state->url.c_str());
    if (!fetch) return WebRequest(detail::failed_request(state->url, "could not start a request"), core_);
    const double now = emscripten_get_now();
    detail::Transfer t;
    t.state = state;
    t.started_ms = now;
    t.last_progress_ms = now;
    core_->active.emplace(fetch, std::move(t));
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
    std::vector<std::pair<emscripten_fetch_t*, std::string>> failing;
    std::vector<emscripten_fetch_t*> ended;
    for (auto& [fetch, t] : core_->active) {
        if (t.state->too_large)
            failing.emplace_back(fetch, detail::size_error(t.state->max_bytes));
        else if (t.ended != detail::Ended::no)
            ended.push_back(fetch);
        else if (!t.answered && now - t.started_ms > static_cast<double>(o.connect_timeout_ms))
            failing.emplace_back(fetch, "connection timed out");
        else if (now - t.last_progress_ms > static_cast<double>(o.low_speed_seconds) * 1000.0)
            failing.emplace_back(fetch, "transfer stalled");
    }
    for (auto& [fetch, why] : failing) {
        auto state = core_->active.at(fetch).state;
        core_->fail(fetch, std::move(why));
        if (on_finished) on_finished(detail::outcome_of(*state));
    }
    for (auto* fetch : ended) {
        auto state = core_->active.at(fetch).state;
        core_->finish(fetch, core_->active.at(fetch));
        if (on_finished) on_finished(detail::outcome_of(*state));
    }
}

size_t WebClient::in_flight() const {
    return core_->active.size() + core_->files.size() + core_->replay.waiting.size();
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
    while (!core_->active.empty()) core_->fail(core_->active.begin()->first, "network unreachable");
}

bool WebClient::online() const {
    return core_->online;
}

WebClient::Stats WebClient::stats() const {
    return core_->stats;
}

}  // namespace tp
