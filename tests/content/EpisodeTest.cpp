// Our own episode as built into the build's assets folder: every level is finished by the input
// kept beside its sources, the demos play to their end, the levels together use every actor kind
// and every tile rule, and the archive holds every entry the game looks up.

#include "catalogue/Episode.h"
#include "archive/DatArchive.h"
#include "audio/AudioSystem.h"
#include "audio/SoundCatalogue.h"
#include "authoring/ContentBuild.h"
#include "authoring/InputNotation.h"
#include "content/BuiltEpisode.h"
#include "game/GameEngine.h"
#include "level/LevelLoader.h"
#include "settings/Settings.h"
#include "support/TestSupport.h"
#include "world/ActorCatalogue.h"
#include "world/CellBits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace romp;

namespace {

using contenttest::kContent;
using contenttest::kEpisode;

struct PlayResult {
    // Playing is also what play returns when the engine cannot start, so a test that expects a
    // finished level fails then too.
    GameState state = GameState::Playing;
    std::size_t ticks = 0;      // steps taken until the state left Playing (or all of them)
    bool heroDied = false;      // a death animation started
    std::int32_t livesLost = 0; // lives at the start less lives at the end
    bool bossLeft = false;      // a boss is still alive at the end
};

// Steps the world with the recorded bytes, decoded as the demo player decodes them, until the
// state leaves Playing.
PlayResult replay(GameEngine& engine, const std::vector<std::uint8_t>& bytes) {
    PlayResult run;
    const std::int32_t lives = engine.stats().lives;
    std::uint8_t previous = 0;
    for (const std::uint8_t b : bytes) {
        Controls c;
        c.left = (b & 0x01) != 0;
        c.right = (b & 0x02) != 0;
        c.up = (b & 0x04) != 0;
        c.down = (b & 0x08) != 0;
        c.jumpHeld = (b & 0x10) != 0;
        c.jumpPressed = (b & 0x10) && !(previous & 0x10);
        c.firePressed = (b & 0x20) && !(previous & 0x20);
        c.specialPressed = (b & 0x40) && !(previous & 0x40);
        previous = b;
        engine.worldStep(c);
        ++run.ticks;
        run.heroDied = run.heroDied || engine.world().player.dying;
        if (engine.state() != GameState::Playing) break;
    }
    run.state = engine.state();
    run.livesLost = lives - engine.stats().lives;
    run.bossLeft = engine.world().actors.boss() != nullptr;
    return run;
}

// Starts level `index` of a new game at skill Medium and replays the bytes on it; `inspect`, when
// given, sees the engine once the replay has ended.
PlayResult play(std::size_t index, const std::vector<std::uint8_t>& bytes, const fs::path& workDir,
                const std::function<void(const GameEngine&)>& inspect = {}) {
    Episode episode = catalogueEpisode(1);
    episode.archivePath = kEpisode;
    Settings settings;
    GameEngine engine;
    std::string error;
    if (!engine.initialise(episode, &settings, nullptr, workDir, &error)) {
        ADD_FAILURE() << error;
        return {};
    }
    if (!engine.startNewGame(1, static_cast<std::int32_t>(index))) {
        ADD_FAILURE() << "level " << index << " does not start";
        return {};
    }
    const PlayResult run = replay(engine, bytes);
    if (inspect) inspect(engine);
    return run;
}

// Compiles a text input file into one byte per tick. On failure it reports the error and returns
// no bytes, so a replay takes no step and leaves the state as it was.
std::vector<std::uint8_t> readInput(const fs::path& path) {
    std::string error;
    auto bytes = authoring::compileInputFile(path, &error);
    EXPECT_TRUE(bytes) << error;
    return bytes ? *bytes : std::vector<std::uint8_t>{};
}

} // namespace

TEST(Episode, EveryLevelIsFinishedByItsRecordedInput) {
    REQUIRE_EPISODE();
    romptest::TempDir work;
    const Episode episode = catalogueEpisode(1);
    for (std::size_t i = 0; i < episode.levels.size(); ++i) {
        const std::string& map = episode.levels[i].mapName;
        const auto bytes = readInput(kContent / "inputs" / (map + ".input"));
        const PlayResult run = play(i, bytes, work.path());
        // Only the last level ends the episode; each level before it must stop at LevelComplete.
        const GameState wanted = i + 1 < episode.levels.size() ? GameState::LevelComplete : GameState::EpisodeEnd;
        EXPECT_EQ(run.state, wanted) << map << " after " << run.ticks << " of " << bytes.size() << " ticks";
        EXPECT_FALSE(run.heroDied) << map;
        EXPECT_FALSE(run.bossLeft) << map << ": the boss still stands";
        EXPECT_LE(run.livesLost, 0) << map; // score may bring extra lives
    }
}

// The pickups a level hides off its recorded route, by cell (column, row). The second route kept in
// inputs/secrets/MAP.input finishes the level too and collects every one of them; the recorded route
// collects none.
struct LevelSecrets {
    const char* map;
    std::vector<std::pair<int, int>> cells;
};
const std::vector<LevelSecrets> kSecrets = {
    // grave3: the room behind the cracked blocks of the first crypt, the cache in the second crypt's niche,
    // the founders' tomb behind the cracked blocks of their vault
    {"grave3",
     {{58, 23}, {60, 23}, {62, 23}, {64, 23}, {70, 31}, {72, 31}, {218, 47}, {220, 47}, {222, 47}, {224, 47}}},
    // lev8: the cache above the first tower, the gatehouse roof
    {"lev8", {{25, 5}, {27, 5}, {28, 5}, {143, 13}, {145, 13}, {147, 13}, {149, 13}}},
    // lev5: the room beside the undercroft ladder, the west tower's cache, the gallery's store
    {"lev5", {{159, 29}, {163, 29}, {167, 29}, {2, 4}, {4, 4}, {6, 4}, {84, 18}, {87, 18}, {90, 18}}},
    // lev7: the room behind the cracked blocks in the library, the cache in the bell chamber's rafters
    {"lev7", {{2, 52}, {3, 52}, {4, 52}, {5, 52}, {4, 24}, {5, 24}, {6, 24}}},
    // lev10: the store behind the cracked wall at the foot of the last ladder, the guard room's cache
    {"lev10", {{245, 35}, {246, 35}, {247, 35}, {1, 32}, {3, 32}}},
    // lev11: the cache in the roof of the vault, the grotto of crystals behind the cracked rock
    {"lev11", {{127, 4}, {129, 4}, {131, 4}, {231, 34}, {233, 34}, {235, 34}}},
    // lev2: the store behind the cracked blocks under the oak, the cache high above the stream
    {"lev2", {{128, 37}, {130, 37}, {131, 37}, {132, 37}, {134, 37}, {98, 3}, {100, 3}, {102, 3}}},
    // lev4: the den behind the cracked blocks at the foot of the first ladder, the cache over the bone tunnels
    {"lev4", {{227, 23}, {228, 23}, {228, 22}, {51, 30}, {53, 30}, {55, 30}}},
    // lev1: the founders' vault behind the cracked wall beside the chapel-yard ladder, the cache above the
    // mausoleum on the hill
    {"lev1", {{203, 44}, {205, 44}, {207, 44}, {209, 44}, {211, 44}, {145, 7}, {146, 7}, {147, 7}}},
};

TEST(Episode, SecretsRoutesCollectWhatTheRecordedRoutesLeave) {
    REQUIRE_EPISODE();
    romptest::TempDir work;
    const Episode episode = catalogueEpisode(1);
    for (const LevelSecrets& secrets : kSecrets) {
        const auto level = std::find_if(episode.levels.begin(), episode.levels.end(),
                                        [&](const LevelInfo& l) { return l.mapName == secrets.map; });
        ASSERT_NE(level, episode.levels.end()) << secrets.map;
        const auto index = static_cast<std::size_t>(level - episode.levels.begin());
        const GameState wanted = index + 1 < episode.levels.size() ? GameState::LevelComplete : GameState::EpisodeEnd;
        std::vector<int> leftByRoute;
        std::vector<int> leftBySecretsRoute;
        auto left = [&](std::vector<int>& out) {
            return [&secrets, &out](const GameEngine& engine) {
                for (const auto& [x, y] : secrets.cells) out.push_back(engine.world().level.foregroundAt(x, y));
            };
        };
        const std::string map = secrets.map;
        const PlayResult route =
            play(index, readInput(kContent / "inputs" / (map + ".input")), work.path(), left(leftByRoute));
        const PlayResult secretsRoute = play(index, readInput(kContent / "inputs" / "secrets" / (map + ".input")),
                                             work.path(), left(leftBySecretsRoute));
        EXPECT_EQ(route.state, wanted) << map;
        EXPECT_EQ(secretsRoute.state, wanted) << map << " by the secrets route";
        EXPECT_FALSE(secretsRoute.heroDied) << map << " by the secrets route";
        ASSERT_EQ(leftByRoute.size(), secrets.cells.size());
        ASSERT_EQ(leftBySecretsRoute.size(), secrets.cells.size());
        for (std::size_t i = 0; i < secrets.cells.size(); ++i) {
            const auto [x, y] = secrets.cells[i];
            EXPECT_NE(leftByRoute[i], 0) << map << " cell " << x << "," << y << " is no secret: the route takes it";
            EXPECT_EQ(leftBySecretsRoute[i], 0) << map << " cell " << x << "," << y << " is left by the secrets route";
        }
    }
}

TEST(Episode, DemosPlayToTheirEndWithoutTheHeroDying) {
    REQUIRE_EPISODE();
    romptest::TempDir work;
    DatArchive archive;
    ASSERT_TRUE(archive.open(kEpisode));
    const Episode episode = catalogueEpisode(1);
    for (std::size_t i = 0; i < episode.demoFiles.size(); ++i) {
        const auto bytes = archive.read(32, episode.demoFiles[i]);
        ASSERT_TRUE(bytes) << episode.demoFiles[i];
        EXPECT_GE(bytes->size(), 600u) << episode.demoFiles[i] << " is shorter than ten seconds";
        // Demo i plays level i.
        const PlayResult run = play(i % episode.levels.size(), *bytes, work.path());
        EXPECT_FALSE(run.heroDied) << episode.demoFiles[i];
        // Equality means every byte was used. A demo that leaves Playing on its very last byte
        // passes as well, because that step is counted.
        EXPECT_EQ(run.ticks, bytes->size()) << episode.demoFiles[i] << " left play early";
    }
}

TEST(Episode, LevelsTogetherUseEveryActorKindAndTileRule) {
    REQUIRE_EPISODE();
    DatArchive archive;
    ASSERT_TRUE(archive.open(kEpisode));
    const Episode episode = catalogueEpisode(1);

    // Both sets gather over all levels and are compared with the full lists only after the loop,
    // so a single level need not contain everything.
    std::set<int> kinds;
    std::set<std::string> rules;
    for (std::size_t i = 0; i < episode.levels.size(); ++i) {
        const int number = episode.levels[i].number;
        std::string error;
        const auto level = loadLevel(archive, episode.levels[i].mapName, &error);
        ASSERT_TRUE(level) << error;
        bool hero = false;
        for (const ActorPlacement& p : level->placements) {
            const std::string name = lowerAscii(p.spriteName);
            // These two names mark where the hero starts. They are taken out before placementKind
            // is asked, so the hero is not counted among the actor kinds.
            if (name == "main_r" || name == "main_l") {
                hero = true;
                continue;
            }
            kinds.insert(static_cast<int>(placementKind(name)));
            EXPECT_NE(level->findSprite(name), nullptr) << episode.levels[i].mapName << ": no sprite " << name;
            if (placementKind(name) == ActorKind::Cyclops) {
                EXPECT_EQ(number, 10) << "the Cyclops guards the last level";
                rules.insert("cyclops");
            }
        }
        EXPECT_TRUE(hero) << episode.levels[i].mapName << " has no start";

        const int w = level->widthTiles;
        const int h = level->heightTiles;
        // Cells are stored row by row, so (x, y) is at y * w + x. The callers that look to the
        // right must test x against w first, or they would read from the next row.
        auto cellAt = [&](int x, int y) { return level->backgroundCells[static_cast<std::size_t>(y * w + x)]; };
        auto fgAt = [&](int x, int y) { return level->foregroundCells[static_cast<std::size_t>(y * w + x)]; };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint16_t c = cellAt(x, y);
                const std::uint8_t v = fgAt(x, y);
                const int tile = cell::tileNumber(c);
                if (c & cell::kSolidLeft) rules.insert("left");
                if (c & cell::kSolidRight) rules.insert("right");
                if (c & cell::kSolidTop) rules.insert("top");
                if (c & cell::kSolidBottom) rules.insert("bottom");
                if (c & cell::kClimbable) rules.insert("climb");
                if (cell::isSlope(c) && !cell::hasSolidTop(c)) {
                    std::uint8_t shape = 0;
                    // The high bit of the foreground value picks the tile set and the low seven
                    // bits the tile in it: 0x85 is tile 5 of the high set. When those seven bits
                    // are zero, the shape comes from the background tile instead. A tile number
                    // beyond the attribute table gives shape 0.
                    const TileSet& set = (v & 0x80) ? level->foregroundTilesHigh : level->foregroundTilesLow;
                    if (v & 0x7F)
                        shape = (v & 0x7F) < set.attributes.size() ? set.attributes[v & 0x7F] : 0;
                    else
                        shape = tile < static_cast<int>(level->backgroundTiles.attributes.size())
                                    ? level->backgroundTiles.attributes[static_cast<std::size_t>(tile)]
                                    : 0;
                    // The mask keeps bits 1 to 4, so shapes that differ only in bit 0 share one
                    // name: 28 and 29 both become "slope28".
                    rules.insert("slope" + std::to_string(shape & 0x1E));
                }
                if (v == 1 || v == 3 || (v >= 40 && v <= 43) || (v >= 60 && v <= 63) || v == 125 || v == 127)
                    rules.insert("breakable");
                if (v == 126) {
                    // The background tile two cells to the right tells the two apart. Near the
                    // right edge, where no such cell exists, the result is "cat".
                    const bool dog = x + 2 < w && (cell::tileNumber(cellAt(x + 2, y)) == 491 ||
                                                   cell::tileNumber(cellAt(x + 2, y)) == 492);
                    rules.insert(dog ? "dog" : "cat");
                }
                // The rules below need the special bit on the background cell. The solid sides,
                // slopes, breakable tiles and the dog or cat above are noted without it.
                if (!cell::isSpecial(c)) continue;
                if (v == 0 && tile == 500) {
                    EXPECT_TRUE(x + 1 < w && cell::hasSolidLeft(cellAt(x + 1, y))) << "exit door beside the sign";
                    rules.insert("exit");
                }
                if (v == 7 || v == 8) {
                    EXPECT_LE(number, 2) << "zombie spots only rise on levels 1 and 2";
                    rules.insert("zombie");
                }
                if (tile == 2 && v == 0 && number == 1) rules.insert("deadly");
                if (v >= 153 && v <= 156) rules.insert("harmful-all");
                if (v >= 228 && v <= 247 && number >= 4 && number <= 9) rules.insert("harmful-4-9");
                // A hazard drawn where its rule does not hold would look harmful and be harmless.
                const bool lowOnly = (v >= 185 && v <= 187) || (v >= 202 && v <= 204) || (v >= 220 && v <= 226);
                // 241 and 242 are left out because they are harmful on levels 1 to 3 as well. On
                // level 2, value 230 fails the check below, while 241 passes it and counts as
                // "harmful-1-3"; on level 5 the same 241 counts as "harmful-4-9".
                const bool middleOnly = v >= 228 && v <= 247 && v != 241 && v != 242;
                EXPECT_FALSE(lowOnly && number > 3) << "a hazard of levels 1 to 3 on level " << number;
                EXPECT_FALSE(middleOnly && (number < 4 || number > 9))
                    << "a hazard of levels 4 to 9 on level " << number;
                if (number <= 3 && ((v >= 185 && v <= 187) || (v >= 202 && v <= 204) || (v >= 220 && v <= 226) ||
                                    v == 241 || v == 242))
                    rules.insert("harmful-1-3");
                if (v == 120 || v == 121) rules.insert("checkpoint");
                // The value becomes part of the rule name, so 254 is noted as "pickup254", the
                // spelling used in the list at the end.
                for (int pickup : {254, 250, 251, 249, 123, 252, 253, 255})
                    if (v == pickup) rules.insert("pickup" + std::to_string(pickup));
            }
    }
    // Kinds are compared by their numeric ActorKind values, so renumbering that enum means
    // changing this list.
    for (int k : {0, 1, 2, 3, 4, 9, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31})
        EXPECT_TRUE(kinds.count(k)) << "no level places an actor of kind " << k;
    // These strings must match the inserted names letter for letter. Slope shapes missing here may
    // appear in a level but are not required.
    for (const char* rule :
         {"left",        "right",       "top",         "bottom",     "climb",     "slope0",    "slope16",
          "slope12",     "slope28",     "slope2",      "slope6",     "slope10",   "slope18",   "slope22",
          "slope26",     "breakable",   "dog",         "cat",        "exit",      "zombie",    "deadly",
          "harmful-all", "harmful-4-9", "harmful-1-3", "checkpoint", "pickup254", "pickup250", "pickup251",
          "pickup249",   "pickup123",   "pickup252",   "pickup253",  "pickup255", "cyclops"})
        EXPECT_TRUE(rules.count(rule)) << "no level uses " << rule;
}

TEST(Episode, ListShowsEveryEntryTheGameLooksUp) {
    REQUIRE_EPISODE();
    romptest::TempDir work;
    const auto list = romptest::runProcess(ROMP_DAT_EXE, {"list", kEpisode.string()}, work.path());
    ASSERT_EQ(list.exitCode, 0) << list.err;
    std::set<std::string> listed;
    const std::string text = list.outText();
    // A last line without a newline ends at the end of the text; start then lies one past it and
    // the loop stops.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const auto tab1 = line.find('\t');
        // If there is no first tab, tab1 + 1 wraps round to 0 and this search finds nothing
        // either. The test below then passes over the line.
        const auto tab2 = line.find('\t', tab1 + 1);
        if (tab1 != std::string::npos && tab2 != std::string::npos)
            listed.insert(line.substr(0, tab1) + ":" + lowerAscii(line.substr(tab1 + 1, tab2 - tab1 - 1)));
        start = end + 1;
    }
    std::vector<std::string> wanted;
    const Episode episode = catalogueEpisode(1);
    // Listed names were put in lower case but these are used as they stand, so the catalogue has
    // to spell its picture, music and map names in lower case to match.
    for (const std::string& picture :
         {episode.logoPicture, episode.introPicture, episode.titlePicture, episode.skillPicture, episode.statusPicture})
        for (const char* kind : {"0:", "1:", "7:"}) wanted.push_back(kind + picture);
    for (const LevelInfo& level : episode.levels) {
        for (const char* kind : {"0:", "1:", "2:", "7:"}) wanted.push_back(kind + level.mapName);
        wanted.push_back("32:" + level.music);
        wanted.push_back("32:" + level.hintFile);
    }
    for (const char* music : {"vortfnfr.imf", "main.imf", "bachromp.imf", "demons.imf", "vulture.imf", "caveromp.imf",
                              "cyclops.imf", "goodbye.imf", "story.txt", "instr.txt", "qz1-end1.txt", "qz1-end2.txt",
                              "qz1_d1.bin", "qz1_d2.bin", "qz1_d3.bin"})
        wanted.push_back(std::string("32:") + music);
    // Sound names are lowered here, so their spelling in the sound catalogue does not matter.
    for (int i = 0; i < kSoundCount; ++i)
        wanted.push_back("32:" + lowerAscii(std::string(soundSampleName(static_cast<SoundId>(i)))));
    wanted.push_back("8:romp.snd");
    for (const char* sprite : {"main_r",     "main_l",       "main_die",  "main_exit",  "main_meter",   "arrows",
                               "score",      "flag",         "dog",       "cat",        "rock",         "grenade",
                               "smoke1",     "explode",      "splat",     "glass",      "chunk",        "dirt_l",
                               "cursor_arm", "cursor_xhair", "bone1",     "hat",        "swamp_scum_l", "swamp_scum_r",
                               "pellet_h",   "witch_zap",    "drag_fire", "cyc_horn_l", "cyc_horn_r"})
        wanted.push_back(std::string("64:") + sprite);
    // Every sprite an actor of the catalogue is drawn with.
    for (const ActorKindInfo& info : actorCatalogue()) {
        // Actors named by placement have a list of sprite names in which slots may be empty; an
        // empty one would ask for an entry called just "64:". The other actors are drawn with one
        // sprite for each direction.
        if (info.naming == ActorNaming::Placement) {
            for (std::string_view name : info.placementNames)
                if (!name.empty()) wanted.push_back("64:" + std::string(name));
        } else {
            wanted.push_back("64:" + std::string(info.leftName));
            wanted.push_back("64:" + std::string(info.rightName));
        }
    }
    for (const std::string& entry : wanted) EXPECT_TRUE(listed.count(entry)) << "romp-dat list lacks " << entry;
}

TEST(Episode, RompDatPlayReplaysEveryLevelToItsEnd) {
    REQUIRE_EPISODE();
    romptest::TempDir work;
    const Episode episode = catalogueEpisode(1);
    for (std::size_t i = 0; i < episode.levels.size(); ++i) {
        const std::string& map = episode.levels[i].mapName;
        // The tool gets compiled bytes, not the text input. It runs in the temporary folder, so
        // the bare file names on its command line refer to files there.
        romptest::writeFile(work / (map + ".bin"), readInput(kContent / "inputs" / (map + ".input")));
        const auto run = romptest::runProcess(ROMP_DAT_EXE,
                                              {"play", kEpisode.string(), "--level", std::to_string(i), "--skill", "1",
                                               "--input", map + ".bin", "--digest", map + ".txt"},
                                              work.path());
        ASSERT_EQ(run.exitCode, 0) << map << ": " << run.err;
        // Each digest line begins "tick state heroX heroY onGround climbing health lives".
        const auto digest = romptest::readFile(work / (map + ".txt"));
        std::istringstream lines(std::string(digest.begin(), digest.end()));
        std::string line;
        int firstLives = -1;
        // Stays -1 if no line leaves Playing, or if the digest is empty, and the comparison with
        // the wanted state then fails.
        int finalState = -1;
        int lowestLives = 99;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            long long tick = 0, state = 0, x = 0, y = 0, ground = 0, climbing = 0, health = 0, lives = 0;
            fields >> tick >> state >> x >> y >> ground >> climbing >> health >> lives;
            // Extraction fails on a line with fewer than eight numbers. Further columns are not
            // read.
            ASSERT_TRUE(fields) << map << ": unreadable digest line " << line;
            if (firstLives < 0) firstLives = static_cast<int>(lives);
            // Taken before the state is tested, so the line on which play ends counts too.
            lowestLives = std::min(lowestLives, static_cast<int>(lives));
            if (state != static_cast<int>(GameState::Playing)) {
                finalState = static_cast<int>(state);
                break;
            }
        }
        const GameState wanted = i + 1 < episode.levels.size() ? GameState::LevelComplete : GameState::EpisodeEnd;
        EXPECT_EQ(finalState, static_cast<int>(wanted)) << map;
        // Looking at the lowest value catches a loss that is made up later: lives 3, 2, 3 fail
        // here, though start and end are equal.
        EXPECT_GE(lowestLives, firstLives) << map << ": a life was lost on the way";
    }
}

TEST(Episode, OneGamePlaysThroughAllTenLevelsWithTheirMusic) {
    // One new game from the first level to the end text, as the tally leads on: health, weapon and
    // score carry over from level to level, and each level's music and every effect are there.
    REQUIRE_EPISODE();
    romptest::TempDir work;
    Episode episode = catalogueEpisode(1);
    episode.archivePath = kEpisode;
    DatArchive archive;
    ASSERT_TRUE(archive.open(kEpisode));
    AudioSystem audio;
    audio.load(&archive, nullptr);
    for (int id = 0; id < kSoundCount; ++id)
        EXPECT_TRUE(audio.sampleLoaded(static_cast<SoundId>(id))) << soundSampleName(static_cast<SoundId>(id));
    Settings settings;
    GameEngine engine;
    std::string error;
    ASSERT_TRUE(engine.initialise(episode, &settings, &audio, work.path(), &error)) << error;
    ASSERT_TRUE(engine.startNewGame(1, 0));
    for (std::size_t i = 0; i < episode.levels.size(); ++i) {
        const LevelInfo& level = episode.levels[i];
        ASSERT_EQ(engine.state(), GameState::Playing) << level.mapName;
        SCOPED_TRACE(level.mapName + " begun with health " + std::to_string(engine.stats().health) + ", weapon " +
                     std::to_string(engine.stats().weapon) + ", ammunition " + std::to_string(engine.stats().ammo));
        EXPECT_EQ(engine.stats().levelIndex, static_cast<std::int32_t>(i));
        EXPECT_EQ(audio.currentMusic(), level.music) << level.mapName;
        EXPECT_TRUE(audio.musicPlaying()) << level.mapName << ": " << level.music << " does not play";
        const PlayResult run = replay(engine, readInput(kContent / "inputs" / (level.mapName + ".input")));
        const GameState wanted = i + 1 < episode.levels.size() ? GameState::LevelComplete : GameState::EpisodeEnd;
        ASSERT_EQ(run.state, wanted) << level.mapName << " after " << run.ticks << " ticks";
        EXPECT_FALSE(run.heroDied) << level.mapName;
        if (i + 1 < episode.levels.size()) {
            ASSERT_TRUE(engine.startLevel(static_cast<std::int32_t>(i + 1)));
        }
    }
    EXPECT_EQ(audio.currentMusic(), episode.goodbyeMusic);
    EXPECT_TRUE(audio.musicPlaying());
    EXPECT_GT(engine.screens().episodeEnd.lines.size(), 4u) << "the end texts are shown";
}
