// The high-score table and its file, and the word wrapping of the text pages.

#include "game/HighScores.h"
#include "game/TextWrap.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using romp::HighScoreEntry;
using Table = std::vector<HighScoreEntry>;

TEST(HighScores, LinesAreReadOneByOneAndBadOnesSkipped) {
    romptest::TempDir dir;
    romptest::writeText(dir / "score.qz1",
                        "Ann|300\r\n|0|0\nBob|x|3\nno bars\nCy| -20 |4xyz\nDee|99999999999|2\nEve|300|5\n");
    EXPECT_EQ(romp::loadHighScores(dir / "score.qz1"),
              (Table{{"Ann", 300, 1}, {"Eve", 300, 5}, {"", 0, 0}, {"Cy", -20, 4}}));
}

// One file a case: what each line gives, or the default table when no line gives an entry.
TEST(HighScores, NumbersAreReadLikeTheStandardConversion) {
    const Table none = romp::defaultHighScores();
    const struct {
        const char* text;
        Table expected;
    } cases[] = {
        {"A|+5|\t-3\n", {{"A", 5, -3}}},                               // signs and leading blanks
        {"A|2147483647|-2147483648\n", {{"A", INT32_MAX, INT32_MIN}}}, // the 32-bit extremes
        {"A|2147483648|1\n", none},                                    // one past the largest
        {"A|5|-2147483649\n", none},
        {"A|99999999999999999999|1\n", none}, // beyond 64 bits as well
        {"A|5|\n", none},                     // a level without digits
        {"A| |1\n", none},                    // a score without digits
        {"A|-|1\n", none},
        {"A|0x1F|2\n", {{"A", 0, 2}}},                            // decimal only: the rest after 0 is ignored
        {"A|7|8|9\n", {{"A", 7, 8}}},                             // a third bar ends the level's digits
        {"A|7junk\n", {{"A", 7, 1}}},                             // one bar: the level is 1
        {"a b|1|1\n{14}Z|2|2", {{"{14}Z", 2, 2}, {"a b", 1, 1}}}, // a last line without a line break
        {"\n\n|\n", none},                                        // a bar alone has no score
        {"", none},
    };
    for (const auto& c : cases) {
        romptest::TempDir dir;
        romptest::writeText(dir / "score.qz1", c.text);
        EXPECT_EQ(romp::loadHighScores(dir / "score.qz1"), c.expected) << c.text;
    }
}

// Ten entries are taken, not ten lines: malformed lines among them do not count.
TEST(HighScores, SkippedLinesDoNotCountTowardsTheTen) {
    romptest::TempDir dir;
    std::string text;
    for (int i = 1; i <= 11; ++i) text += "bad line\nP" + std::to_string(i) + "|" + std::to_string(i) + "\n";
    romptest::writeText(dir / "s", text);
    const Table table = romp::loadHighScores(dir / "s");
    ASSERT_EQ(table.size(), 10u);
    EXPECT_EQ(table.front(), (HighScoreEntry{"P10", 10, 1}));
    EXPECT_EQ(table.back(), (HighScoreEntry{"P1", 1, 1}));
}

TEST(HighScores, AtMostTenLinesAreTakenThenSorted) {
    romptest::TempDir dir;
    std::string text;
    for (int i = 1; i <= 12; ++i) {
        text += 'P';
        text += std::to_string(i);
        text += '|';
        text += std::to_string(i * 10);
        text += "|1\n";
    }
    romptest::writeText(dir / "s", text);
    const Table table = romp::loadHighScores(dir / "s");
    ASSERT_EQ(table.size(), 10u);
    EXPECT_EQ(table.front(), (HighScoreEntry{"P10", 100, 1}));
    EXPECT_EQ(table.back(), (HighScoreEntry{"P1", 10, 1}));
}

TEST(HighScores, MissingOrEmptyFileGivesTheDefaultTable) {
    romptest::TempDir dir;
    EXPECT_EQ(romp::loadHighScores(dir / "none"), romp::defaultHighScores());
    romptest::writeText(dir / "bad", "nothing here\n");
    EXPECT_EQ(romp::loadHighScores(dir / "bad"), romp::defaultHighScores());
    EXPECT_EQ(romp::defaultHighScores().size(), 10u);
    EXPECT_EQ(romp::defaultHighScores().back(), (HighScoreEntry{"S. Morrow", 5000, 1}));
}

TEST(HighScores, QualifyingAndInserting) {
    Table table = romp::defaultHighScores();
    EXPECT_FALSE(romp::qualifies(table, 5000));
    EXPECT_TRUE(romp::qualifies(table, 5001));
    EXPECT_FALSE(romp::qualifies({}, 0));
    EXPECT_TRUE(romp::qualifies({}, 1));

    romp::insertHighScore(table, "", 5001, 2);
    ASSERT_EQ(table.size(), 10u);
    EXPECT_EQ(table.back(), (HighScoreEntry{"Robbie Quill", 5001, 2}));
    romp::insertHighScore(table, "A very long name indeed", 45000, 3);
    EXPECT_EQ(table[1], (HighScoreEntry{"R. Voss", 45000, 9})); // the older entry stays above
    EXPECT_EQ(table[2], (HighScoreEntry{"A very long name", 45000, 3}));
}

TEST(HighScores, SavedTableLoadsBack) {
    romptest::TempDir dir;
    Table table = {{"Zed", 70, 2}, {"{14}Amy", 50, 1}};
    ASSERT_TRUE(romp::saveHighScores(dir / "s", table));
    EXPECT_EQ(romp::loadHighScores(dir / "s"), table);
    EXPECT_FALSE(romp::saveHighScores(dir / "no" / "such" / "s", table));
}

TEST(TextWrap, LinesAreCutAtTheLastSpaceWithinReach) {
    const std::string exact(34, 'a');
    EXPECT_EQ(romp::wrapText(exact, 34), (std::vector<std::string>{exact}));
    const std::string spaced = std::string(20, 'b') + " " + std::string(14, 'c');
    EXPECT_EQ(romp::wrapText(spaced, 34), (std::vector<std::string>{std::string(20, 'b'), std::string(14, 'c')}));
    EXPECT_EQ(romp::wrapText(std::string(40, 'd'), 34),
              (std::vector<std::string>{std::string(34, 'd'), std::string(6, 'd')}));
    // The cut is at the last space up to the width (index 6 here); the spaces after it are dropped.
    EXPECT_EQ(romp::wrapText("aaaa    bbbb", 6), (std::vector<std::string>{"aaaa  ", "bbbb"}));
}

TEST(TextWrap, LineBreaksAndEmptyLines) {
    EXPECT_EQ(romp::wrapText("one\r\n\ntwo\n", 34), (std::vector<std::string>{"one", "", "two"}));
    EXPECT_EQ(romp::wrapText("last", 34), (std::vector<std::string>{"last"}));
    EXPECT_TRUE(romp::wrapText("", 34).empty());
}

} // namespace
