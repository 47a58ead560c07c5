// NetModule: wires the web client into the engine (polled once a frame as a frame hook), reports
// its downloads in flight to the runner's `settle`, and answers `net on|off`, which switches the
// device's reachability and the client together; `net replay` and `download` answer downloads
// from a recorded session instead of the network.
#include <memory>

#include "app/GameApp.h"
#include "app/Recorder.h"
#include "app/ScriptRunner.h"
#include "platform/net/WebClient.h"

namespace app {
namespace {

class NetModule : public AppModule {
public:
    void install(GameApp& app) override {
        client_ = &app.keep(std::make_unique<tp::WebClient>());
        device_ = &app.device();
        tp::Engine& engine = app.engine();
        engine.services().web = client_;
        engine.add_frame_hook([client = client_] { client->poll(); });
    }

    bool command(ScriptRunner& runner, const std::vector<std::string>& args) override {
        if (args[0] == "download") {
            auto outcome = parse_download_line(args);
            if (!outcome)
                runner.error("usage: download URL STATUS BASE64|- [too_large] [error=TEXT] [request=N]");
            else if (!client_->replaying())
                runner.error("download answers only after net replay");
            else
                client_->answer(std::move(*outcome));
            return true;
        }
        if (args[0] != "net") return false;
        if (args.size() == 2 && args[1] == "replay") {
            client_->set_replaying(true);
            return true;
        }
        if (args.size() != 2 || (args[1] != "on" && args[1] != "off")) {
            runner.error("usage: net on|off|replay");
            return true;
        }
        const bool on = args[1] == "on";
        device_->internet_reachable = on;
        client_->set_online(on);
        return true;
    }

    size_t in_flight() const override { return client_ ? client_->in_flight() : 0; }

private:
    tp::WebClient* client_ = nullptr;
    tp::Device* device_ = nullptr;
};

}  // namespace

std::unique_ptr<AppModule> make_net_module() { return std::make_unique<NetModule>(); }

}  // namespace app
