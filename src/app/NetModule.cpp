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

    void add_commands(CommandTable& table) override {
        table.add("net", [this](ScriptRunner& runner, const CommandArgs& args) {
            if (args.size() == 2 && args[1] == "replay") return client_->set_replaying(true);
            if (args.size() != 2 || (args[1] != "on" && args[1] != "off"))
                return runner.error("usage: net on|off|replay");
            const bool on = args[1] == "on";
            device_->internet_reachable = on;
            client_->set_online(on);
        });
        table.add("download", [this](ScriptRunner& runner, const CommandArgs& args) {
            auto outcome = parse_download_line(args);
            if (!outcome)
                return runner.error("usage: download URL STATUS BASE64|- [too_large] [error=TEXT] [request=N]");
            if (!client_->replaying()) return runner.error("download answers only after net replay");
            client_->answer(std::move(*outcome));
        });
    }

    size_t in_flight() const override { return client_ ? client_->in_flight() : 0; }

private:
    tp::WebClient* client_ = nullptr;
    tp::Device* device_ = nullptr;
};

}  // namespace

std::unique_ptr<AppModule> make_net_module() { return std::make_unique<NetModule>(); }

}  // namespace app
