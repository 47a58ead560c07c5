// The player's pointer input holds the buttons it is pressing as handles: a button destroyed while
// a finger is on it shows nothing pressed afterwards, and the release clicks nothing, not even a
// new button that has taken the old one's place in memory. Built where the player is.
#ifdef TARPETH_TEST_PLAYER_INPUT
#include <SDL.h>
#include <gtest/gtest.h>

#include "app/player/PointerInput.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/Widgets.h"

namespace {

constexpr glm::vec2 kWindow{1280, 720};

SDL_Event mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

struct Board {
    tp::Engine engine;
    tp::GameObject& canvas = engine.scenes().persistent().create_object("Board");
    Board() { canvas.add_component<tp::Canvas>().stretch(); }
    tp::Button& button(const char* name, int& clicks) {
        auto& b = canvas.add_child(name).add_component<tp::Button>();
        b.anchor({0, 0});
        b.at({0, 0}, {200, 100});
        b.on_click = [&clicks] { ++clicks; };
        return b;
    }
    tp::UiFrame layout() { return tp::layout_ui(engine, kWindow); }
};

TEST(PointerInput, a_button_destroyed_under_the_finger_is_neither_shown_pressed_nor_clicked_on_release) {
    Board board;
    int old_clicks = 0, new_clicks = 0;
    tp::Button& old_button = board.button("Old", old_clicks);
    app::PointerInput input(board.engine);

    input.handle(mouse(SDL_MOUSEBUTTONDOWN, 50, 50), board.layout(), kWindow, {1, 1});
    EXPECT_EQ(input.state().pressed, &old_button);

    old_button.game_object().destroy();
    input.forget_layout();
    board.engine.step(1.0 / 60.0);
    EXPECT_EQ(input.state().pressed, nullptr);

    // Made now, it usually takes the freed storage: the same address as the old button.
    board.button("New", new_clicks);
    input.handle(mouse(SDL_MOUSEBUTTONUP, 50, 50), board.layout(), kWindow, {1, 1});
    input.run_clicks();
    board.engine.step(1.0 / 60.0);
    EXPECT_EQ(new_clicks, 0) << "the release was on a button the press never touched";
    EXPECT_EQ(old_clicks, 0);

    // A whole tap on the new button still clicks it.
    input.handle(mouse(SDL_MOUSEBUTTONDOWN, 50, 50), board.layout(), kWindow, {1, 1});
    input.handle(mouse(SDL_MOUSEBUTTONUP, 50, 50), board.layout(), kWindow, {1, 1});
    input.run_clicks();
    board.engine.step(1.0 / 60.0);
    EXPECT_EQ(new_clicks, 1);
}

}  // namespace
#endif
