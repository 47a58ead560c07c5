/*
 * Generates PNG bytes and feed JSON in memory, serves them over loopback HTTP, and steps an engine
 * whose promotion manager runs against them. Served content and request counts share one mutex,
 * because requests are answered off the test's thread while the test registers bodies and reads
 * counts. The engine advances on the test's own thread as frames are stepped, so a test serves its
 * content, builds the manager, then steps until a condition holds or the downloads go quiet.
 */
#include "PromoFixture.h"

#include <algorithm>
#include <random>

#include "platform/image/ImageDecoder.h"
#include "support/Require.h"

namespace promo_test {

namespace {

// The table is filled on the first call and reused after it. The register starts as all ones and
// is inverted at the end, as PNG's CRC requires, so empty input gives 0.
uint32_t crc32(const std::string& data) {
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void put32(std::string& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xFF);
}

// The length counts the data alone, while the CRC covers tag and data: IEND writes length 0 and
// then the CRC of its four tag bytes.
void chunk(std::string& out, const char* tag, const std::string& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    std::string body = std::string(tag, 4) + data;
    out += body;
    put32(out, crc32(body));
}

}  // namespace

std::string make_png(int width, int height, uint8_t shade) {
    std::string raw;
    for (int y = 0; y < height; ++y) {
        // Every row opens with filter type 0, so it takes 1 + 4 * width bytes: a 12 x 4 image has
        // 196 raw bytes.
        raw += '\0';
        for (int x = 0; x < width; ++x) raw += std::string{static_cast<char>(shade), static_cast<char>(x), '\x40', '\xff'};
    }
    std::string z = "\x78\x01";
    uint32_t a = 1, b = 0;
    // The bytes must be read as unsigned: a negative char would wrap in the sum and spoil the
    // Adler-32 that closes the zlib stream.
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block's length has 16 bits, so 70000 raw bytes become blocks of 65535 and 4465. The
    // `at == 0` test lets empty input still write its one final block.
    for (size_t at = 0; at < raw.size() || at == 0;) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + n >= raw.size();
        z += static_cast<char>(last ? 1 : 0);
        // The length and its complement go low byte first, unlike the big-endian numbers put32
        // writes.
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z += raw.substr(at, n);
        at += n;
        if (last) break;
    }
    put32(z, (b << 16) | a);
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    put32(ihdr, static_cast<uint32_t>(width));
    put32(ihdr, static_cast<uint32_t>(height));
    // The explicit length keeps the zero bytes, which would otherwise end the literal after two.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", "");
    return png;
}

TempDir::TempDir() {
    std::random_device rd;
    path = std::filesystem::temp_directory_path() / ("tarpeth-promo-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path);
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

TestServer::TestServer() {
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        // Counted before the lookup, so requests answered with 404 are counted too.
        ++counts_[req.path];
        auto it = content_.find(req.path);
        if (it == content_.end()) {
            res.status = 404;
            return;
        }
        res.status = it->second.status;
        res.set_content(it->second.body, it->second.type.c_str());
    });
    // Binding happens before the thread starts, so port_ is known to url() once the constructor
    // returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() before the loop runs would be lost and the join would never return.
    while (!server_.is_running()) std::this_thread::yield();
}

TestServer::~TestServer() {
    // The join waits for the listening loop to return, so the server has to be stopped first.
    server_.stop();
    thread_.join();
}

void TestServer::serve(const std::string& path, std::string body, std::string type, int status) {
    std::lock_guard lock(mutex_);
    content_[path] = {std::move(body), std::move(type), status};
}

std::string TestServer::serve_image(const std::string& name, int width) {
    const std::string path = "/img/" + name + ".png";
    serve(path, make_png(width, 4), "image/png");
    return url(path);
}

int TestServer::count(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = counts_.find(path);
    return it == counts_.end() ? 0 : it->second;
}

int TestServer::count_prefix(const std::string& prefix) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& [p, c] : counts_)
        if (p.rfind(prefix, 0) == 0) n += c;
    return n;
}

int TestServer::total() const { return count_prefix("/"); }

std::string slot(const std::string& slotid, const std::string& adurl, const std::string& imgurl) {
    return "{\"slotid\":\"" + slotid + "\",\"adurl\":\"" + adurl + "\",\"imgurl\":\"" + imgurl + "\"}";
}

std::string feed(const std::vector<std::string>& slots) {
    std::string out = "{\"slots\":[";
    for (size_t i = 0; i < slots.size(); ++i) out += (i ? "," : "") + slots[i];
    return out + "]}";
}

PromoWorld::PromoWorld(std::filesystem::path data_dir, tp::PackageLister* lister) : bridge(lister) {
    device.data_dir = std::move(data_dir);
    auto& s = engine.services();
    s.prefs = prefs.get();
    s.device = &device;
    s.settings = &settings;
    s.web = &web;
    s.android = &bridge;
    s.packages = lister;
    engine.add_frame_hook([this] { web.poll(); });
}

PromoWorld::~PromoWorld() {
    // Scene objects go while all the members they may point to, such as hooks and the services,
    // are still alive.
    engine.scenes().unload_all();
}

game::IAS_Manager& PromoWorld::make_manager(const std::function<void(game::IAS_Manager&)>& setup,
                                            const std::function<void(tp::Scene&)>& more) {
    engine.scenes().register_scene({1, "Promo", {[&, this](tp::Scene& s) {
                                        auto& m = s.create_object("IAS_Manager").add_component<game::IAS_Manager>();
                                        // Set before setup runs, so messages logged during setup
                                        // are recorded as well, unless setup replaces the tap.
                                        m.DebugLogTap = [this](std::string_view t) { hooks.emplace_back(t); };
                                        if (setup) setup(m);
                                        manager = &m;
                                        if (more) more(s);
                                    }}});
    engine.scenes().load_now(1);
    return tp::test::require(manager, "IAS_Manager in the promotion scene");
}

void PromoWorld::frames(int n) {
    for (int i = 0; i < n; ++i) engine.step(1.0 / 60.0);
}

bool PromoWorld::run_until(const std::function<bool()>& pred) {
    // The limit is in real time because downloads don't follow the engine's simulated 1/60 s
    // frames.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        engine.step(1.0 / 60.0);
    }
    return true;
}

void PromoWorld::settle() {
    int quiet = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (quiet < 10 && std::chrono::steady_clock::now() < deadline) {
        engine.step(1.0 / 60.0);
        // Any activity resets the count, so ten idle frames must come in a row; a single idle
        // frame may just lie between two downloads. Reaching the deadline returns without a
        // signal.
        quiet = web.in_flight() == 0 && tp::ImageDecodeQueue::decoding() == 0 ? quiet + 1 : 0;
    }
}

bool PromoWorld::hooked(const std::string& text) const {
    return std::find(hooks.begin(), hooks.end(), text) != hooks.end();
}

}  // namespace promo_test
