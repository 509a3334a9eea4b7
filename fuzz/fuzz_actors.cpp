// Builds a small map and a crowd of actors of every kind from the input, then runs the actors' tick
// with a moving hero who throws every weapon.
//
// Bytes 0..2: width and height in tiles (1..40, 1..16) and the number of actors (0..16); then two
// bytes per cell (background word; the foreground value is its high byte's complement when the low
// bit is set); then 12 bytes per actor: kind, x, y (16-bit each), velocity (two signed bytes, in
// tenths), direction bit, hit points, timer, phase, life; then one byte per tick of hero input.
// Missing bytes are 0.
//
// The ticks run while the input lasts, then 40 more without input, 80 at most, so a run stays quick:
// the timers, phases and lives an input gives its actors bring every behaviour's thresholds (throws,
// expiries, the crusher's phases) within that many ticks.

#include "support/FuzzInput.h"
#include "world/ActorCatalogue.h"
#include "world/ActorSet.h"
#include "world/ActorUpdate.h"
#include "world/GameStats.h"
#include "world/Weapons.h"
#include "world/WorldLevel.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using fuzzinput::Bytes;
using fuzzinput::check;

constexpr int kMaxTicks = 80;
constexpr int kTicksAfterInput = 40;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in{data, size};
    romp::Level level;
    fuzzinput::readMapSize(in, level);
    const int actorCount = in.next() % 17;
    level.backgroundTiles.attributes.assign(64, 0x13);
    level.foregroundTilesLow.attributes.assign(64, 0x02);
    level.foregroundTilesHigh.attributes.assign(64, 0x1F);
    fuzzinput::readMapCells(in, level);

    romp::WorldLevel world;
    world.prepare(level, 1 + static_cast<std::int32_t>(size % 9));
    romp::GameStats stats;

    romp::ActorSet set;
    for (int i = 0; i < actorCount; ++i) {
        const auto kind = static_cast<romp::ActorKind>(in.next() % romp::kActorKindCount);
        const float x = static_cast<float>(static_cast<std::int16_t>(in.word()) % 800);
        const float y = static_cast<float>(static_cast<std::int16_t>(in.word()) % 400);
        romp::Actor a = romp::makeActor(kind, "a", x, y);
        romp::applyKindInfo(a, romp::actorKindInfo(kind), romp::kSkillMedium);
        a.vx = static_cast<float>(static_cast<std::int8_t>(in.next())) / 10.0f;
        a.vy = static_cast<float>(static_cast<std::int8_t>(in.next())) / 10.0f;
        a.dir = (in.next() & 1) != 0 ? 1 : -1;
        a.hp = in.next() % 30;
        a.timer = in.next();
        a.phase = in.next() % 5;
        a.life = in.next();
        set.actors.push_back(a);
    }

    romp::HeroView hero{40.0f, 20.0f, romp::kPlayerWidth, romp::kPlayerHeight, true};
    std::uint32_t randomState = static_cast<std::uint32_t>(size);
    romp::WorldEventList events;
    int ticksLeft = kTicksAfterInput;
    for (int t = 0; t < kMaxTicks && (in.pos < in.size || ticksLeft-- > 0); ++t) {
        const std::uint8_t control = in.next();
        hero.x += static_cast<float>((control & 3) == 1) * 2.0f - static_cast<float>((control & 3) == 2) * 2.0f;
        hero.y += static_cast<float>((control >> 2 & 3) == 1) - static_cast<float>((control >> 2 & 3) == 2);
        if ((control & 0x10) != 0 && set.playerShotCount() < romp::weaponShotLimit(control >> 5))
            set.spawnPlayerShot(control >> 5, hero.x + 14.0f, hero.y + 12.0f, (control & 0x40) != 0 ? -1 : 1,
                                (control & 0x80) != 0);
        events.clear();
        romp::ActorReport report;
        set.update(world, stats, hero, static_cast<std::int32_t>(hero.x) - 153, static_cast<std::int32_t>(hero.y) - 81,
                   nullptr, randomState, events, report);
        check(report.damage == 0 || report.damage == 1);
        check(!report.heroHit || report.direction == 1 || report.direction == -1);
        for (const romp::Actor& a : set.actors) check(a.active);
        check(set.actors.size() + set.pending.size() < 10000);
    }
    check(world.petsRescued <= world.petsTotal);
    return 0;
}
