// Every button of the gameplay HUD has a key and a controller button, and --help and the README
// list them all.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/KeyBindings.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"
#include "support/ScratchDir.h"

namespace {

// Walks the gameplay scene's object tree, collects the names of objects that carry a Button, and
// holds that set against the key table, the help text and the README. The names are the link: a
// button's object name must equal the button field of a binding. Because the tree is the source, a
// button added to the scene fails the test until it is bound and documented.
void hud_buttons(const tp::GameObject& o, std::set<std::string>& out) {
    if (o.get_component<tp::Button>()) out.insert(o.name);
    for (auto& c : o.children()) hud_buttons(*c, out);
}

TEST(KeyBindings, every_hud_button_has_a_key_and_a_pad_button_listed_in_help_and_the_readme) {
    tp::test::ScratchDir dir;
    app::GameApp app(app::AppOptions{.data_dir = dir.path(), .in_memory_prefs = true});
    app.engine().scenes().load_now(2);
    std::set<std::string> buttons;
    hud_buttons(*app.engine().scenes().find("Gameplay"), buttons);
    buttons.erase("FncBtnPress");  // the promotion banner: an advert, not a control
    // Guards against an empty walk, which would let the loop below pass without checking anything.
    ASSERT_GT(buttons.size(), 10u);

    // If the file cannot be opened the text stays empty, and the table lookup below fails for each
    // button.
    std::ifstream file(std::string(TARPETH_SOURCE_DIR) + "/README.md");
    std::stringstream readme;
    readme << file.rdbuf();
    const std::string help = app::help_text();
    std::set<std::string> keys;
    for (const std::string& name : buttons) {
        SCOPED_TRACE(name);
        const app::KeyBinding* b = nullptr;
        for (const auto& k : app::key_bindings())
            if (name == k.button) b = &k;
        // Must stop the test here, because b is dereferenced from the next line on.
        ASSERT_NE(b, nullptr) << "a HUD button without a key";
        EXPECT_TRUE(keys.insert(b->key).second) << "two buttons on one key";
        EXPECT_NE(std::string(b->pad_label), "");
        // The spaces around the key keep a short one from matching inside a longer one: "F" is not
        // found in "  F8 ".
        EXPECT_NE(help.find(std::string("  ") + b->key + " "), std::string::npos);
        EXPECT_NE(readme.str().find(std::string("| `") + b->key + "` | " + b->pad_label + " |"),
                  std::string::npos)
            << "the README's table of keys";
    }
}

}  // namespace
