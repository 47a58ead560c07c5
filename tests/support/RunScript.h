// run_script: one headless run of the game app with a runner script; the exit code and all that
// the runner printed. Depends on app::GameApp and app::ScriptRunner.
#pragma once

#include <sstream>
#include <string>

#include "app/GameApp.h"
#include "app/ScriptRunner.h"

namespace tp::test {

struct RunResult {
    int code = 0;
    std::string out;
    bool has(const std::string& line) const { return ("\n" + out).find("\n" + line + "\n") != std::string::npos; }
    // A line that starts so (a widget's `get` ends with its rectangle on the screen).
    bool has_start(const std::string& start) const { return ("\n" + out).find("\n" + start) != std::string::npos; }
};

inline RunResult run_script(app::AppOptions options, const std::string& script) {
    app::GameApp app(std::move(options));
    std::ostringstream out;
    int code = 0;
    {
        app::ScriptRunner runner(app, out);
        app.start();
        std::istringstream in(script);
        code = runner.run(in);
    }
    return {code, out.str()};
}

}  // namespace tp::test
