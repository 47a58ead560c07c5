// A headless game driven line by line with the runner's commands, from consent to the gameplay
// scene with the tutorial done: what a script-based test of driving or flying starts from.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "app/GameApp.h"
#include "app/ScriptRunner.h"
#include "support/ScratchDir.h"

namespace game::test {

class GameplayScript {
public:
    // `settings_json`: as a settings file gives them (a run on an empty road: {"traffic": 0}).
    explicit GameplayScript(std::optional<std::string> settings_json = std::nullopt)
        : app_(app::AppOptions{
              .data_dir = dir_.path(), .settings_json = std::move(settings_json), .in_memory_prefs = true}),
          runner_(app_, out_) {
        app_.start();
        for (const char* line : {"prefs review 2", "prefs Tutorial 1", "wait 2.5", "press MainMenuToGarage",
                                 "wait 3", "ads close", "press Play", "wait 4.5"})
            say(line);
    }
    // Runs one line; what it printed.
    std::string say(const std::string& line) {
        out_.str("");
        runner_.execute(line);
        EXPECT_FALSE(runner_.failed()) << line << ": " << out_.str();
        return out_.str();
    }

private:
    tp::test::ScratchDir dir_;
    app::GameApp app_;
    std::ostringstream out_;
    app::ScriptRunner runner_;
};

}  // namespace game::test
