// Actors made while the game runs, the shot count and the boss lookup.

#include "world/ActorSet.h"
#include "authoring/Graphics.h"
#include "authoring/LevelWriter.h"
#include "level/Level.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace romp;

namespace {

// Expected fields of a run-time actor; the rest must hold the defaults of a new actor.
struct Made {
    ActorKind kind;
    std::string name, nameRight;
    int w, h;
    float vx, vy;
    // Kept apart from the start y because the checkpoint flag differs here: spawned at y 100 it
    // holds 72, 28 pixels higher, while the other rows repeat their start y.
    float homeY;
    int dir, hp, points, frame, timer, life;
    bool harmful, shootable;
};

// Position comes in separately because x must turn up in three fields (x, homeX, prevX) and y in
// two (y, prevY). prevX and prevY equal to the start mean a new actor shows no movement before its
// first tick. The single hp of the table is checked against both hp and maxHp, so a new actor is
// at full health.
void expectMade(const Actor& a, const Made& m, float x, float y) {
    EXPECT_EQ(a.kind, m.kind);
    EXPECT_EQ(a.name, m.name);
    EXPECT_EQ(a.nameRight, m.nameRight);
    EXPECT_EQ(a.w, m.w);
    EXPECT_EQ(a.h, m.h);
    EXPECT_EQ(a.vx, m.vx);
    EXPECT_EQ(a.vy, m.vy);
    EXPECT_EQ(a.x, x);
    EXPECT_EQ(a.y, y);
    EXPECT_EQ(a.homeX, x);
    EXPECT_EQ(a.homeY, m.homeY);
    EXPECT_EQ(a.prevX, x);
    EXPECT_EQ(a.prevY, y);
    EXPECT_EQ(a.dir, m.dir);
    EXPECT_EQ(a.hp, m.hp);
    EXPECT_EQ(a.maxHp, m.hp);
    EXPECT_EQ(a.points, m.points);
    EXPECT_EQ(a.frame, m.frame);
    EXPECT_EQ(a.timer, m.timer);
    EXPECT_EQ(a.life, m.life);
    EXPECT_EQ(a.harmful, m.harmful);
    EXPECT_EQ(a.shootable, m.shootable);
    EXPECT_TRUE(a.active);
    EXPECT_FALSE(a.platform);
    EXPECT_FALSE(a.boss);
    EXPECT_FALSE(a.blast);
    EXPECT_FALSE(a.pierce);
    EXPECT_EQ(a.animTicks, 0);
    EXPECT_EQ(a.flashTicks, 0);
    EXPECT_EQ(a.phase, 0);
}

} // namespace

// The calls below, the table and the two position arrays are matched by index. A spawn added or
// moved here needs the same change in `made`, `xs`, `ys` and the expected count.
TEST(ActorSetSpawn, RunTimeActorsGoToPendingWithTheirSettings) {
    ActorSet set;
    set.spawnEffect("Splat", 10.5f, -3.0f, 3);
    set.spawnMissile("swamp_scum_l", "swamp_scum_r", 1, 2, 2.4f, -0.4f, 110);
    // A speed of only -0.1 already makes the missile face left (dir -1).
    set.spawnMissile("bone1", "bone1", 1, 2, -0.1f, 0, 120);
    set.spawnMissile("pellet_h", "pellet_h", 1, 2, 0.0f, 0, 120); // no speed: faces right
    set.spawnScorePopup(750, 40, 50);
    set.spawnCheckpointFlag(64, 100);
    set.spawnFreedPet(true, 7, 8);
    set.spawnFreedPet(false, 9, 10);
    // The three skills expect 3, 2 and 2 hit points: medium and easy are equal for this kind.
    set.spawnRisingZombie(200, 300, kSkillHard);
    set.spawnRisingZombie(200, 300, kSkillMedium);
    set.spawnRisingZombie(200, 300, kSkillEasy);

    EXPECT_TRUE(set.actors.empty());
    // An ASSERT, since the loop below indexes `pending` up to 10 and would read past the end of a
    // shorter list.
    ASSERT_EQ(set.pending.size(), 11u);
    const Made made[] = {
        {ActorKind::Decoration, "Splat", "Splat", 24, 32, 0, 0, -3.0f, -1, 1, 100, 0, 3, 24, false, false},
        {ActorKind::EnemyMissile, "swamp_scum_l", "swamp_scum_r", 10, 10, 2.4f, -0.4f, 2, 1, 1, 100, 0, 0, 110, true,
         false},
        {ActorKind::EnemyMissile, "bone1", "bone1", 10, 10, -0.1f, 0, 2, -1, 1, 100, 0, 0, 120, true, false},
        {ActorKind::EnemyMissile, "pellet_h", "pellet_h", 10, 10, 0, 0, 2, 1, 1, 100, 0, 0, 120, true, false},
        {ActorKind::ScorePopup, "score", "score", 24, 32, 0, -0.7f, 50, -1, 1, 750, 3, 0, 36, false, false},
        {ActorKind::CheckpointFlag, "flag", "flag", 16, 16, 0, -0.8f, 72, -1, 1, 100, 0, 0, 0, false, false},
        {ActorKind::FreedDog, "dog", "dog", 16, 16, -2.2f, -3.6f, 8, -1, 1, 100, 0, 0, 150, false, false},
        {ActorKind::FreedCat, "cat", "cat", 16, 16, -2.2f, -3.6f, 10, -1, 1, 100, 0, 0, 150, false, false},
        {ActorKind::Zombie, "zb_l", "zb_r", 18, 34, 0, 0, 300, -1, 3, 250, 0, 0, 0, true, true},
        {ActorKind::Zombie, "zb_l", "zb_r", 18, 34, 0, 0, 300, -1, 2, 250, 0, 0, 0, true, true},
        {ActorKind::Zombie, "zb_l", "zb_r", 18, 34, 0, 0, 300, -1, 2, 250, 0, 0, 0, true, true},
    };
    const float xs[] = {10.5f, 1, 1, 1, 40, 64, 7, 9, 200, 200, 200};
    const float ys[] = {-3.0f, 2, 2, 2, 50, 100, 8, 10, 300, 300, 300};
    for (std::size_t i = 0; i < 11; ++i) {
        // Adds the row number to a failure, because every row is checked by the same lines of
        // expectMade.
        SCOPED_TRACE(i);
        expectMade(set.pending[i], made[i], xs[i], ys[i]);
    }
}

TEST(ActorSetSpawn, ScorePopupFrameByAmount) {
    // Amounts on both sides of each step: 249 and 250, 499 and 500, 999 and 1000. Frame 1 is not
    // expected for any of them; the picture goes from 0 straight to 2. Zero and negative amounts
    // fall into frame 0.
    const struct {
        int amount, frame;
    } cases[] = {{-5, 0}, {0, 0}, {100, 0}, {249, 0}, {250, 2}, {499, 2}, {500, 3}, {999, 3}, {1000, 4}, {10000, 4}};
    for (auto c : cases) {
        // A new set for each amount, so that pending[0] is the pop-up just made.
        ActorSet set;
        set.spawnScorePopup(c.amount, 0, 0);
        ASSERT_EQ(set.pending.size(), 1u);
        EXPECT_EQ(set.pending[0].frame, c.frame) << c.amount;
        EXPECT_EQ(set.pending[0].points, c.amount);
    }
}

TEST(ActorSetSpawn, MadeDuringATickDoesNotCountUntilItJoins) {
    ActorSet set;
    Actor shot = makeActor(ActorKind::PlayerShot, "rock", 0, 0);
    set.actors.push_back(shot);
    set.pending.push_back(shot); // a shot thrown this tick
    set.spawnEffect("smoke1", 0, 0, 2);
    EXPECT_EQ(set.actors.size(), 1u);
    // One shot is in `actors` and an equal one in `pending`; only the first counts.
    EXPECT_EQ(set.playerShotCount(), 1);
}

TEST(ActorSetQueries, PlayerShotCountCountsActiveShotsAndBombs) {
    ActorSet set;
    // The active player shots and bombs are the first, second and seventh entries, hence 3. An
    // active enemy missile does not count, nor does an inactive shot or bomb still in the list.
    const struct {
        ActorKind kind;
        bool active;
    } list[] = {{ActorKind::PlayerShot, true},   {ActorKind::PlayerBomb, true},   {ActorKind::PlayerShot, false},
                {ActorKind::EnemyMissile, true}, {ActorKind::Decoration, true},   {ActorKind::PlayerBomb, false},
                {ActorKind::PlayerShot, true},   {ActorKind::GenericWalker, true}};
    EXPECT_EQ(set.playerShotCount(), 0);
    for (auto e : list) {
        Actor a = makeActor(e.kind, "rock", 0, 0);
        a.active = e.active;
        set.actors.push_back(a);
    }
    EXPECT_EQ(set.playerShotCount(), 3);
}

TEST(ActorSetQueries, BossIsTheFirstActiveOne) {
    ActorSet set;
    EXPECT_EQ(set.boss(), nullptr);
    Level level;
    // The x values 1 to 4 identify the placements; three of them are bosses and the zombie between
    // them is not.
    level.placements = {authoring::makePlacement("cyclops_l", 1, 0), authoring::makePlacement("zb_l", 2, 0),
                        authoring::makePlacement("cyclops_r", 3, 0), authoring::makePlacement("cyclops_l", 4, 0)};
    set.spawnFromPlacements(level, kSkillMedium);
    ASSERT_NE(set.boss(), nullptr);
    EXPECT_EQ(set.boss()->x, 1.0f);
    set.actors[0].active = false;
    // Compares addresses: the result must point into `actors`, not at a copy. The inactive boss is
    // still in the list, so the indices have not shifted.
    EXPECT_EQ(set.boss(), &set.actors[2]);
    set.actors[2].active = false;
    set.actors[3].active = false;
    // Called through a const reference, so the lookup must also work on a set that may not be
    // changed.
    EXPECT_EQ(static_cast<const ActorSet&>(set).boss(), nullptr);
    // A boss still waiting in `pending` is not reported.
    set.pending.push_back(set.actors[3]);
    // The copy was taken from a boss already made inactive. Without this line the check would pass
    // because of the flag and prove nothing about `pending`.
    set.pending.back().active = true;
    EXPECT_EQ(set.boss(), nullptr);
}
