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

SDL_Event key_event(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    return e;
}
SDL_Event pad_event(SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}

TEST(PointerInput, a_hud_buttons_key_and_pad_button_click_it_while_it_is_shown_and_the_hand_brake_is_held) {
    Board board;
    int fly = 0, boost = 0;
    tp::Button& fly_button = board.button("Fly", fly);
    board.button("Booster", boost);
    app::PointerInput input(board.engine);
    auto send = [&](const SDL_Event& e) {
        input.handle(e, board.layout(), kWindow, {1, 1});
        board.engine.step(1.0 / 60.0);
    };
    send(key_event(SDL_SCANCODE_F, true));
    EXPECT_EQ(fly, 1) << "F does what FLY does";
    EXPECT_FALSE(board.engine.input().key_held("F")) << "and is not also the game's own F";
    send(key_event(SDL_SCANCODE_F, false));
    send(pad_event(SDL_CONTROLLER_BUTTON_A, true));
    send(pad_event(SDL_CONTROLLER_BUTTON_X, true));
    EXPECT_EQ(fly, 2);
    EXPECT_EQ(boost, 1);
    send(pad_event(SDL_CONTROLLER_BUTTON_B, true));
    EXPECT_TRUE(board.engine.input().button_held("Handbrake"));
    send(pad_event(SDL_CONTROLLER_BUTTON_B, false));
    EXPECT_FALSE(board.engine.input().button_held("Handbrake"));

    fly_button.game_object().set_active(false);  // a panel hides the HUD
    send(key_event(SDL_SCANCODE_F, true));
    EXPECT_EQ(fly, 2);
    EXPECT_TRUE(board.engine.input().key_down("F")) << "the key itself goes to the game";
}

}  // namespace
#endif
