/*
 * Claims the run's single instance slot on awake and clears it on destroy, through shared helpers.
 */
#include "vehicles/MyHalvoSingleton.h"

#include "game/RunSingleton.h"

namespace game {

MyHalvoSingleton* MyHalvoSingleton::of(tp::Engine& engine) {
    return run_instance<MyHalvoSingleton>(engine);
}

void MyHalvoSingleton::awake() {
    claim_run_instance(*this);
}

void MyHalvoSingleton::on_destroy() {
    clear_run_instance(*this);
}

}  // namespace game
