// The controls overlay: the eleven actions with their first key and controller button, rebinding
// either through the input layer, and the reset of all bindings.

#include "game/GameEngine.h"

#include "input/TickInput.h"
#include "ui/Draw.h"

#include <algorithm>
#include <string>

namespace romp {
namespace {

constexpr std::int32_t kControlsRows = 12; // the eleven actions, then the reset line
constexpr std::int32_t kResetRow = 11;
constexpr std::int32_t kVisibleRows = 11;
constexpr std::size_t kActionColumn = 12; // an action's label is padded to this
constexpr std::size_t kKeyTextLength = 11;
constexpr std::size_t kButtonTextLength = 10;

std::string cut(std::string text, std::size_t length) {
    if (text.size() > length) text.resize(length);
    return text;
}

} // namespace

void ControlsOverlay::tick(GameEngine& engine, const TickInput& input) {
    Settings* settings = engine.settings_;
    // While the input layer waits for the new key or button nothing happens here; a key it refused
    // is remembered until the binding is taken or cancelled, so the overlay can say so.
    if (input.rebindPending) {
        if (input.rebindRefused) keyRefused = true;
        return;
    }
    keyRefused = false;
    // The key or button that ended a binding in this frame went down for the binding alone: the
    // actions it holds now (the new binding among them) are no presses here. Otherwise binding Jump
    // or Confirm would start the next binding at once, and the key after it would replace the one
    // just chosen; a new Up or Down key would move the cursor, and Escape would also close.
    const auto pressed = [&](Action a) {
        if (!input.isPressed(a)) return false;
        return !settings || (!keyHoldsAction(*settings, input.rebindEndKey, a) &&
                             !buttonHoldsAction(*settings, input.rebindEndButton, a));
    };
    if (pressed(Action::Up)) {
        cursor = (cursor + kControlsRows - 1) % kControlsRows;
    } else if (pressed(Action::Down)) {
        cursor = (cursor + 1) % kControlsRows;
    } else if (pressed(Action::Left) || pressed(Action::Right)) {
        padColumn = !padColumn;
    } else if (pressed(Action::Back)) {
        engine.backFromOverlay();
        engine.settingsChanged_ = true; // the main loop saves the settings
    } else if (pressed(Action::Confirm) || pressed(Action::Jump)) {
        if (cursor >= 0 && cursor < kResetRow) {
            // Without a settings record the input layer could never take the binding, so none is
            // asked for (the overlay would wait for ever).
            if (settings) engine.rebindRequest = RebindRequest{static_cast<Action>(cursor), padColumn};
            engine.settingsChanged_ = true;
        } else if (cursor == kResetRow && settings) {
            settings->keys = kDefaultKeys;
            settings->keys2 = kDefaultKeys2;
            settings->padButtons = kDefaultPadButtons;
            engine.settingsChanged_ = true;
        }
    }
}

void ControlsOverlay::draw(const GameEngine& engine, FrameBuffer& frame) const {
    const Settings* settings = engine.settings_;
    drawPanel(frame, 10, 10, 300, 180, "{14}CONTROLS & GAMEPAD CONFIG");
    drawText(frame, 18, 22, "{14}ACTION      KEY          GAMEPAD", 14, -1);
    if (!settings) return;
    const std::int32_t first = std::max(cursor - 9, 0);
    for (std::int32_t r = first, n = 0; r < kControlsRows && n < kVisibleRows; ++r, ++n) {
        const int y = 34 + 12 * (r - first);
        const bool selected = r == cursor;
        if (selected) fillRect(frame, 14, y - 1, 292, 10, 1);
        if (r == kResetRow) {
            drawText(frame, 22, y, selected ? "{14}> Reset Controls to Defaults" : "  Reset Controls to Defaults", 15,
                     -1);
            continue;
        }
        const auto a = static_cast<std::size_t>(r);
        std::string label = std::string(selected ? ">" : " ") + actionName(static_cast<Action>(r));
        if (label.size() < kActionColumn) label.append(kActionColumn - label.size(), ' ');
        drawText(frame, 18, y, label, selected ? 14 : 7, -1);
        std::string key = keyName(settings->keys[a]);
        if (key.empty()) key = "---";
        drawText(frame, 114, y, cut(key, kKeyTextLength), selected && !padColumn ? 10 : 15, -1);
        std::string button = padButtonName(settings->padButtons[a]);
        if (button.empty()) button = "---";
        drawText(frame, 218, y, cut(button, kButtonTextLength), selected && padColumn ? 10 : 11, -1);
    }
    if (keyRefused) drawTextCentred(frame, 165, "{12}That key cannot be bound.", 12, -1);
    drawTextCentred(frame, 176, "{7}Arrows:Select  Enter:Rebind  Esc:Done", 7, -1);
}

} // namespace romp
