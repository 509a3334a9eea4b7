/*
 * These tests pin down the rules of the running game tally: what a new game resets, what a level
 * start carries over, and how points turn into extra lives. Most of them put a tally into a known
 * state, make one call and compare the result, often as a whole struct, so a field that changes
 * unexpectedly fails the test too. Expected tallies start from a default GameStats, which the
 * first test ties to a new game at Medium. The last tests cover the random draw, the message box
 * and the comparison of controls.
 */
#include "world/GameStats.h"
#include "world/Controls.h"
#include "world/MessageBox.h"
#include "world/Random.h"

#include <gtest/gtest.h>

#include <limits>

using romp::GameStats;

TEST(GameStats, ADefaultTallyIsAFreshGameAtMedium) {
    // Whatever starts from a default tally (the engine before the skill screen, a slot without a
    // game) starts the game the skill screen's default choice would.
    GameStats fresh;
    // Dirty values go in first, so the comparison shows that the reset writes these fields.
    fresh.score = 777;
    fresh.levelIndex = 3;
    fresh.resetForNewGame(romp::kSkillMedium);
    EXPECT_EQ(GameStats{}, fresh);
    EXPECT_EQ(GameStats{}.health, GameStats{}.maxHealth);
    EXPECT_GT(GameStats{}.nextLifeScore, GameStats{}.score);
}

TEST(GameStats, NewGameAppliesTheSkillTable) {
    struct Case {
        std::int32_t skill, lives, health;
        const char* name;
    };
    // A lower skill number is harder: 0 gives 3 lives and 3 health, 2 gives 4 lives and 9 health.
    const Case cases[] = {{0, 3, 3, "Hard"}, {1, 3, 6, "Medium"}, {2, 4, 9, "Easy"}};
    for (const Case& c : cases) {
        GameStats s;
        s.score = 5000;
        s.nextLifeScore = 40000;
        s.levelIndex = 4;
        s.weapon = 3;
        s.ammo = 12;
        s.godMode = true;
        s.resetForNewGame(c.skill);
        // Only skill, lives and health are set here, so score, threshold, level, weapon, ammo and
        // god mode must all return to their defaults.
        GameStats expected;
        expected.skill = c.skill;
        expected.lives = c.lives;
        expected.health = expected.maxHealth = c.health;
        EXPECT_EQ(s, expected) << c.name;
        EXPECT_STREQ(romp::skillName(c.skill), c.name);
    }
    // Numbers outside the table, on either side, fall back to the Medium name.
    EXPECT_STREQ(romp::skillName(7), "Medium");
    EXPECT_STREQ(romp::skillName(-1), "Medium");
}

TEST(GameStats, LevelStartKeepsTheGameAndRefillsOnlySpentHealth) {
    GameStats s;
    s.resetForNewGame(romp::kSkillMedium);
    s.health = 2;
    s.score = 12345;
    s.nextLifeScore = 40000;
    s.lives = 5;
    s.weapon = 2;
    s.ammo = 7;
    s.godMode = true;
    s.resetForLevel(1);

    GameStats expected;
    expected.levelIndex = 1;
    expected.health = 2; // carried over, not refilled to 6
    expected.score = 12345;
    expected.nextLifeScore = 40000;
    expected.lives = 5;
    expected.weapon = 2;
    expected.ammo = 7;
    expected.godMode = true;
    EXPECT_EQ(s, expected);

    // Zero and negative health both count as spent and are refilled to the maximum.
    for (std::int32_t health : {0, -3}) {
        GameStats hard;
        hard.resetForNewGame(romp::kSkillHard);
        hard.health = health;
        // The false maximum must not survive: a level start takes it from the skill again, 3 for
        // Hard.
        hard.maxHealth = 99;
        hard.resetForLevel(2);
        EXPECT_EQ(hard.maxHealth, 3);
        EXPECT_EQ(hard.health, 3) << health;
    }
}

TEST(GameStats, ExtraLives) {
    struct Case {
        std::int32_t score, next, lives, points;
        std::int32_t wantScore, wantNext, wantLives;
        bool wantExtra;
    };
    // clang-format off
    const Case cases[] = {
        {0,     20000, 3, 100,    100,   20000, 3, false},
        {19900, 20000, 3, 99,     19999, 20000, 3, false},
        {19900, 20000, 3, 100,    20000, 40000, 4, true},   // reaching the threshold exactly
        {19500, 20000, 3, 25000,  44500, 60000, 5, true},   // one award, two lives
        {19500, 20000, 9, 25000,  44500, 60000, 9, true},   // at 9 lives the threshold still moves
        {0,     20000, 8, 100000, 100000, 120000, 9, true},
        {100,   20000, 3, 0,      100,   20000, 3, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        GameStats s;
        s.score = c.score;
        s.nextLifeScore = c.next;
        s.lives = c.lives;
        // The flag starts as the opposite of the wanted value, so addScore has to write it in both
        // cases, not only when a life is won.
        bool extra = !c.wantExtra;
        s.addScore(c.points, &extra);
        EXPECT_EQ(s.score, c.wantScore) << c.score << " + " << c.points;
        EXPECT_EQ(s.nextLifeScore, c.wantNext) << c.score << " + " << c.points;
        EXPECT_EQ(s.lives, c.wantLives) << c.score << " + " << c.points;
        EXPECT_EQ(extra, c.wantExtra) << c.score << " + " << c.points;
    }
    GameStats s;
    // From the default 3 lives, 30000 points cross one threshold.
    s.addScore(30000); // the flag is optional
    EXPECT_EQ(s.lives, 4);
}

TEST(GameStats, HugeScoresStayInRange) {
    // A score near the top of its range (a restored save) neither overflows nor hangs.
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    GameStats s;
    // Adding 1000 would pass the 32-bit limit by 990, so the score must stop at kMax.
    s.score = kMax - 10;
    s.nextLifeScore = 20000;
    s.lives = 3;
    bool extra = false;
    s.addScore(1000, &extra);
    EXPECT_EQ(s.score, kMax);
    // The threshold moves in steps of 20000 and stops at kMax too. Score and threshold are then
    // equal, so a loop that runs while the score has reached the threshold needs another way to
    // end.
    EXPECT_EQ(s.nextLifeScore, kMax);
    EXPECT_EQ(s.lives, 9);
    EXPECT_TRUE(extra);
}

TEST(GameStats, PetPointerBySkill) {
    EXPECT_FALSE(romp::skillShowsPetPointer(romp::kSkillHard, 0));
    // For Medium the cut lies between 4 and 5.
    EXPECT_TRUE(romp::skillShowsPetPointer(romp::kSkillMedium, 4));
    EXPECT_FALSE(romp::skillShowsPetPointer(romp::kSkillMedium, 5));
    EXPECT_TRUE(romp::skillShowsPetPointer(romp::kSkillEasy, 20));
}

TEST(GameRecords, RandomDraw) {
    std::uint32_t state = 0;
    // From state 0 the multiplication adds nothing, so the new state is the increment itself, and
    // the draw is that state shifted right by 8: 1013904223 >> 8 = 3960563.
    EXPECT_EQ(romp::randomDraw(state), 3960563u);
    EXPECT_EQ(state, 1013904223u);
    // The next step wraps modulo 2^32.
    const std::uint32_t expected = static_cast<std::uint32_t>(1013904223ull * 1664525ull + 1013904223ull);
    EXPECT_EQ(romp::randomDraw(state), expected >> 8);
    EXPECT_EQ(state, expected);
    std::uint32_t top = 0xFFFFFFFFu;
    // Dropping the low 8 bits leaves 24, so a draw stays below 2^24 even from the highest state.
    EXPECT_LT(romp::randomDraw(top), 1u << 24);
}

TEST(GameRecords, MessageBoxAndControls) {
    romp::MessageBox box;
    EXPECT_FALSE(box.shown());
    box.show("Checkpoint", "Progress saved", 120);
    EXPECT_EQ(box.title, "Checkpoint");
    EXPECT_EQ(box.text, "Progress saved");
    EXPECT_EQ(box.ticks, 120);
    EXPECT_TRUE(box.shown());

    // Every control counts in the comparison the recording and the demo tests rely on.
    bool romp::Controls::*const fields[] = {&romp::Controls::left,        &romp::Controls::right,
                                            &romp::Controls::up,          &romp::Controls::down,
                                            &romp::Controls::jumpHeld,    &romp::Controls::jumpPressed,
                                            &romp::Controls::firePressed, &romp::Controls::specialPressed};
    // Setting one control at a time exposes a field the comparison leaves out. A control added to
    // the struct must also be added to the list by hand, or it goes unchecked.
    for (bool romp::Controls::*field : fields) {
        romp::Controls c;
        c.*field = true;
        EXPECT_NE(c, romp::Controls{});
    }
}
