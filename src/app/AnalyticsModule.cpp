// AnalyticsModule: wires the desktop analytics SDK (JSON lines under the data directory) into the
// engine and answers the runner's `analytics` command with the events logged in this run, one
// `analytics NAME k="v" ...` line each. Apps made for tests that need no disk keep events in memory.
#include <memory>

#include "app/GameApp.h"
#include "app/ScriptRunner.h"
#include "platform/core/Inspect.h"
#include "platform/sdk/AnalyticsSdk.h"

namespace app {
namespace {

class AnalyticsModule : public AppModule {
public:
    void install(GameApp& app) override {
        const auto dir = app.options().in_memory_prefs ? std::filesystem::path() : app.options().data_dir;
        sdk_ = &app.keep(std::make_unique<tp::JsonlAnalytics>(dir));
        tp::Engine& engine = app.engine();
        sdk_->set_clock([&engine] { return engine.time().real_time; });
        engine.services().analytics = sdk_;
    }

    void add_commands(CommandTable& table) override {
        table.add("analytics", [this](ScriptRunner& runner, const CommandArgs& args) {
            if (args.size() != 1) return runner.error("usage: analytics");
            for (const auto& event : sdk_->events()) {
                std::string line = "analytics " + event.name;
                for (const auto& [key, value] : event.params) line += " " + key + "=" + tp::quote(value);
                runner.print(line);
            }
        });
    }

private:
    tp::JsonlAnalytics* sdk_ = nullptr;
};

}  // namespace

std::unique_ptr<AppModule> make_analytics_module() {
    return std::make_unique<AnalyticsModule>();
}

}  // namespace app
