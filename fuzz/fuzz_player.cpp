// Builds a small map and a few platforms from the input, then runs the hero's tick with controls
// from the input, with hits, exits, restarts and drawing along the way.
//
// Bytes 0..3: width and height in tiles (1..40, 1..16), the number of platforms (0..7) and flags
// (bit 0 god mode, bits 1..3 the weapon, bit 4 a saved checkpoint); then two bytes per cell
// (background word; the foreground value is its high byte's complement when the low bit is set);
// then 6 bytes per platform: x, y (16-bit each), velocity (two signed bytes, in tenths); then two
// bytes per tick: the controls (one bit each) and an event byte. Missing bytes are 0.
//
// The ticks run while the input lasts, then 100 more without input (long enough for a death or an
// exit to end and the hero to restart), 600 at most; the hero's sprites are made once, small, and
// lent to each input's world, and the hero is drawn every 8th tick (its pose is chosen every tick),
// so a run is quick and the fuzzer tries many inputs a second.

#include "authoring/Graphics.h"
#include "display/FrameBuffer.h"
#include "game/WorldRender.h"
#include "support/FuzzInput.h"
#include "world/ActorSet.h"
#include "world/GameStats.h"
#include "world/Player.h"
#include "world/WorldLevel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using fuzzinput::Bytes;
using fuzzinput::check;

constexpr int kMaxTicks = 600;
constexpr int kTicksAfterInput = 100;
constexpr int kMainRightFrameCounts = 20; // "main_r" has 1..20 frames, chosen by the input's size
constexpr int kDrawEvery = 8;             // ticks between drawings of the hero

using SpriteMap = decltype(romp::Level::sprites);

void addSprite(SpriteMap& sprites, const char* name, int frames) {
    romp::SpriteSet set;
    set.name = name;
    for (int i = 0; i < frames; ++i)
        set.frames.push_back(romp::authoring::makeFrame(1, 2, std::vector<std::uint8_t>(8 * 2, 3), 7, -1, 0));
    sprites[name] = std::move(set);
}

// The hero's sprites, one set for every frame count of "main_r".
std::vector<SpriteMap>& spriteSets() {
    static std::vector<SpriteMap> sets = [] {
        std::vector<SpriteMap> all(kMainRightFrameCounts);
        for (int n = 0; n < kMainRightFrameCounts; ++n) {
            addSprite(all[static_cast<std::size_t>(n)], "main_r", 1 + n);
            addSprite(all[static_cast<std::size_t>(n)], "main_l", 19);
            addSprite(all[static_cast<std::size_t>(n)], "main_die", 3);
            addSprite(all[static_cast<std::size_t>(n)], "main_exit", 5);
        }
        return all;
    }();
    return sets;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in{data, size};
    romp::Level level;
    fuzzinput::readMapSize(in, level);
    const int platformCount = in.next() % 8;
    const std::uint8_t flags = in.next();
    level.backgroundTiles.attributes.assign(64, 0x13);
    level.foregroundTilesLow.attributes.assign(64, 0x02);
    level.foregroundTilesHigh.attributes.assign(64, 0x1E);
    fuzzinput::readMapCells(in, level);

    romp::WorldLevel world;
    world.prepare(level, 1 + static_cast<std::int32_t>(size % 9));
    // Lent for this input, given back at the end.
    SpriteMap& sprites = spriteSets()[size % kMainRightFrameCounts];
    world.level.sprites = std::move(sprites);
    romp::GameStats stats;
    stats.godMode = (flags & 1) != 0;
    stats.weapon = static_cast<std::uint8_t>((flags >> 1) & 7);
    stats.ammo = 3;
    world.checkpointSaved = (flags & 0x10) != 0;
    world.checkpointX = 40;
    world.checkpointY = 8;

    romp::ActorSet set;
    for (int i = 0; i < platformCount; ++i) {
        const float x = static_cast<float>(static_cast<std::int16_t>(in.word()) % 800);
        const float y = static_cast<float>(static_cast<std::int16_t>(in.word()) % 400);
        romp::Actor a = romp::makeActor(romp::ActorKind::HorizontalPlatform, "plat", x, y);
        a.platform = true;
        a.w = 32;
        a.h = 8;
        a.vx = static_cast<float>(static_cast<std::int8_t>(in.next())) / 10.0f;
        a.vy = static_cast<float>(static_cast<std::int8_t>(in.next())) / 10.0f;
        set.actors.push_back(a);
    }

    romp::Player hero;
    hero.reset(world);
    std::uint32_t randomState = static_cast<std::uint32_t>(size);
    romp::WorldEventList events;
    romp::FrameBuffer fb;
    const float maxX = static_cast<float>(std::max(0, level.widthPixels - romp::kPlayerWidth));
    int ticksLeft = kTicksAfterInput;
    for (int t = 0; t < kMaxTicks && (in.pos < in.size || ticksLeft-- > 0); ++t) {
        const std::uint8_t c = in.next();
        const std::uint8_t e = in.next();
        romp::Controls controls;
        controls.left = (c & 0x01) != 0;
        controls.right = (c & 0x02) != 0;
        controls.up = (c & 0x04) != 0;
        controls.down = (c & 0x08) != 0;
        controls.jumpHeld = (c & 0x10) != 0;
        controls.jumpPressed = (c & 0x20) != 0;
        controls.firePressed = (c & 0x40) != 0;
        controls.specialPressed = (c & 0x80) != 0;

        // The platforms move on; the hero's shots expire.
        for (romp::Actor& a : set.actors) {
            a.prevX = a.x;
            a.prevY = a.y;
            a.x += a.vx;
            a.y += a.vy;
        }
        for (romp::Actor& a : set.pending) a.active = false;
        set.pending.clear();

        events.clear();
        const bool wasDying = hero.dying;
        hero.update(controls, world, set, stats, nullptr, randomState, events);
        if (!hero.dying && !wasDying && !hero.exiting) {
            check(hero.x >= 0.0f && hero.x <= maxX);
            check(hero.walkFrame >= 0 && hero.walkFrame <= 6);
        }
        check(hero.lookOffset >= -romp::kLookOffsetLimit && hero.lookOffset <= romp::kLookOffsetLimit);
        check(stats.health >= 0);
        check(stats.weapon <= 7);

        if ((e & 0x07) == 1) hero.hurt(e >> 3, static_cast<std::int32_t>(e % 3) - 1, stats, nullptr, randomState);
        if ((e & 0x0F) == 2) hero.startExit(nullptr);
        if ((e & 0x0F) == 3) stats.health = 1 + e % 9;
        if (hero.deathDone || hero.exitDone) {
            stats.health = 6;
            hero.reset(world);
        }
        // The pose every tick; the pixels now and then.
        const romp::SpriteSet* shown = nullptr;
        std::size_t frame = 0;
        if (hero.drawnFrame(world.level, shown, frame)) check(shown != nullptr && frame < shown->frames.size());
        if (t % kDrawEvery == 0)
            romp::drawPlayer(fb, world.level, hero, static_cast<int>(hero.x) - 153, static_cast<int>(hero.y) - 81);
    }
    sprites = std::move(world.level.sprites);
    return 0;
}
