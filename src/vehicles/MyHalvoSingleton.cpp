/*
 * awake() claims the shared pointer or destroys the duplicate's object; on_destroy() releases the
 * claim.
 */
#include "vehicles/MyHalvoSingleton.h"

#include "platform/core/GameObject.h"

namespace game {

void MyHalvoSingleton::awake() {
    if (instance && instance != this) {
        game_object().destroy();
        return;
    }
    instance = this;
    game_object().dont_destroy_on_load();
}

void MyHalvoSingleton::on_destroy() {
    // A dying duplicate must not clear the survivor's registration.
    if (instance == this) instance = nullptr;
}

}  // namespace game
