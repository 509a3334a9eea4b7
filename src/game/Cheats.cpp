// The cheat keys of play: F6 god mode, F7 the next level, F8 the next weapon.

#include "game/GameEngine.h"

#include "world/Weapons.h"

#include <string>

namespace romp {
namespace {

constexpr std::int32_t kCheatAmmo = 50;

} // namespace

bool PlayScreen::tickCheatKeys(GameEngine& engine, std::int32_t scancode) {
    GameStats& stats = engine.stats_;
    const Episode& episode = engine.episode_;
    switch (static_cast<HotKey>(scancode)) {
    case HotKey::GodMode:
        stats.godMode = !stats.godMode;
        engine.showMessage("CHEAT", stats.godMode ? "God Mode ON" : "God Mode OFF", 90);
        return false;
    case HotKey::NextLevel: {
        // From the last level back to the first, never to the episode end.
        const std::size_t count = episode.levels.size();
        if (count > 0) {
            const auto next = (static_cast<std::int64_t>(stats.levelIndex) + 1) % static_cast<std::int64_t>(count);
            engine.startLevel(static_cast<std::int32_t>(next));
        }
        return true;
    }
    case HotKey::NextWeapon:
        stats.weapon = static_cast<std::uint8_t>((stats.weapon + 1) % kWeaponCount);
        stats.ammo = kCheatAmmo;
        engine.showMessage("WEAPON", std::string("Switched to ") + weaponName(stats.weapon), 80);
        return false;
    default:
        return false;
    }
}

} // namespace romp
