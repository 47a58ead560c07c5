// The first-drive runner script, end to end through the real scenes: garage to city, HUD after the
// loading screen, drive, fly, run dry, refill, home.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/GameApp.h"
#include "app/ScriptRunner.h"
#include "support/ScratchDir.h"

namespace game::test {
namespace {

bool has_line(const std::string& out, const std::string& start) {
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0) return true;
    return false;
}

TEST(DriveScript, the_first_drive_script_runs_clean_from_garage_to_home) {
    tp::test::ScratchDir dir;
    app::GameApp app(app::AppOptions{.data_dir = dir.path(), .in_memory_prefs = true});
    std::ostringstream out;
    app::ScriptRunner runner(app, out);
    app.start();
    std::ifstream script(std::string(TARPETH_SOURCE_DIR) + "/scripts/drive.tarpeth");
    ASSERT_TRUE(script.good());
    EXPECT_EQ(runner.run(script), 0) << out.str();
    const std::string o = out.str();
    EXPECT_TRUE(has_line(o, "scene 2 Gameplay")) << o;
    EXPECT_TRUE(has_line(o, "get Gameplay active=1"));
    EXPECT_TRUE(has_line(o, "log: Car Changing To Aeroplane!"));
    EXPECT_TRUE(has_line(o, "get PlayerPrefabs[0] active=1 mode=Aeroplane"));
    EXPECT_TRUE(has_line(o, "get OnClickFuelFill active=1"));
    EXPECT_TRUE(has_line(o, "scene 1 Menu"));
    EXPECT_TRUE(has_line(o, "get GaragePanel active=1"));
}

}  // namespace
}  // namespace game::test
