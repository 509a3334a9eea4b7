/*
 * Checks how a list of program arguments becomes a CommandLine value, how an episode is picked
 * from an installed list, and what the built-in episode table holds. The parser tests pass their
 * arguments through one local helper, then compare fields of the result. Together they pin a
 * lenient parser: unknown or unusable arguments are passed over, and a repeated option takes its
 * last usable value. The tests share no state, so they can run in any order.
 */
#include "app/CommandLine.h"
#include "catalogue/Episode.h"

#include <gtest/gtest.h>

using romp::CommandLine;
using romp::parseCommandLine;

namespace {

// Puts a program name in front, as argv has it, so tests list only the real arguments. The vector
// is taken by value because the insertion changes it, while the case table's rows are const.
CommandLine parse(std::vector<std::string> rest) {
    rest.insert(rest.begin(), "ghoul_romp");
    return parseCommandLine(rest);
}

} // namespace

TEST(CommandLine, Defaults) {
    const CommandLine cl = parse({});
    EXPECT_EQ(cl.dataDir, "");
    EXPECT_EQ(cl.dumpDir, "");
    EXPECT_EQ(cl.episode, 1);
    // 0 stands for "no level asked for". It stays distinct from a given number, since "--level 0"
    // is raised to 1.
    EXPECT_EQ(cl.level, 0);
    EXPECT_FALSE(cl.fullscreen);
    EXPECT_EQ(cl.smokeFrames, 0);
}

TEST(CommandLine, NumbersAreClamped) {
    struct Case {
        std::vector<std::string> args;
        std::int32_t episode, level, smoke;
    };
    // Each row states all three results, so an option that disturbed another's default would show.
    // Clamping needs a readable 32-bit number: 15 becomes level 10, but 99999999999 is dropped and
    // leaves 0. Leading blanks and trailing letters are tolerated, so " 3abc" reads as 3.
    const Case cases[] = {
        {{"--episode", "7"}, 3, 0, 0},
        {{"--episode", "0"}, 1, 0, 0},
        {{"--episode", "-2"}, 1, 0, 0},
        {{"--episode", " 3abc"}, 3, 0, 0},
        {{"--episode", "+2"}, 2, 0, 0},
        {{"--level", "15"}, 1, 10, 0},
        {{"--level", "0"}, 1, 1, 0},
        {{"--smoke-frames", "0"}, 1, 0, 1},
        {{"--smoke-frames", "-5"}, 1, 0, 1},
        {{"--smoke-frames", "120"}, 1, 0, 120},
        {{"--episode", "2", "--episode", "3"}, 3, 0, 0},
        // Values without digits or beyond 32 bits leave the option unset.
        {{"--episode", "two"}, 1, 0, 0},
        {{"--level", "99999999999"}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        const CommandLine cl = parse(c.args);
        // The failure message reads two arguments, so a new row needs at least two.
        EXPECT_EQ(cl.episode, c.episode) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(cl.level, c.level) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(cl.smokeFrames, c.smoke) << c.args[0] << " " << c.args[1];
    }
}

TEST(CommandLine, ValuesAreConsumedAndUnknownArgumentsIgnored) {
    // "--bogus" must not swallow the argument after it, or the real "--fullscreen" would be lost.
    // The last "--data-dir" has no value and leaves the earlier one standing.
    const CommandLine cl = parse(
        {"-x", "--data-dir", "--fullscreen", "--dump-screens", "out dir", "--bogus", "--fullscreen", "--data-dir"});
    EXPECT_EQ(cl.dataDir, "--fullscreen"); // taken verbatim as the value
    EXPECT_EQ(cl.dumpDir, "out dir");
    EXPECT_TRUE(cl.fullscreen); // the later, real flag
    EXPECT_FALSE(parse({"--data-dir", "--fullscreen"}).fullscreen);
}

TEST(CommandLine, OptionWithoutValueAtTheEndIsIgnored) {
    EXPECT_EQ(parse({"--data-dir", "a", "--data-dir"}).dataDir, "a");
    EXPECT_EQ(parse({"--level"}).level, 0);
}

TEST(CommandLine, SelectsWantedEpisodeElseFirstInstalled) {
    // Episode 2 is left out on purpose: asking for it must fall back to the front of the list.
    std::vector<romp::Episode> installed{romp::catalogueEpisode(1), romp::catalogueEpisode(3)};
    EXPECT_EQ(romp::selectEpisode(installed, 3)->number, 3);
    EXPECT_EQ(romp::selectEpisode(installed, 2)->number, 1);
    // With nothing installed the result is null, so callers must test it before use.
    EXPECT_EQ(romp::selectEpisode({}, 1), nullptr);
}

TEST(Catalogue, ThreeEpisodesWithTheirNames) {
    const auto episodes = romp::episodeCatalogue();
    ASSERT_EQ(episodes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(episodes[static_cast<std::size_t>(i)].number, i + 1);
        EXPECT_TRUE(episodes[static_cast<std::size_t>(i)].archivePath.empty());
    }
    EXPECT_EQ(episodes[0].title, "Episode 1: The Underworld of Baron Mortis");
    EXPECT_EQ(episodes[1].title, "Episode 2: The Haunted Mansion");
    EXPECT_EQ(episodes[2].title, "Episode 3: Baron Mortis's Castle");
    EXPECT_EQ(episodes[2].archiveName, "ROMP3.DAT");
    EXPECT_EQ(episodes[1].scoreFile, "score.qz2");
    EXPECT_EQ(episodes[0].logoPicture, "ortaq");
    EXPECT_EQ(episodes[0].logoMusic, "vortfnfr.imf");
    EXPECT_EQ(episodes[0].goodbyeMusic, "goodbye.imf");
    EXPECT_TRUE(episodes[1].levels.empty());
    EXPECT_TRUE(episodes[2].demoFiles.empty());
    EXPECT_EQ(episodes[0].demoFiles, (std::vector<std::string>{"qz1_d1.bin", "qz1_d2.bin", "qz1_d3.bin"}));

    const auto& levels = episodes[0].levels;
    ASSERT_EQ(levels.size(), 10u);
    // Map names do not follow level numbers: level 5 uses "lev11" and level 10 uses "lev5". Hint
    // files do follow them, so index 9 gives "qz1_h10.txt".
    const char* maps[] = {"lev1", "lev2", "grave3", "lev4", "lev11", "lev10", "lev6", "lev7", "lev8", "lev5"};
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(levels[i].number, static_cast<int>(i) + 1);
        EXPECT_EQ(levels[i].mapName, maps[i]);
        EXPECT_EQ(levels[i].hintFile, "qz1_h" + std::to_string(i + 1) + ".txt");
    }
    EXPECT_EQ(levels[0].music, episodes[0].titleMusic);
    EXPECT_EQ(levels[9].title, "Level 10: Cyclops' Keep");
    EXPECT_EQ(levels[9].music, "cyclops.imf");

    // A copy of a copy must keep both the path set later and the full level list.
    romp::Episode copy = episodes[0];
    copy.archivePath = "x/ROMP1.DAT";
    romp::Episode again = copy;
    EXPECT_EQ(again.archivePath, copy.archivePath);
    EXPECT_EQ(again.levels.size(), 10u);
}

TEST(CommandLine, HelpVersionAndRecord) {
    // Short forms and other letter cases count as unknown arguments.
    const CommandLine none = parse({"-h", "--Help", "-v"});
    EXPECT_FALSE(none.help);
    EXPECT_FALSE(none.version);
    EXPECT_EQ(none.recordFile, "");
    const CommandLine cl = parse({"--version", "--record", "my run.bin", "--help"});
    EXPECT_TRUE(cl.help);
    EXPECT_TRUE(cl.version);
    EXPECT_EQ(cl.recordFile, "my run.bin");
    EXPECT_EQ(parse({"--record"}).recordFile, ""); // standing last, without its value
    EXPECT_EQ(parse({"--record", "--help"}).recordFile, "--help");
    EXPECT_FALSE(parse({"--record", "--help"}).help);
}

TEST(CommandLine, OplCoreByNameOnly) {
    // No value means no known core name was given, which keeps that case apart from an explicit
    // "standard".
    EXPECT_FALSE(parse({}).oplCore);
    EXPECT_EQ(parse({"--opl-core", "accurate"}).oplCore, romp::OplCore::Accurate);
    EXPECT_EQ(parse({"--opl-core", "accurate", "--opl-core", "standard"}).oplCore, romp::OplCore::Standard);
    EXPECT_FALSE(parse({"--opl-core", "Accurate"}).oplCore); // values compare exactly
    EXPECT_FALSE(parse({"--opl-core"}).oplCore);
    const CommandLine cl = parse({"--opl-core", "--fullscreen"}); // the value is taken, not the flag
    EXPECT_FALSE(cl.oplCore);
    EXPECT_FALSE(cl.fullscreen);
    EXPECT_NE(std::string(romp::kUsage).find("--opl-core"), std::string::npos);
}

// A path argument is UTF-8 text on every system (SDL's main wrapper converts the Windows command
// line): it names the same file as the path made from the UTF-8 text itself.
TEST(CommandLine, PathArgumentsAreReadAsUtf8) {
    // C3 A9 is the UTF-8 form of U+00E9. A hex escape runs on while hex digits follow, so a letter
    // from a to f straight after it would change the byte.
    EXPECT_EQ(romp::argumentPath("caf\xC3\xA9/r\xC3\xA9sum\xC3\xA9.bin"),
              std::filesystem::path(u8"caf\u00E9/r\u00E9sum\u00E9.bin"));
    EXPECT_EQ(romp::argumentPath("plain/name.txt"), std::filesystem::path("plain/name.txt"));
    EXPECT_EQ(romp::argumentPath(""), std::filesystem::path());
}
