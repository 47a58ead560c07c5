// green: a button picture that flips between pure green and white each time its scene control
// calls changecolor() (an on/off look). Works on the Image of its own object.
// Depends on: platform ui Image. Limits: without an Image on its object it does nothing.
#pragma once

#include "platform/core/Component.h"

namespace game {

class green : public tp::Component {
public:
    void changecolor();
};

}  // namespace game
