// The rules of play applied to a tick's events: points and extra lives, health, weapons,
// checkpoints, freed pets and the all-free announcement, broken blocks, rising zombies, harmful
// cells and the exit, with the actors they spawn, the sounds they start and the messages they show.

#include "world/WorldRules.h"
#include "ActorWorldFixture.h"
#include "world/Weapons.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace actortest;
using romp::Actor;
using romp::ActorKind;
using romp::SoundId;
using romp::WorldEvent;
using romp::WorldEventKind;
using romp::WorldEventList;

// Everything the rules act on, on a small map, with an audio system that tells which sounds started.
struct RulesWorld {
    romp::WorldLevel world;
    romp::ActorSet set;
    romp::GameStats stats;
    romp::Player hero;
    romp::MessageBox message;
    SoundLog sounds;
    // Passed by reference into the context and starting at 0 in each new fixture, so whatever the
    // rules draw from it begins from the same state in every test and case.
    std::uint32_t randomState = 0;

    // The order matters: hero.reset reads the world, so the level has to be prepared first. The
    // new-game stats on medium supply the starting values many tests rely on without setting them:
    // 3 lives, health 6 of 6, score 0 and a first extra life at 20000.
    explicit RulesWorld(const romp::Level& level = floorLevel()) {
        world.prepare(level, 5);
        stats.resetForNewGame(romp::kSkillMedium);
        hero.reset(world);
        // Remaining protection would swallow light harm, so a Hurt event of 1 would leave the
        // health at 6. Tests that want protection set these ticks themselves.
        hero.invulnerableTicks = 0;
    }

    // The rules work on this struct's own members through the context, which is why tests read
    // results straight from w.stats, w.set and w.message after a run. It is built anew for each
    // call, so fields changed between two runs are picked up.
    romp::WorldRulesContext context() { return {world, hero, set, stats, message, &sounds.audio, randomState}; }
    void run(const WorldEventList& events) { romp::handleEvents(events, context()); }
    // The log keeps growing over the fixture's life and is not cleared by run. A test that runs
    // several event lists therefore has to expect the earlier sounds in front of the later ones.
    Sounds played() const { return sounds.played(); }
};

// What a spawned actor should be.
struct Spawn {
    // Only fields common to the tests are held here. A life time, hit points or the height a flag
    // rises to are checked by the test itself on set.pending.
    ActorKind kind;
    std::string name;
    float x;
    float y;
    std::int32_t timer;  // ticks per frame for effects; ignored (-1) for others
    std::int32_t points; // the amount of a pop-up; ignored (-1) for others
};

// Compares by index, so the order in which the rules spawn actors is part of what is tested. An
// empty list asserts that nothing was spawned. The fixture never steps its actors, so new ones are
// expected to be still waiting in pending, with actors itself untouched.
void expectSpawns(const romp::ActorSet& set, const std::vector<Spawn>& expected) {
    EXPECT_TRUE(set.actors.empty());
    // Stops before the loop could index past the shorter list. An ASSERT returns from this helper
    // alone, not from the calling test, so a test that goes on to read pending needs its own size
    // check to be stopped.
    ASSERT_EQ(set.pending.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Actor& a = set.pending[i];
        const Spawn& e = expected[i];
        SCOPED_TRACE("spawn " + std::to_string(i));
        EXPECT_EQ(a.kind, e.kind);
        EXPECT_EQ(a.name, e.name);
        EXPECT_FLOAT_EQ(a.x, e.x);
        EXPECT_FLOAT_EQ(a.y, e.y);
        // Zero is a value that gets compared; a negative number is what turns the check off.
        if (e.timer >= 0) {
            EXPECT_EQ(a.timer, e.timer);
        }
        if (e.points >= 0) {
            EXPECT_EQ(a.points, e.points);
        }
    }
}

Spawn popup(std::int32_t amount, float x, float y) { return {ActorKind::ScorePopup, "score", x, y, -1, amount}; }

// ---- points and extra lives --------------------------------------------------------------------

struct PointsCase {
    // The first four numbers set up the stats and the event, the rest are the state afterwards.
    // For "past two thresholds", 19900 + 20500 = 40400 passes both 20000 and 40000, so lives go
    // from 3 to 5 and the next threshold becomes 60000.
    const char* what;
    std::int32_t score, nextLife, lives, points;
    std::int32_t wantScore, wantNextLife, wantLives;
    SoundId wantSound;
    std::int32_t wantPriority;
};

// Reaching a threshold exactly counts, and each one passed moves the next up by 20000. Lives stop
// at 9, but the threshold still advances and the extra-life sound still plays: 59900 + 500 = 60400
// leaves 9 lives and a next threshold of 80000.
TEST(WorldRules, PointsAddScoreWithPopupAndTheirSound) {
    // clang-format off
    const PointsCase cases[] = {
        {"plain points",            0,     20000, 3, 100,   100,   20000, 3, SoundId::Prize, 5},
        {"just short of a life",    19749, 20000, 3, 250,   19999, 20000, 3, SoundId::Prize, 5},
        {"exactly on the threshold", 19500, 20000, 3, 500,  20000, 40000, 4, SoundId::OneUp, 10},
        {"past two thresholds",     19900, 20000, 3, 20500, 40400, 60000, 5, SoundId::OneUp, 10},
        {"a life at 8 lives",       39900, 40000, 8, 500,   40400, 60000, 9, SoundId::OneUp, 10},
        {"no tenth life",           59900, 60000, 9, 500,   60400, 80000, 9, SoundId::OneUp, 10},
    };
    // clang-format on
    for (const PointsCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture per case, so neither spawned actors nor logged sounds carry over from the
        // case before.
        RulesWorld w;
        w.stats.score = c.score;
        w.stats.nextLifeScore = c.nextLife;
        w.stats.lives = c.lives;
        // An event is its kind, a position in pixels and a number whose meaning depends on the
        // kind: here the points, elsewhere a weapon number, a count of pets or the amount of harm.
        w.run({{WorldEventKind::Points, 40, 32, c.points}});
        EXPECT_EQ(w.stats.score, c.wantScore);
        EXPECT_EQ(w.stats.nextLifeScore, c.wantNextLife);
        EXPECT_EQ(w.stats.lives, c.wantLives);
        expectSpawns(w.set, {popup(c.points, 40.0f, 32.0f)});
        // Exactly one sound is expected: the extra-life sound takes the place of the prize sound,
        // and gaining two lives at once still plays it once.
        EXPECT_EQ(w.played(), (Sounds{{c.wantSound, c.wantPriority}}));
        EXPECT_FALSE(w.message.shown());
    }
}

// ---- health ------------------------------------------------------------------------------------

struct HealthCase {
    // wantPopup stands for the points having been given, which happens only when health already
    // equals maxHealth.
    const char* what;
    std::int32_t health, maxHealth, score;
    std::int32_t wantHealth, wantScore, wantLives;
    bool wantPopup;
};

// The event's 1000 is the score for a full hero, not an amount of health: a hero at 1 of 6 goes to
// 6 and scores nothing. With 9 of 9 and a score of 19000, the points reach 20000 and give a life,
// so lives go from 3 to 4.
TEST(WorldRules, HealthRefillsOrGivesItsPointsWhenFull) {
    // clang-format off
    const HealthCase cases[] = {
        {"one short refills",         5, 6, 0,     6, 0,     3, false},
        {"almost dead refills fully", 1, 6, 0,     6, 0,     3, false},
        {"Hard pool",                 1, 3, 700,   3, 700,   3, false},
        {"full gives points",         6, 6, 0,     6, 1000,  3, true},
        {"full gives a life silently", 9, 9, 19000, 9, 20000, 4, true},
    };
    // clang-format on
    for (const HealthCase& c : cases) {
        SCOPED_TRACE(c.what);
        RulesWorld w;
        w.stats.health = c.health;
        w.stats.maxHealth = c.maxHealth;
        w.stats.score = c.score;
        w.run({{WorldEventKind::Health, 72, 48, 1000}});
        EXPECT_EQ(w.stats.health, c.wantHealth);
        EXPECT_EQ(w.stats.score, c.wantScore);
        EXPECT_EQ(w.stats.lives, c.wantLives);
        if (c.wantPopup)
            expectSpawns(w.set, {popup(1000, 72.0f, 48.0f)});
        else
            expectSpawns(w.set, {});
        // Always the health sound, never the points or extra-life sound.
        EXPECT_EQ(w.played(), (Sounds{{SoundId::Awesome2, 7}}));
    }
}

// ---- weapons -----------------------------------------------------------------------------------

TEST(WorldRules, WeaponPickupReplacesTheWeaponWithFullChargesAndAnnouncesIt) {
    struct Case {
        std::uint8_t holding;
        std::int32_t ammo, picked;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, 1, "Equipped Spread!"}, {1, 3, 2, "Equipped Power!"}, {2, 25, 3, "Equipped Bombs!"},
        {4, 1, 4, "Equipped Mega!"},   {4, 0, 4, "Equipped Mega!"}, // the same weapon again: its charges back to 25
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RulesWorld w;
        w.stats.weapon = c.holding;
        w.stats.ammo = c.ammo;
        // Remembered so the check below shows that picking up a weapon gives no points.
        const std::int32_t score = w.stats.score;
        w.run({{WorldEventKind::Weapon, 24, 16, c.picked}});
        EXPECT_EQ(w.stats.weapon, c.picked);
        // The charges are set, not added: a hero with 3 left who picks up another weapon has 25,
        // not 28.
        EXPECT_EQ(w.stats.ammo, 25);
        EXPECT_EQ(w.stats.score, score);
        EXPECT_EQ(w.message.title, "WEAPON UPGRADE");
        EXPECT_EQ(w.message.text, c.text);
        EXPECT_EQ(w.message.ticks, 110);
        EXPECT_EQ(w.played(), (Sounds{{SoundId::RokRoll, 7}}));
        expectSpawns(w.set, {});
    }
}

TEST(WorldRules, WeaponNumberOutsideTheListIsRocks) {
    RulesWorld w;
    // Starts from a weapon other than 0, so the check below proves that the number 9 really
    // replaced it with weapon 0 instead of being ignored.
    w.stats.weapon = 3;
    w.run({{WorldEventKind::Weapon, 0, 0, 9}});
    EXPECT_EQ(w.stats.weapon, 0);
    EXPECT_EQ(w.stats.ammo, 25);
    EXPECT_EQ(w.message.text, "Equipped Rocks!");
}

// ---- checkpoints -------------------------------------------------------------------------------

TEST(WorldRules, CheckpointGivesPointsFlagPopupSoundAndMessage) {
    RulesWorld w;
    w.stats.score = 19600; // the checkpoint's points pass a threshold: a life, but only the flag sound
    w.run({{WorldEventKind::Checkpoint, 42, 72, 500}});
    EXPECT_EQ(w.stats.score, 20100);
    EXPECT_EQ(w.stats.lives, 4);
    // Stops the test itself before pending[0] is read below, which the size check inside
    // expectSpawns could not do.
    ASSERT_EQ(w.set.pending.size(), 2u);
    // The pop-up appears 10 pixels above the flag's position, 72 - 10 = 62, since y grows
    // downwards.
    expectSpawns(w.set, {{ActorKind::CheckpointFlag, "flag", 42.0f, 72.0f, -1, -1}, popup(500, 42.0f, 62.0f)});
    EXPECT_FLOAT_EQ(w.set.pending[0].homeY, 72.0f - 28.0f); // the flag rises 28 pixels
    EXPECT_EQ(w.played(), (Sounds{{SoundId::Flag, 8}}));
    EXPECT_EQ(w.message.title, "CHECKPOINT");
    EXPECT_EQ(w.message.text, "Respawn point saved!");
    EXPECT_EQ(w.message.ticks, 100);
}

TEST(WorldRules, CheckpointTouchedOnTheMapSavesTheRespawnPointAndShowsTheFlag) {
    romp::Level level = floorLevel();
    // A post of two cells in column 6, rows 2 and 3, standing on the floor of row 4.
    for (int row = 2; row <= 3; ++row) {
        // Both cells of the post are marked and both lie under the touched area, yet a score of
        // 500 and one flag are expected below: the post counts as a single checkpoint.
        bg(level, 6, row) |= cell::kSpecial;
        fg(level, 6, row) = 120;
    }
    RulesWorld w(level);
    WorldEventList events;
    // The area is given as left, top, width and height in pixels. It spans x 90 to 104, reaching
    // into column 6 at 96, and y 26 to 64, ending on the floor's top. Touching records what
    // happened in events; score, flag and message come from the run that follows.
    w.world.touchSpecialTiles(90, 26, 14, 38, events);
    w.run(events);
    EXPECT_TRUE(w.world.checkpointSaved);
    EXPECT_EQ(w.world.checkpointX, 96);
    // Comes to 0: the top of the post's lower row, 48, less 48. The x above is the left edge of
    // column 6, 6 * 16 = 96.
    EXPECT_EQ(w.world.checkpointY, 3 * 16 - 48);
    EXPECT_EQ(w.stats.score, 500);
    expectSpawns(w.set, {{ActorKind::CheckpointFlag, "flag", 106.0f, 40.0f, -1, -1}, popup(500, 106.0f, 30.0f)});
    EXPECT_EQ(w.message.text, "Respawn point saved!");
}

// ---- pets ---------------------------------------------------------------------------------------

TEST(WorldRules, FreedPetSpawnsPetPopupAndGlassWithCageSounds) {
    struct Case {
        const char* what;
        bool dog;
        std::int32_t score;
        Sounds sounds;
        std::int32_t lives;
    };
    const Case cases[] = {
        {"dog", true, 0, {{SoundId::Clank, 6}, {SoundId::Dog, 8}}, 3},
        {"cat", false, 0, {{SoundId::Clank, 6}, {SoundId::Cat, 8}}, 3},
        {"cat with a life", false, 19000, {{SoundId::Clank, 6}, {SoundId::Cat, 8}, {SoundId::OneUp, 10}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RulesWorld w;
        w.world.petsTotal = 2;
        // The event does not add to the count itself. If it did, 1 of 2 would become 2 of 2 here
        // and the announcement would be made.
        w.world.petsRescued = 1; // one still caged: no announcement
        w.stats.score = c.score;
        // The event's number tells the animal, 1 for a dog and 0 for a cat. The 1000 points are
        // fixed by the rules and not carried by the event.
        w.run({{WorldEventKind::PetFreed, 112, 52, c.dog ? 1 : 0}});
        EXPECT_EQ(w.stats.score, c.score + 1000);
        EXPECT_EQ(w.stats.lives, c.lives);
        // Offsets are from the event's position (112, 52): the pop-up 8 pixels above it, the glass
        // 8 to the left and 8 below.
        expectSpawns(w.set,
                     {{c.dog ? ActorKind::FreedDog : ActorKind::FreedCat, c.dog ? "dog" : "cat", 112.0f, 52.0f, -1, -1},
                      popup(1000, 112.0f, 44.0f),
                      {ActorKind::Decoration, "glass", 104.0f, 60.0f, 3, -1}});
        EXPECT_EQ(w.set.pending[0].life, 150);
        // Unlike a checkpoint or a health pickup, a freed pet that brings an extra life does play
        // the extra-life sound, after the cage and the animal: 19000 + 1000 reaches 20000.
        EXPECT_EQ(w.played(), c.sounds);
        EXPECT_FALSE(w.message.shown());
        EXPECT_FALSE(w.world.allFreeAnnounced);
    }
}

TEST(WorldRules, LastPetFreedAnnouncesOnce) {
    RulesWorld w;
    w.world.petsTotal = 1;
    // Set by hand because the event is fed in directly, without the shot that would raise the
    // count. The rules compare the two counts as they find them.
    w.world.petsRescued = 1;
    w.run({{WorldEventKind::PetFreed, 112, 52, 1}});
    EXPECT_TRUE(w.world.allFreeAnnounced);
    EXPECT_EQ(w.message.title, "HINT BOX");
    EXPECT_EQ(w.message.text, "All of the pets are free on\nthis level. Robbie may now\nexit.");
    EXPECT_EQ(w.message.ticks, 200);

    // Another pet event afterwards (the count already complete) shows nothing more.
    w.message = {};
    // The counts still match, so it is allFreeAnnounced that keeps the message from showing a
    // second time.
    w.run({{WorldEventKind::PetFreed, 112, 52, 0}});
    EXPECT_FALSE(w.message.shown());
    EXPECT_TRUE(w.world.allFreeAnnounced);
}

// A map with two cages (a dog at anchor (3, 3), a cat at anchor (10, 3)), and an exit sign at
// (20, 3) whose door column 21 is locked on rows 1..3.
romp::Level petLevel() {
    romp::Level level = floorLevel();
    fg(level, 3, 3) = 126;
    fg(level, 4, 3) = 124;
    fg(level, 4, 2) = 124;
    // This tile beside the first cage is the one difference between the two cages. The tests below
    // get a dog from this cage and a cat from the other, which has no such tile.
    bg(level, 5, 3) = cell::withTileNumber(bg(level, 5, 3), 491);
    fg(level, 10, 3) = 126;
    fg(level, 11, 3) = 124;
    fg(level, 11, 2) = 124;
    // The bitwise or widens its operands to a larger integer type, so the result is cast back to
    // the 16 bits of a cell.
    bg(level, 20, 3) = static_cast<std::uint16_t>(cell::withTileNumber(bg(level, 20, 3), 500) | cell::kSpecial);
    for (int row = 1; row <= 3; ++row) bg(level, 21, row) |= cell::kSolidLeft;
    return level;
}

TEST(WorldRules, ShootingTheLastPetFarFromTheExitUnlocksAndAnnounces) {
    RulesWorld w(petLevel());
    ASSERT_EQ(w.world.pets.size(), 2u);
    ASSERT_EQ(w.world.petsTotal, 2);

    WorldEventList events;
    // Pixel (52, 52) lies in cell (3, 3), the anchor of the dog's cage. The world updates the cage
    // and its count, then the rules turn the events into score, actors and sounds.
    w.world.shotHitsTile(3 * 16 + 4, 3 * 16 + 4, false, events);
    w.run(events);
    EXPECT_EQ(w.world.petsRescued, 1);
    EXPECT_EQ(w.stats.score, 1000);
    EXPECT_FALSE(w.message.shown());
    EXPECT_FALSE(w.world.exitUnlocked);
    EXPECT_EQ(w.played(), (Sounds{{SoundId::Clank, 6}, {SoundId::Dog, 8}}));

    // run handles the whole list, so events left from the first shot would be applied a second
    // time.
    events.clear();
    // Pixel (180, 36) lies in cell (11, 2), not in the anchor (10, 3): a hit on another cell of
    // the cage frees the pet as well.
    w.world.shotHitsTile(11 * 16 + 4, 2 * 16 + 4, false, events);
    w.run(events);
    EXPECT_EQ(w.world.petsRescued, 2);
    EXPECT_EQ(w.stats.score, 2000);
    EXPECT_TRUE(w.world.exitUnlocked);
    // The door's cell has lost its solid side although the hero never went near the sign: freeing
    // the last pet is what unlocks it.
    EXPECT_FALSE(cell::hasSolidLeft(w.world.cellAt(21, 2)));
    EXPECT_EQ(w.message.title, "HINT BOX");
    EXPECT_EQ(w.message.ticks, 200);
    // The log is cumulative, so the first two sounds belong to the dog. The last one comes from
    // the exit being unlocked and follows the cat's own sounds.
    EXPECT_EQ(
        w.played(),
        (Sounds{{SoundId::Clank, 6}, {SoundId::Dog, 8}, {SoundId::Clank, 6}, {SoundId::Cat, 8}, {SoundId::Cool, 8}}));

    // Reaching the sign afterwards shows no locked-exit message and plays nothing more.
    w.message = {};
    events.clear();
    w.world.touchSpecialTiles(20 * 16, 3 * 16 - 20, 14, 38, events);
    w.run(events);
    EXPECT_FALSE(w.message.shown());
    EXPECT_EQ(w.played().size(), 5u);
}

TEST(WorldRules, SignWithPetsLeftShowsTheLockedMessageOncePerApproach) {
    RulesWorld w(petLevel());
    // Uses a new event list per call, so the second touch cannot show the message again merely by
    // replaying the first one's event. The area starts at column 20's left edge and spans y 28 to
    // 66, across the sign's row.
    const auto touchSign = [&] {
        WorldEventList events;
        w.world.touchSpecialTiles(20 * 16, 3 * 16 - 20, 14, 38, events);
        w.run(events);
    };
    touchSign();
    EXPECT_EQ(w.message.title, "EXIT LOCKED");
    EXPECT_EQ(w.message.text, "Never leave a pet behind!\nPets remaining: 2");
    EXPECT_EQ(w.message.ticks, 160);
    EXPECT_TRUE(w.played().empty());

    w.message = {};
    touchSign(); // still there: nothing new
    EXPECT_FALSE(w.message.shown());
}

TEST(WorldRules, ExitLockedTextCountsInDecimal) {
    // 9 and 10 lie on either side of the step from one digit to two, and 123 needs three.
    for (const std::int32_t n : {1, 9, 10, 123}) {
        RulesWorld w;
        w.run({{WorldEventKind::ExitLocked, 8, 8, n}});
        EXPECT_EQ(w.message.text, "Never leave a pet behind!\nPets remaining: " + std::to_string(n));
        EXPECT_EQ(w.message.ticks, 160);
    }
}

TEST(WorldRules, ExitUnlockedPlaysItsSound) {
    RulesWorld w;
    // The event by itself shows no message. The text about all pets being free belongs to the last
    // PetFreed event.
    w.run({{WorldEventKind::ExitUnlocked, 0, 0, 0}});
    EXPECT_EQ(w.played(), (Sounds{{SoundId::Cool, 8}}));
    EXPECT_FALSE(w.message.shown());
    expectSpawns(w.set, {});
}

// ---- blocks and zombies -------------------------------------------------------------------------

TEST(WorldRules, BrokenBlockThrowsChunks) {
    RulesWorld w;
    w.run({{WorldEventKind::TileBroken, 56, 40, 3}});
    // The 3 ticks per frame do not come from the event's number: the test of several events sends
    // 1 and expects the same 3.
    expectSpawns(w.set, {{ActorKind::Decoration, "chunk", 56.0f, 40.0f, 3, -1}});
    EXPECT_EQ(w.set.pending[0].life, romp::kEffectLife);
    EXPECT_EQ(w.played(), (Sounds{{SoundId::Explo1, 5}}));
}

TEST(WorldRules, ZombieRisesWithTheSkillsHitPointsAndDirt) {
    for (const std::int32_t skill : {romp::kSkillHard, romp::kSkillMedium, romp::kSkillEasy}) {
        SCOPED_TRACE(skill);
        RulesWorld w;
        w.stats.skill = skill;
        w.run({{WorldEventKind::ZombieRises, 88, 8, 0}});
        // The zombie comes first and its dirt second; the checks below rely on that order as well
        // as on the count.
        ASSERT_EQ(w.set.pending.size(), 2u);
        EXPECT_EQ(w.set.pending[0].kind, ActorKind::Zombie);
        EXPECT_FLOAT_EQ(w.set.pending[0].x, 88.0f);
        EXPECT_FLOAT_EQ(w.set.pending[0].y, 8.0f);
        const auto& info = romp::actorKindInfo(ActorKind::Zombie);
        // skillColumn turns the skill into the index of its entry in the kind's table. Looking the
        // value up keeps the test valid when the table's numbers are changed.
        EXPECT_EQ(w.set.pending[0].hp, info.hp[static_cast<std::size_t>(romp::skillColumn(skill))]);
        EXPECT_EQ(w.set.pending[1].kind, ActorKind::Decoration);
        EXPECT_EQ(w.set.pending[1].name, "dirt_l");
        EXPECT_FLOAT_EQ(w.set.pending[1].x, 88.0f);
        // The dirt appears 20 pixels below the zombie's position, 8 + 20 = 28.
        EXPECT_FLOAT_EQ(w.set.pending[1].y, 28.0f);
        EXPECT_EQ(w.set.pending[1].timer, 4);
        EXPECT_EQ(w.played(), (Sounds{{SoundId::Creak, 6}}));
    }
}

// ---- harm ---------------------------------------------------------------------------------------

TEST(WorldRules, HurtPushesTheHeroBackwards) {
    for (const std::int32_t facing : {1, -1}) {
        SCOPED_TRACE(facing);
        RulesWorld w;
        w.hero.facing = facing;
        w.run({{WorldEventKind::Hurt, 40, 40, 1}});
        EXPECT_EQ(w.stats.health, 5);
        // The product is negative whenever speed and facing have opposite signs, so one check
        // serves both directions.
        EXPECT_LT(w.hero.vx * static_cast<float>(facing), 0.0f); // against the way it faces
        EXPECT_EQ(w.hero.invulnerableTicks, romp::kPlayerHurtInvulnerable);
        ASSERT_EQ(w.played().size(), 1u); // one of the hurt cries
    }
}

TEST(WorldRules, HurtFollowsTheHerosProtection) {
    RulesWorld w;
    w.hero.invulnerableTicks = 10;
    w.run({{WorldEventKind::Hurt, 40, 40, 1}, {WorldEventKind::Hurt, 40, 40, 1}});
    EXPECT_EQ(w.stats.health, 6); // protected against light harm
    w.run({{WorldEventKind::Hurt, 40, 40, 99}});
    // The 99 is far more than the 6 left, and the result stops at 0 instead of going negative.
    EXPECT_EQ(w.stats.health, 0); // deadly cells kill through it
    EXPECT_TRUE(w.hero.dying);
}

// ---- several events in one tick -------------------------------------------------------------------

TEST(WorldRules, EventsAreHandledInListOrder) {
    RulesWorld w;
    w.stats.score = 19900;
    w.run({
        {WorldEventKind::Weapon, 10, 10, 2},
        {WorldEventKind::Points, 20, 20, 100}, // reaches 20000
        {WorldEventKind::ExitLocked, 30, 30, 4},
        {WorldEventKind::TileBroken, 40, 40, 1},
    });
    // 19900 + 100 lands exactly on the first threshold, which is why the sounds below hold the
    // extra-life sound in place of the prize sound.
    EXPECT_EQ(w.stats.score, 20000);
    EXPECT_EQ(w.stats.lives, 4);
    EXPECT_EQ(w.stats.weapon, 2);
    // The last message shown wins.
    EXPECT_EQ(w.message.title, "EXIT LOCKED");
    EXPECT_EQ(w.message.text, "Never leave a pet behind!\nPets remaining: 4");
    // Three sounds for four events, in list order: the locked exit is silent.
    EXPECT_EQ(w.played(), (Sounds{{SoundId::RokRoll, 7}, {SoundId::OneUp, 10}, {SoundId::Explo1, 5}}));
    expectSpawns(w.set, {popup(100, 20.0f, 20.0f), {ActorKind::Decoration, "chunk", 40.0f, 40.0f, 3, -1}});
}

TEST(WorldRules, PickupsUnderTheHeroAreCollectedOnceTopToBottomLeftToRight) {
    romp::Level level = floorLevel();
    // Marks the cell as special and gives it the number that selects the pickup.
    const auto put = [&](int tx, int ty, std::uint8_t v) {
        bg(level, tx, ty) |= cell::kSpecial;
        fg(level, tx, ty) = v;
    };
    // The cells are filled in a different order from the one they are collected in, so the
    // expected order has to come from the scan: (2, 2), (3, 2), (2, 3), (3, 3).
    put(3, 2, 249); // health (full: its points)
    put(2, 2, 254); // 100 points
    put(2, 3, 252); // the power weapon
    put(3, 3, 251); // 500 points
    RulesWorld w(level);
    WorldEventList events;
    // Spans x 40 to 54 and y 26 to 64, so it overlaps columns 2 and 3 and takes in all of rows 2
    // and 3.
    w.world.touchSpecialTiles(40, 26, 14, 38, events);
    w.run(events);
    EXPECT_EQ(w.stats.score, 100 + 1000 + 500);
    EXPECT_EQ(w.stats.weapon, 2);
    // A pop-up starts at the middle of its cell's top edge: column 2, row 2 gives 2 * 16 + 8 = 40
    // and 2 * 16 = 32. The weapon in between spawns nothing.
    expectSpawns(w.set, {popup(100, 40.0f, 32.0f), popup(1000, 56.0f, 32.0f), popup(500, 56.0f, 48.0f)});
    EXPECT_EQ(w.played(),
              (Sounds{{SoundId::Prize, 5}, {SoundId::Awesome2, 7}, {SoundId::RokRoll, 7}, {SoundId::Prize, 5}}));

    // Touching the same cells again collects nothing.
    w.set.pending.clear();
    events.clear();
    w.world.touchSpecialTiles(40, 26, 14, 38, events);
    w.run(events);
    // The list was cleared before the second touch, so finding it empty shows that the world
    // itself reports no more pickups, not that the rules skip repeated ones.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(w.stats.score, 1600);
}

TEST(WorldRules, SilentWithoutAudio) {
    RulesWorld w;
    w.world.petsTotal = 1;
    w.world.petsRescued = 1;
    // Built by hand because the fixture's context() passes its own audio. With a null pointer the
    // rules must still apply every effect but the sound.
    romp::WorldRulesContext context{w.world, w.hero, w.set, w.stats, w.message, nullptr, w.randomState};
    romp::handleEvents({{WorldEventKind::PetFreed, 10, 10, 1},
                        {WorldEventKind::ExitUnlocked, 0, 0, 0},
                        {WorldEventKind::Hurt, 0, 0, 1}},
                       context);
    EXPECT_EQ(w.stats.score, 1000);
    EXPECT_EQ(w.stats.health, 5);
    // Neither the unlocked exit nor the harm shows a message, so the one from the freed pet is
    // still there after all three events.
    EXPECT_EQ(w.message.title, "HINT BOX");
    EXPECT_TRUE(w.played().empty());
}

} // namespace
