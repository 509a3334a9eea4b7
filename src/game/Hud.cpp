// The HUD over play: health meter, pet pointer, status line, boss bar, demo banner and message box.

#include "game/GameEngine.h"

#include "ui/Draw.h"
#include "world/Weapons.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace romp {
namespace {

// A level without this sprite set simply shows no meter.
constexpr const char* kMeterSprite = "main_meter";
constexpr const char* kArrowSprite = "arrows"; // frames: right, left, up, down
constexpr std::int64_t kBossBarRange = 480;    // a boss further from the view's centre has no bar
// Two pixels less on each side than the 128-pixel frame around the bar.
constexpr std::int64_t kBossBarWidth = 124;
constexpr std::uint32_t kDemoBannerTicks = 20;

// The meter frame for a health on a skill: the last frame of the row is full health.
std::size_t meterFrame(std::int32_t skill, std::int32_t health) {
    // The three skills use separate runs of frames: Hard 0 to 3, Medium 4 to 10, Easy 11 to 20.
    std::int32_t top = 6; // Medium: frames 10 (empty) .. 4 (6 health)
    std::int32_t empty = 10;
    if (skill == kSkillHard) {
        top = 3;
        empty = 3;
    } else if (skill == kSkillEasy) {
        top = 9;
        empty = 20;
    }
    // More health means a lower frame number. On Medium, health 4 gives 10 - 4 = 6; on Easy,
    // health 12 is held to 9 and gives 20 - 9 = 11.
    return static_cast<std::size_t>(empty - std::clamp(health, 0, top));
}

// A hero coordinate truncated toward zero, held to the 32-bit range.
std::int32_t heroPixel(float v) {
    const double d = static_cast<double>(v);
    // Written as a negated comparison so that NaN also ends here, and never reaches the cast,
    // which is undefined for values outside the range.
    if (!(d >= std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    if (d > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(d);
}

} // namespace

std::optional<GameEngine::PetDirection> GameEngine::nearestPetDirection() const {
    const std::int32_t px = heroPixel(world_.player.x);
    const std::int32_t py = heroPixel(world_.player.y);
    const std::optional<LevelPoint> pet = world_.level.nearestPet(px, py);
    if (!pet) return std::nullopt;
    // Widened before subtracting, since two 32-bit coordinates can lie further apart than 32 bits
    // hold. Positive dx is to the right, positive dy is down.
    return PetDirection{std::int64_t{pet->x} - px, std::int64_t{pet->y} - py};
}

void GameEngine::drawHud(FrameBuffer& frame) const {
    const Level& map = world_.level.level;

    if (const SpriteSet* meter = map.findSprite(kMeterSprite)) {
        const std::size_t index = meterFrame(stats_.skill, stats_.health);
        // A set with too few frames leaves the meter out.
        if (index < meter->frames.size()) drawSprite(frame, meter->frame(index), 3, 5, false, -1, kScreenHeight);
    }

    // Easy has the pointer on every level, Medium only for level indexes below 5, and Hard not at
    // all.
    const bool pointerShown = stats_.skill == kSkillEasy || (stats_.skill == kSkillMedium && stats_.levelIndex < 5);
    if (pointerShown && world_.level.petsRescued < world_.level.petsTotal) {
        const std::optional<PetDirection> pet = nearestPetDirection();
        const SpriteSet* arrows = map.findSprite(kArrowSprite);
        if (pet && arrows && !arrows->frames.empty()) {
            std::size_t index = 0;
            // The arrow follows the longer axis, and a tie goes to the horizontal. With dx -30 and
            // dy 50, 30 is less than 50 and dy is not negative, so frame 3, down, is drawn.
            if (std::abs(pet->dx) < std::abs(pet->dy)) {
                index = pet->dy >= 0 ? 3 : 2;
            } else {
                index = pet->dx < 0 ? 1 : 0;
            }
            // The remainder keeps the index valid when the set has fewer than four frames.
            drawSprite(frame, arrows->frame(index % arrows->frames.size()), 100, 6, false, -1, kScreenHeight);
        }
    }

    std::string line = "{14}" + std::to_string(stats_.score) + " {7}L:" + std::to_string(stats_.lives);
    if (world_.level.petsTotal > 0)
        line += " {10}P:" + std::to_string(std::max(world_.level.petsTotal - world_.level.petsRescued, 0));
    if (stats_.weapon != 0)
        line += std::string(" {11}") + weaponName(stats_.weapon) + ":" + std::to_string(stats_.ammo);
    fillRect(frame, 152, 2, 166, 11, 0);
    drawText(frame, 154, 4, line, 15, -1);

    // Only the horizontal distance counts, so a boss far above or below still gets its bar.
    if (const Actor* boss = world_.actors.boss();
        boss &&
        std::abs(static_cast<double>(boss->x) - (static_cast<double>(world_.cameraX) + 160.0)) < kBossBarRange) {
        fillRect(frame, 96, 16, 128, 10, 0);
        drawFrame(frame, 96, 16, 128, 10, 12);
        // The product is taken in 64 bits before dividing: 30 of 40 health gives 30 * 124 / 40 =
        // 93 pixels. A maximum of zero or less gives an empty bar instead of a division by zero.
        const std::int64_t w =
            boss->maxHp <= 0
                ? 0
                : std::clamp<std::int64_t>(std::int64_t{boss->hp} * kBossBarWidth / boss->maxHp, 0, kBossBarWidth);
        fillRect(frame, 98, 18, static_cast<int>(w), 6, 4);
        drawTextCentred(frame, 28, "{14}CYCLOPS", 14, 0);
    }

    // Blinks: hidden for state ticks 0 to 19, shown for 20 to 39, and so on.
    if (state_ == GameState::Demo && (stateTicks_ / kDemoBannerTicks) % 2 == 1)
        drawTextCentred(frame, 20, "{14}DEMO MODE - PRESS ANY BUTTON", 14, 0);

    // Drawn last so that the box lies over the rest of the HUD.
    drawMessage(frame);
}

// Kept apart from drawHud because the high-score screen also calls it.
void GameEngine::drawMessage(FrameBuffer& frame) const {
    if (!message_.shown()) return;
    drawPanel(frame, 28, 134, 264, 56, "{14}" + message_.title);
    drawText(frame, 38, 148, message_.text, 15, -1);
}

} // namespace romp
