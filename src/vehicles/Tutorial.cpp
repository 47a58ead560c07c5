#include "vehicles/Tutorial.h"

#include "game/GameServices.h"
#include "game/PersistentKeys.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Widgets.h"

namespace game {

namespace {

void show(tp::GameObject* o, bool on) {
    if (o) o->set_active(on);
}

}  // namespace

void Tutorial::start() {
    show(TextObj, true);
    start_routine(ShowTutorial());
}

tp::Routine Tutorial::ShowTutorial() {
    // Each hint: two marker changes in this order, then its text. Some hints hide the previous
    // marker first, some show their own first; both land in the same frame.
    struct Change {
        tp::GameObject* object;
        bool on;
    };
    struct Hint {
        Change first, second;
        const char* line;
    };
    const Hint hints[] = {
        {{Gas, true}, {nullptr, false}, "Press to speed up the car."},
        {{Gas, false}, {Brake, true}, "Press to speed down the car."},
        {{Steer, true}, {Brake, false}, "Move joystick to steer the car."},
        {{Fly, true}, {Steer, false}, "Press to fly the car."},
        {{Fly, false}, {Boost, true}, "Press to boost the car."},
        {{Cam, true}, {Boost, false}, "Press to change the camera."},
        {{Cam, false}, {Reset, true}, "Press to reset the car."},
        {{Garag, true}, {Reset, false}, "Press to change the car."},
    };
    for (const Hint& h : hints) {
        show(h.first.object, h.first.on);
        show(h.second.object, h.second.on);
        ++step_;
        if (text) text->text = h.line;
        co_await tp::wait_seconds(waitTime);
    }
    show(Garag, false);
    show(TextObj, false);
    step_ = 9;
    prefs(*this).set_int(keys::kTutorial, 1);
}

}  // namespace game
