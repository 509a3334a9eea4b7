#pragma once
// The input one world step consumes, built by the engine from the tick's actions or a demo byte.

namespace romp {

struct Controls {
    bool left = false; // held
    bool right = false;
    bool up = false;
    bool down = false;
    bool jumpHeld = false;
    bool jumpPressed = false;
    bool firePressed = false;
    bool specialPressed = false;

    bool operator==(const Controls&) const = default;
};

} // namespace romp
