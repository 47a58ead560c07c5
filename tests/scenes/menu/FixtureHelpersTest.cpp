// The fixture helpers on a real scene: what they look up and do not find stops the test with its
// name, and is never dereferenced.
#include <gtest/gtest.h>

#include <string>

#include "support/MenuFixture.h"
#include "support/Require.h"

namespace game::test {
namespace {

class FixtureHelpers : public MenuFixture {};

TEST_F(FixtureHelpers, a_missing_object_or_widget_stops_the_test_naming_what_was_missing) {
    open_menu();
    ASSERT_NO_THROW(object("MainMenu"));
    const struct {
        const char* what;
        std::function<void()> look_up;
        std::string message;
    } cases[] = {
        {"object", [this] { object("NoSuchPanel"); }, "the fixture found no object named NoSuchPanel"},
        {"text", [this] { text("NoSuchLabel"); }, "the fixture found no object named NoSuchLabel"},
        {"widget", [this] { text("MainMenu"); }, "the fixture found no Text on MainMenu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.look_up();
            ADD_FAILURE() << "found";
        } catch (const tp::test::MissingInFixture& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

}  // namespace
}  // namespace game::test
