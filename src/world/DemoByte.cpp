/*
 * Converts one step's controls to a byte and back; presses exist only as a bit that changed from
 * clear to set, so both directions need the byte before.
 */
#include "world/DemoByte.h"

namespace romp {

Controls decodeDemoByte(std::uint8_t byte, std::uint8_t previous) {
    // With `previous` 0x10 and `byte` 0x12, right and jump are held, yet jumpPressed stays false.
    const auto rising = [&](std::uint8_t bit) { return (byte & bit) != 0 && (previous & bit) == 0; };
    Controls c;
    c.left = (byte & kDemoLeft) != 0;
    c.right = (byte & kDemoRight) != 0;
    c.up = (byte & kDemoUp) != 0;
    c.down = (byte & kDemoDown) != 0;
    c.jumpHeld = (byte & kDemoJump) != 0;
    c.jumpPressed = rising(kDemoJump);
    c.firePressed = rising(kDemoFire);
    c.specialPressed = rising(kDemoSpecial);
    return c;
}

std::uint8_t encodeDemoByte(const Controls& c, std::uint8_t previous) {
    std::uint8_t b = 0;
    if (c.left) b |= kDemoLeft;
    if (c.right) b |= kDemoRight;
    if (c.up) b |= kDemoUp;
    if (c.down) b |= kDemoDown;
    if (c.jumpPressed || (c.jumpHeld && (previous & kDemoJump) != 0)) b |= kDemoJump;
    if (c.firePressed) b |= kDemoFire;
    if (c.specialPressed) b |= kDemoSpecial;
    return b;
}

} // namespace romp
