// The web client against a server on 127.0.0.1 that each test starts: answers, errors, the size
// cap, the allowed schemes and redirects, files, and going offline; and the image decoder.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/image/ImageDecoder.h"
#include "platform/net/WebClient.h"

#include <SDL.h>
#include <SDL_image.h>

namespace {

// A local HTTP server that listens on its own thread for as long as the object lives. The
// constructor returns only when the server is running, so a test can send requests straight away.
struct Server {
    httplib::Server http;
    std::thread thread;
    int port = 0;
    Server() {
        http.Get("/text",
                 [](const httplib::Request&, httplib::Response& r) { r.set_content("hello", "text/plain"); });
        http.Get("/missing", [](const httplib::Request&, httplib::Response& r) { r.status = 404; });
        http.Get("/big", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(std::string(4096, 'x'), "text/plain");
        });
        // Sends the same 4096 bytes as four parts of 1024 without announcing a length, so a client
        // can find the body too large only by counting what arrives.
        http.Get("/big-chunked", [](const httplib::Request&, httplib::Response& r) {
            r.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                const std::string part(1024, 'y');
                for (int i = 0; i < 4; ++i) sink.write(part.data(), part.size());
                sink.done();
                return true;
            });
        });
        http.Get("/to-file", [](const httplib::Request&, httplib::Response& r) {
            r.set_redirect("file:///etc/hostname");
        });
        http.Get("/loop", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/loop"); });
        http.Get("/hop", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/text"); });
        // The system picks a free port, so tests running side by side do not collide; url() puts
        // the chosen port into each address.
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running()) std::this_thread::yield();
    }
    ~Server() {
        // Stopping makes the listening call return so that the thread can be joined; destroying a
        // thread that is still joinable would end the program.
        http.stop();
        thread.join();
    }
    std::string url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

// Polls until the request is done (10 s of wall clock at most).
void finish(tp::WebClient& web, const tp::WebRequest& r) {
    // Running out of time is not reported here: the request is then simply not done, and the
    // caller's own checks fail.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!r.done() && std::chrono::steady_clock::now() < deadline) web.poll();
}

TEST(WebClient, gets_text_and_reports_http_errors) {
    Server s;
    tp::WebClient web;
    tp::WebRequest ok = web.get(s.url("/text"));
    tp::WebRequest missing = web.get(s.url("/missing"));
    // Both requests are counted before the first poll. They share one client, so polling for the
    // first also moves the second along.
    EXPECT_EQ(web.in_flight(), 2u);
    finish(web, ok);
    finish(web, missing);
    EXPECT_TRUE(ok.ok());
    EXPECT_EQ(ok.body(), "hello");
    EXPECT_EQ(ok.status(), 200);
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "HTTP 404");
    EXPECT_EQ(web.in_flight(), 0u);
}

// libcurl is loaded on the first request; where it cannot be, requests fail at once with the
// reason, the log says so once, and a client that never asked never tried.
TEST(WebClient, without_libcurl_every_request_fails_at_once_with_one_log_line) {
    tp::LogCapture log;
    tp::WebClientOptions options;
    options.curl_library = "libcurl-that-is-not-there.so.4";
    tp::WebClient unused(options);
    // Building a client with a library name that cannot load logs nothing, which shows that the
    // constructor does not try.
    EXPECT_TRUE(log.lines().empty());
    tp::WebClient web(options);
    tp::WebRequest first = web.get("http://127.0.0.1:1/a.json");
    tp::WebRequest second = web.get("http://127.0.0.1:1/b.json");
    for (const tp::WebRequest* r : {&first, &second}) {
        EXPECT_TRUE(r->done());
        EXPECT_FALSE(r->ok());
        // A search from the back that may start only at position 0 finds nothing but a prefix, so
        // this checks how the message begins; the rest of it is the loader's own reason.
        EXPECT_EQ(r->error().rfind("libcurl could not be loaded: ", 0), 0u) << r->error();
        EXPECT_NE(r->error().find("libcurl-that-is-not-there.so.4"), std::string::npos) << r->error();
    }
    EXPECT_EQ(web.in_flight(), 0u);
    web.poll();
    // Two failed requests and a poll still leave a single line, because the failed load is
    // reported once and not per request.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("Web client: downloads fail, libcurl could not be loaded: ", 0), 0u)
        << log.lines()[0];
}

TEST(WebClient, a_body_over_the_cap_fails_with_or_without_a_length) {
    Server s;
    tp::WebClient web;
    for (const char* path : {"/big", "/big-chunked"}) {
        SCOPED_TRACE(path);
        // The first option is the size cap in bytes; the second allows file addresses, which these
        // requests do not need.
        tp::WebRequest r = web.get(s.url(path), {1024, false});
        finish(web, r);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.too_large());
        EXPECT_EQ(r.error(), "response larger than 1024 bytes");
        // The chunked answer may have delivered bytes before it passed the cap; a failed request
        // must not hand out that partial body.
        EXPECT_TRUE(r.body().empty());
    }
    // The cap is inclusive: a body of exactly 4096 bytes fits a cap of 4096.
    tp::WebRequest fits = web.get(s.url("/big"), {4096, false});
    finish(web, fits);
    EXPECT_TRUE(fits.ok());
}

TEST(WebClient, refuses_other_schemes_redirect_loops_and_redirects_off_the_web) {
    Server s;
    tp::WebClient web;
    // Covers three other schemes, an address with no scheme, and an address with a line break
    // inside, which could otherwise split the request's header lines.
    for (const std::string& url :
         std::vector<std::string>{"ftp://127.0.0.1/x", "file:///etc/hostname", "gopher://x", "127.0.0.1/text",
                                  s.url("/te\r\nxt")}) {
        tp::WebRequest r = web.get(url);
        // Done without a single poll: the refusal happens inside get(), which is also why the
        // network count below stays at zero.
        EXPECT_TRUE(r.done()) << url;
        EXPECT_FALSE(r.ok()) << url;
    }
    EXPECT_EQ(web.stats().network_requests, 0u);

    tp::WebRequest to_file = web.get(s.url("/to-file"));
    tp::WebRequest loop = web.get(s.url("/loop"));
    tp::WebRequest hop = web.get(s.url("/hop"));
    finish(web, to_file);
    finish(web, loop);
    finish(web, hop);
    // The first address is an allowed one, so the scheme has to be checked again for the target of
    // a redirect.
    EXPECT_FALSE(to_file.ok());
    EXPECT_TRUE(to_file.body().empty());
    EXPECT_FALSE(loop.ok());
    EXPECT_EQ(hop.body(), "hello");
}

TEST(WebClient, reads_files_only_when_asked_and_keeps_reading_them_offline) {
    std::random_device rd;
    // The random number keeps runs at the same time apart. The space here and the space and
    // percent sign in the file's name are characters that a URL has to escape.
    const auto dir = std::filesystem::temp_directory_path() / ("tarpeth net " + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the request reads it.
    std::ofstream(dir / "a b%.png", std::ios::binary) << "bytes";
    Server s;
    tp::WebClient web;
    web.set_online(false);
    tp::WebRequest net = web.get(s.url("/text"));
    // Offline, a network request fails within get() and needs no poll to be done.
    EXPECT_TRUE(net.done());
    EXPECT_EQ(net.error(), "network unreachable");

    const std::string url = tp::WebClient::file_url(dir / "a b%.png");
    EXPECT_EQ(url.find(' '), std::string::npos);
    // Reading a file takes the second option set to true; being offline does not matter, since no
    // network is involved.
    tp::WebRequest file = web.get(url, {1024, true});
    finish(web, file);
    EXPECT_TRUE(file.ok()) << file.error();
    EXPECT_EQ(file.body(), "bytes");
    // A file has no HTTP status, so the value stays 0 even on success.
    EXPECT_EQ(file.status(), 0);
    std::filesystem::remove_all(dir);

    web.set_online(true);
    tp::WebRequest back = web.get(s.url("/text"));
    finish(web, back);
    EXPECT_TRUE(back.ok());
}

TEST(WebClient, a_routine_awaits_a_request_and_dropping_it_cancels) {
    Server s;
    tp::Engine engine;
    tp::WebClient web;
    // The engine does not know the client; this hook polls it during each step, and without it the
    // awaited request would never finish.
    engine.add_frame_hook([&] { web.poll(); });
    struct Fetcher : tp::Component {
        tp::WebClient* web = nullptr;
        std::string url, got;
        tp::Routine fetch() {
            // The request lives in the coroutine while it waits, so it is not dropped, and thereby
            // cancelled, before the answer comes.
            tp::WebRequest r = web->get(url);
            co_await r;
            got = r.ok() ? r.body() : "error: " + r.error();
        }
        // Runs in the first frame, after the scene's stage has set the client and the address that
        // fetch() uses.
        void start() override { start_routine(fetch()); }
    };
    Fetcher* f = nullptr;
    engine.scenes().register_scene({1, "Net", {[&](tp::Scene& sc) {
                                        f = &sc.create_object("F").add_component<Fetcher>();
                                        f->web = &web;
                                        f->url = s.url("/text");
                                    }}});
    engine.scenes().load_now(1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (f->got.empty() && std::chrono::steady_clock::now() < deadline) engine.step(1.0 / 60);
    EXPECT_EQ(f->got, "hello");

    {
        // The only handle to this request goes away at the end of the block, which cancels it: the
        // count falls to zero without a poll.
        tp::WebRequest dropped = web.get(s.url("/big"));
        EXPECT_EQ(web.in_flight(), 1u);
    }
    EXPECT_EQ(web.in_flight(), 0u);
    // The client is declared after the engine and so is destroyed before it; unloading here
    // removes the component and its routine while the client they point to still exists.
    engine.scenes().unload_all();
}

TEST(ImageDecoder, decodes_png_and_jpeg_to_rgba_and_gives_a_placeholder_for_other_bytes) {
    const std::string dir = TARPETH_SOURCE_DIR "/demo/promo/img/";
    std::ifstream in(dir + "skyracer.png", std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), {});
    tp::TexturePtr t = tp::decode_image(png);
    EXPECT_FALSE(t->placeholder);
    EXPECT_EQ(t->width, 480);
    EXPECT_EQ(t->height, 120);
    // Four bytes per pixel with no padding between rows, so the size is exactly width times height
    // times 4.
    ASSERT_EQ(t->rgba.size(), 480u * 120u * 4u);
    EXPECT_EQ(t->rgba[3], 255);  // opaque, RGBA order

    // A JPEG written from the same pixels through SDL_image.
    SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
    // The second argument makes the loader close the stream. The stream reads straight from the
    // string's memory, so the string must live until the load is over.
    SDL_Surface* surface = IMG_Load_RW(rw, 1);
    ASSERT_NE(surface, nullptr);
    const auto jpg_path = std::filesystem::temp_directory_path() / "tarpeth-decode-test.jpg";
    ASSERT_EQ(IMG_SaveJPG(surface, jpg_path.c_str(), 90), 0);
    SDL_FreeSurface(surface);
    std::ifstream jin(jpg_path, std::ios::binary);
    const std::string jpg((std::istreambuf_iterator<char>(jin)), {});
    std::filesystem::remove(jpg_path);
    tp::TexturePtr j = tp::decode_image(jpg);
    EXPECT_FALSE(j->placeholder);
    EXPECT_EQ(j->width, 480);
    EXPECT_EQ(j->rgba.size(), 480u * 120u * 4u);

    // Headers that declare a vast image: refused before the decoder allocates for it.
    std::string huge_png = png;
    // The PNG's width is the four bytes at offset 16, after the 8-byte signature and the header
    // chunk's length and type; the highest byte comes first, so 0x000186a0 is 100000. The length
    // is passed because the text starts with a zero byte, where a plain C string would end.
    huge_png.replace(16, 4, std::string("\x00\x01\x86\xa0", 4));  // width 100000
    std::string huge_jpg = jpg;
    // Finds the marker of a baseline JPEG's frame header. Two marker bytes, two length bytes and
    // one precision byte come before the height, hence the offset of 5; the width behind it stays
    // 480.
    const size_t sof = huge_jpg.find("\xff\xc0");
    ASSERT_NE(sof, std::string::npos);
    huge_jpg.replace(sof + 5, 2, std::string("\xff\xff", 2));  // height 65535

    tp::LogCapture log;
    // Nothing at all, text, a PNG cut off after 40 bytes and the two vast headers: each still
    // yields a texture that can be drawn, and each adds one log line, five in total.
    for (std::string bad : {std::string(), std::string("<html>"), png.substr(0, 40), huge_png, huge_jpg}) {
        tp::TexturePtr p = tp::decode_image(bad);
        EXPECT_TRUE(p->placeholder);
        EXPECT_GT(p->width, 0);
    }
    EXPECT_EQ(log.lines().size(), 5u);
    EXPECT_TRUE(log.contains_part("refusing a 100000x120 image"));
    EXPECT_TRUE(log.contains_part("refusing a 480x65535 image"));
}

}  // namespace
