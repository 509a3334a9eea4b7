#pragma once
// One moving or animated thing of a level other than the hero: an enemy, a platform, a decoration,
// a flying pickup, a score pop-up, an effect or a shot.

#include <cstdint>
#include <string>

namespace romp {

// The catalogue kinds; the numbers are fixed (the catalogue table is indexed by them).
enum class ActorKind : std::uint8_t {
    HorizontalPlatform = 0,
    VerticalPlatform = 1,
    Cloud = 2,
    Mouse = 3,
    ExtraLife = 4,
    FreedDog = 5,
    FreedCat = 6,
    CheckpointFlag = 7,
    ScorePopup = 8,
    Decoration = 9, // also the run-time effects (explosions, splats, smoke)
    PlayerShot = 10,
    PlayerBomb = 11,
    EnemyMissile = 12,
    Zombie = 13,
    Hand = 14,
    Skeleton = 15,
    Snake = 16,
    HoppingTeeth = 17,
    Vulture = 18,
    Crusher = 19,
    HatThrower = 20,
    Saw = 21,
    SwampMonster = 22,
    PelletShooter = 23,
    Jumper = 24,
    HomingFlyer = 25,
    Witch = 26,
    Dragon = 27,
    Horse = 28,
    Cyclops = 29,
    GenericWalker = 30,
    Flyer = 31,
};

inline constexpr int kActorKindCount = 32;

inline constexpr std::int32_t kActorDefaultWidth = 24;  // box of a new actor before its kind or sprite sets it
inline constexpr std::int32_t kActorDefaultHeight = 32; //
inline constexpr std::int32_t kActorDefaultPoints = 100;

struct Actor {
    ActorKind kind = ActorKind::Decoration;
    bool active = true;     // false once killed, collected or expired; removed at the end of the tick
    bool harmful = false;   // touching it hurts the hero
    bool shootable = false; // the hero's shots damage it
    bool platform = false;  // the hero can stand on it and ride it
    bool boss = false;      // its death ends the episode
    std::string name;       // sprite used when facing left, and by default
    std::string nameRight;  // sprite used when facing right
    std::int32_t frame = 0;
    std::int32_t animTicks = 0;  // ticks on the current frame
    std::int32_t flashTicks = 0; // ticks of the white hit flash left
    float x = 0.0f;              // top-left corner, level pixels
    float y = 0.0f;
    float vx = 0.0f; // pixels per tick
    float vy = 0.0f;
    float homeX = 0.0f; // position at creation: the centre of patrols and flight paths
    float homeY = 0.0f;
    float prevX = 0.0f; // position at the start of the current tick
    float prevY = 0.0f;
    std::int32_t w = kActorDefaultWidth;
    std::int32_t h = kActorDefaultHeight;
    std::int32_t dir = -1;                     // -1 facing left, +1 facing right
    std::int32_t hp = 1;                       // for the hero's shots: the damage they deal
    std::int32_t maxHp = 1;                    // hit points at creation
    std::int32_t points = kActorDefaultPoints; // score for killing it; a pop-up's amount shown
    std::int32_t phase = 0;                    // state of a multi-phase behaviour
    std::int32_t timer = 0;                    // behaviour counter; for effects, ticks per frame
    std::int32_t life = 0;                     // ticks left before it expires; 0 = no limit
    bool blast = false;                        // shots: breaks tiles around the point it hits
    bool pierce = false;                       // shots: passes through the actors it damages
};

// A new actor of `kind` at (x, y) with every default: active, no flags, both names `spriteName`,
// counters and velocity 0, home and previous position (x, y), box 24 x 32, facing left, 1 hit point,
// 100 points and no life limit.
Actor makeActor(ActorKind kind, std::string spriteName, float x, float y);

} // namespace romp
