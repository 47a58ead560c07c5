// Clickable: something a tap or the runner's "press NAME" can click (UI buttons implement it).
#pragma once

namespace tp {

class Clickable {
public:
    virtual ~Clickable() = default;
    virtual bool interactable() const = 0;
    virtual void click() = 0;
};

}  // namespace tp
