// romp-dat play run as a real process: scripted inputs replayed on small levels built in code,
// their per-step digests and the hashes of some rendered frames compared with the files kept in
// tests/tools/replays. Set ROMP_UPDATE_REPLAYS=1 to write those files afresh after a deliberate
// change to the game's rules.

#include "RompDatRun.h"
#include "authoring/DatWriter.h"
#include "authoring/Graphics.h"
#include "authoring/LevelWriter.h"
#include "display/Bmp.h"
#include "level/Level.h"
#include "support/TestSupport.h"
#include "world/CellBits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
namespace cell = romp::cell;
using Bytes = std::vector<std::uint8_t>;

namespace {

const fs::path& kTool = romptest::kRompDat;
// The directory comes from a macro the build must define. It points at the kept files themselves,
// so an update run rewrites them in place.
const fs::path kReplays = ROMP_REPLAY_DIR;

// Switches the replay test from comparing to writing.
bool updating() { return romptest::updateRequested("ROMP_UPDATE_REPLAYS"); }

// ---- the test levels --------------------------------------------------------------------------

constexpr std::uint16_t kSky = 0;
// Tile numbers are positions in the background set, so these constants must stay in the order of
// the colour table in Map's constructor: sky 1, ground 6, ladder 14.
constexpr std::uint16_t kGround = 1;
constexpr std::uint16_t kLadder = 2;

// Builds a level cell by cell. The constructor makes an empty map of sky with its tile sets, and
// the other methods add to it. Their order matters where they touch the same cell, since some
// replace it and others only add bits. Anything changed here can change the digests and frame
// hashes on disk.
struct Map {
    romp::Level level;

    // The size is given in tiles. Tile sets and names are the same for every map, so the levels
    // differ only in cells, placements and sprites.
    Map(const std::string& name, std::uint16_t w, std::uint16_t h) {
        level.mapName = name;
        level.info.backgroundTileSetName = "tiles";
        level.info.foregroundLowTileSetName = "fgtiles";
        level.widthTiles = w;
        level.heightTiles = h;
        // Must agree with the width in tiles, 16 pixels each: 40 tiles are 640 pixels. The cast is
        // there because the product is an int.
        level.widthPixels = static_cast<std::uint16_t>(w * 16);
        level.heightPixels = static_cast<std::uint16_t>(h * 16);
        level.backgroundCells.assign(std::size_t{w} * h, kSky);
        level.foregroundCells.assign(std::size_t{w} * h, 0);
        // Sky, ground and ladder tiles; a foreground set whose tiles show pickups and cages.
        const std::uint8_t colours[] = {1, 6, 14};
        // The count, the pixels and the attributes all describe the same three tiles and must
        // change together.
        level.backgroundTiles.count = 3;
        level.backgroundTiles.pixels = romp::authoring::solidTiles(colours);
        level.backgroundTiles.attributes.assign(3, 0);
        std::vector<std::uint8_t> fgColours(128);
        // The colours repeat every 16 tiles, so tiles 1 and 17 look alike, but neighbouring
        // numbers can be told apart in a frame.
        for (std::size_t i = 0; i < fgColours.size(); ++i) fgColours[i] = static_cast<std::uint8_t>(i % 16);
        level.foregroundTilesLow.count = 128;
        level.foregroundTilesLow.masked = true;
        level.foregroundTilesLow.pixels = romp::authoring::solidTiles(fgColours);
        // Makes a third of the pixels transparent in slanting lines: pixel 0 gives 0 and becomes a
        // hole, pixel 16 gives 17 and stays. The frames then also test that the background shows
        // through masked tiles.
        for (std::size_t i = 0; i < level.foregroundTilesLow.pixels.size(); ++i)
            if ((i / 16 + i) % 3 == 0) level.foregroundTilesLow.pixels[i] = romp::kTransparent;
        level.foregroundTilesLow.attributes.assign(128, 0);
    }

    // Cells are stored row by row: column 34 of row 9 in a map 40 wide is cell 9 * 40 + 34 = 394.
    // The result is a reference, so callers can assign or add bits. Column and row must lie inside
    // the map.
    std::uint16_t& bg(int c, int r) {
        return level.backgroundCells[static_cast<std::size_t>(r * level.widthTiles + c)];
    }
    std::uint8_t& fg(int c, int r) { return level.foregroundCells[static_cast<std::size_t>(r * level.widthTiles + c)]; }

    // Both end columns belong to the floor. The cell is assigned as a whole, so whatever an
    // earlier call put there is lost; add ladders or specials that must survive afterwards.
    void floor(int row, int c0, int c1) {
        for (int c = c0; c <= c1; ++c) bg(c, row) = kGround | cell::kSolidTop | cell::kSolidBottom;
    }
    // Needs both layers: the flag marks the background cell and the foreground value says which
    // special it is. The background tile and its other flags stay.
    void special(int c, int r, std::uint8_t value) {
        bg(c, r) |= cell::kSpecial;
        fg(c, r) = value;
    }
    // Replaces the tile number in the low nine bits and keeps the flags above them, so a cell that
    // was solid stays solid and becomes climbable too. Both end rows are included.
    void ladder(int c, int r0, int r1) {
        for (int r = r0; r <= r1; ++r)
            bg(c, r) = static_cast<std::uint16_t>(kLadder | cell::kClimbable | (bg(c, r) & 0xFE00));
    }
    // The position is in pixels, unlike the cell methods above.
    void place(const std::string& sprite, std::int16_t x, std::int16_t y) {
        level.placements.push_back(romp::authoring::makePlacement(sprite, x, y));
    }
    // Adds a sprite set of plain frames. The width is given in bytes of eight pixels: a width of 2
    // and a height of 38 make frames of 16 x 38 pixels.
    void sprite(const std::string& name, std::uint8_t widthBytes, std::uint8_t height, int frames,
                std::uint8_t colour) {
        romp::SpriteSet set;
        set.name = name;
        for (int i = 0; i < frames; ++i) {
            std::vector<std::uint8_t> pixels(std::size_t{widthBytes} * 8 * height);
            // Every seventh pixel is a hole, and both the holes and the colour move on with the
            // frame number. Frame 0 has its first hole at pixel 0, frame 1 at pixel 6. A wrong
            // animation frame therefore changes the picture and its hash.
            for (std::size_t p = 0; p < pixels.size(); ++p)
                pixels[p] = (p + static_cast<std::size_t>(i)) % 7 == 0 ? romp::kTransparent
                                                                       : static_cast<std::uint8_t>((colour + i) % 16);
            set.frames.push_back(romp::authoring::makeFrame(widthBytes, height, std::move(pixels)));
        }
        level.spriteListNames.push_back(name);
        // The list keeps the name as written, but the lookup key is in lower case. Both have to be
        // filled for the set to belong to the level.
        level.sprites[romp::lowerAscii(name)] = std::move(set);
        level.info.spriteListName = level.mapName + "spr";
    }
    // The sets for the hero, shared by the two playable levels. Each has its own base colour, so
    // facing left or right shows in the frames.
    void heroSprites() {
        sprite("main_r", 2, 38, 16, 4);
        sprite("main_l", 2, 38, 16, 5);
        sprite("main_die", 2, 38, 4, 12);
        sprite("main_exit", 2, 38, 4, 10);
    }
};

// Level 1 of the catalogue ("lev1"): a floor with a gap, pickups, a zombie, a caged pet, a ladder to
// a ledge and the exit behind a locked door.
romp::Level firstLevel() {
    Map m("lev1", 40, 13);
    // The two pieces leave columns 14 and 15 open, a gap of 32 pixels that the scripts jump over.
    m.floor(10, 0, 13);
    m.floor(10, 16, 39);
    m.special(6, 9, 254);  // 100 points
    m.special(9, 9, 123);  // weapon 1
    m.special(11, 8, 250); // 250 points, at jump height
    m.fg(22, 9) = 126;     // a cage: its anchor, the cell right of it and the one above that
    m.fg(23, 9) = 124;
    m.fg(23, 8) = 124;
    m.ladder(27, 5, 9);
    // Comes after the ladder and replaces its top cell at column 27, row 5, so the ladder itself
    // is left in rows 6 to 9, directly under the ledge.
    m.floor(5, 25, 30);
    m.bg(34, 9) = 500 | cell::kSpecial; // the exit sign
    // The bit is added without changing the tile, from the top of the map down to the floor, so
    // there is no way over it.
    for (int r = 0; r <= 9; ++r) m.bg(35, r) |= cell::kSolidLeft;
    // The height is chosen so that the feet touch the floor: 122 + 38 = 160, the top of row 10.
    // The zombie below stands on the same line with 126 + 34.
    m.place("main_r", 40, 122);
    m.place("zb_l", 300, 126);
    m.heroSprites();
    m.sprite("zb_l", 3, 34, 3, 2);
    m.sprite("zb_r", 3, 34, 3, 3);
    m.sprite("rock", 1, 8, 2, 15);
    return m.level;
}

// Level 2 ("lev2"): the start is over a pit, so the hero falls out of the map until the game is over.
romp::Level secondLevel() {
    Map m("lev2", 30, 13);
    // The floor begins at column 18, pixel 288, far to the right of the hero at 40, so nothing
    // catches the fall.
    m.floor(10, 18, 29);
    m.place("main_r", 40, 40);
    m.place("bat", 200, 60);
    m.heroSprites();
    m.sprite("bat", 2, 12, 2, 9);
    return m.level;
}

// A third level for the archive, with one full-width floor and neither placements nor sprites.
romp::Level logoPicture() {
    Map m("ortaq", 20, 20);
    m.floor(12, 0, 19);
    return m.level;
}

// Packs the three levels into one archive. It uses EXPECT because ASSERT cannot be used in a
// function that returns a value; on failure the caller gets fewer entries or empty bytes, and the
// test is already marked as failed.
Bytes buildArchive() {
    std::vector<romp::authoring::DatWriterEntry> entries;
    for (const romp::Level& level : {logoPicture(), firstLevel(), secondLevel()}) {
        std::string error;
        auto more = romp::authoring::levelEntries(level, &error);
        EXPECT_TRUE(more) << error;
        if (more) entries.insert(entries.end(), more->begin(), more->end());
    }
    std::string error;
    auto bytes = romp::authoring::buildDatArchive(entries, &error);
    EXPECT_TRUE(bytes) << error;
    return bytes ? *bytes : Bytes{};
}

// ---- the scripted inputs ----------------------------------------------------------------------

// Demo bytes: bit 0 left, 1 right, 2 up, 3 down, 4 jump, 5 fire, 6 special.
constexpr std::uint8_t L = 0x01, R = 0x02, U = 0x04, D = 0x08, J = 0x10, F = 0x20, S = 0x40;

// Spells out runs of equal input, one byte for each game step: {R, 25} becomes 25 bytes of 0x02,
// and {R | J, 14} becomes 14 bytes of 0x12 with both keys held.
Bytes script(std::initializer_list<std::pair<std::uint8_t, int>> runs) {
    Bytes out;
    for (const auto& [byte, count] : runs) out.insert(out.end(), static_cast<std::size_t>(count), byte);
    return out;
}

// One scripted run. The name is also the base name of its kept files, so renaming it needs the
// files renamed too. The level is an index from 0, where 0 is "lev1" and 1 is "lev2"; skill 0 is
// Hard, 1 Medium and 2 Easy.
struct Replay {
    const char* name;
    int level;
    int skill;
    Bytes input;
    int framesEvery; // 0: no frames
};

// The test parameter is a position in this list. A new entry needs a larger range at
// INSTANTIATE_TEST_SUITE_P and its kept files written once. Changing a count moves every later
// input to another step and so changes the digest from there on.
std::vector<Replay> replays() {
    return {
        {"walk_level1", 0, 1,
         script({{0, 20}, {R, 25},    {0, 5},  {F, 1},      {0, 8},  {R, 30},     {R | J, 14}, {R, 20}, {R | F, 1},
                 {R, 6},  {R | F, 1}, {0, 12}, {R | J, 16}, {R, 40}, {R | F, 1},  {0, 4},      {F, 1},  {0, 4},
                 {F, 1},  {0, 20},    {R, 30}, {U, 40},     {R, 25}, {R | J, 10}, {R, 40},     {L, 45}, {0, 5},
                 {F, 1},  {0, 20},    {F, 1},  {0, 20},     {F, 1},  {0, 20},     {R, 90},     {0, 90}}),
         90},
        {"climb_and_back_level1", 0, 2,
         script({{0, 20},    {R, 25}, {0, 5},  {F, 1},  {0, 8},      {R, 30}, {R | J, 14},
                 {R, 20},    {R, 70}, {0, 40}, {U, 80}, {R | U, 20}, {R, 30}, {L, 40},
                 {L | S, 1}, {L, 30}, {D, 30}, {J, 1},  {0, 10},     {J, 1},  {0, 60}}),
         0},
        {"falls_to_game_over_level2", 1, 0, script({{0, 200}, {R, 150}, {0, 250}, {L | J, 60}, {0, 100}}), 120},
    };
}

// ---- running and comparing --------------------------------------------------------------------

std::string readText(const fs::path& path) {
    const Bytes bytes = romptest::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// A short fingerprint of a frame, so that the kept files need not hold whole pictures. Both
// constants are part of the kept hashes: changing either one invalidates every .frames file.
std::string hashText(const Bytes& bytes) {
    std::uint64_t h = 1469598103934665603ull; // FNV-1a, 64 bits
    for (std::uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    // Fills the digits from the last one backwards, four bits at a time, and keeps leading zeros,
    // so the text is always 16 characters long.
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4) text[static_cast<std::size_t>(i)] = "0123456789abcdef"[h & 15];
    return text;
}

// The first line where two texts differ, for the failure message.
std::string firstDifference(const std::string& want, const std::string& got) {
    std::istringstream a(want), b(got);
    std::string la, lb;
    for (int n = 1;; ++n) {
        const bool ha = static_cast<bool>(std::getline(a, la));
        const bool hb = static_cast<bool>(std::getline(b, lb));
        if (!ha && !hb) return "same";
        if (!ha || !hb || la != lb)
            return "line " + std::to_string(n) + ": want '" + (ha ? la : "<end>") + "' got '" + (hb ? lb : "<end>") +
                   "'";
    }
}

// The parameter is an index and not the Replay itself, which keeps the generated test names short.
class ReplayTest : public ::testing::TestWithParam<int> {};

TEST_P(ReplayTest, DigestAndFramesMatchTheKeptFiles) {
    // Copied, since the list is a temporary that is gone after this statement.
    const Replay replay = replays()[static_cast<std::size_t>(GetParam())];
    SCOPED_TRACE(replay.name);
    romptest::TempDir dir;
    romptest::writeFile(dir / "ROMP1.DAT", buildArchive());
    romptest::writeFile(dir / "input.bin", replay.input);
    std::vector<std::string> args = {"play",     "ROMP1.DAT",
                                     "--level",  std::to_string(replay.level),
                                     "--skill",  std::to_string(replay.skill),
                                     "--input",  "input.bin",
                                     "--digest", "digest.txt"};
    // The two frame options are valid only together, so a replay without frames passes neither.
    if (replay.framesEvery > 0) {
        args.insert(args.end(), {"--frames-every", std::to_string(replay.framesEvery), "--frames", "frames"});
    }
    const romptest::ProcessResult r = romptest::runProcess(kTool, args, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const std::string digest = readText(dir / "digest.txt");
    std::string frames;
    if (replay.framesEvery > 0) {
        // Frames are expected at each multiple up to and including the input length. The level 2
        // script has 760 steps, so with one every 120 the last of its six frames is 720.
        for (std::size_t n = static_cast<std::size_t>(replay.framesEvery); n <= replay.input.size();
             n += static_cast<std::size_t>(replay.framesEvery)) {
            std::string name = std::to_string(n);
            // Pads the step number to five digits, as in frame_00090.bmp. The min keeps the
            // subtraction from wrapping around for numbers longer than five digits.
            name = "frame_" + std::string(5 - std::min<std::size_t>(name.size(), 5), '0') + name + ".bmp";
            const Bytes bmp = romptest::readFile(dir / "frames" / name);
            // Stops at a missing or cut-off picture before its hash gets into the list, and so
            // also before an update could store it.
            ASSERT_EQ(bmp.size(), romp::kBmpFileBytes) << name;
            frames += name + " " + hashText(bmp) + "\n";
        }
    }

    const fs::path digestFile = kReplays / (std::string(replay.name) + ".digest");
    const fs::path framesFile = kReplays / (std::string(replay.name) + ".frames");
    // Placed after the run and frame checks, so a failed run cannot overwrite good files. The skip
    // ends the test here and reports that nothing was compared.
    if (updating()) {
        romptest::writeText(digestFile, digest);
        if (!frames.empty()) romptest::writeText(framesFile, frames);
        GTEST_SKIP() << "wrote " << digestFile.string();
    }
    ASSERT_TRUE(fs::exists(digestFile)) << digestFile.string() << " is missing (ROMP_UPDATE_REPLAYS=1 writes it)";
    const std::string wantDigest = readText(digestFile);
    // One line per input byte, checked against the script and not the kept file, so it holds even
    // when that file is out of date.
    EXPECT_EQ(std::count(digest.begin(), digest.end(), '\n'), static_cast<long>(replay.input.size()));
    // Compares inside EXPECT_TRUE so that a failure prints only the first differing line and not
    // two digests of hundreds of lines.
    EXPECT_TRUE(wantDigest == digest)
        << firstDifference(wantDigest, digest)
        << " (after a deliberate change of the rules, ROMP_UPDATE_REPLAYS=1 rewrites the files)";
    if (!frames.empty()) {
        const std::string wantFrames = readText(framesFile);
        EXPECT_TRUE(wantFrames == frames) << firstDifference(wantFrames, frames);
    }
}

// The end is not included: 0, 1 and 2, one for each entry of replays().
INSTANTIATE_TEST_SUITE_P(Scripts, ReplayTest, ::testing::Range(0, 3));

// ---- arguments and failures -------------------------------------------------------------------

TEST(ReplayCommand, BadArgumentsAreUsageErrors) {
    romptest::TempDir dir;
    struct Case {
        std::vector<std::string> args;
        std::string message; // the line before the usage
    };
    // Shared by the rows that leave out something required, here everything or just --digest.
    const std::string required = "romp-dat: ARCHIVE, --input and --digest are required";
    // Neither A.DAT nor in.bin exists in the directory. Getting these messages with exit code 2
    // shows that the arguments are checked before any file is opened.
    const std::vector<Case> cases = {
        {{"play"}, required},
        {{"play", "A.DAT", "--level", "0", "--skill", "1", "--input", "in.bin"}, required},
        {{"play", "A.DAT", "--level", "x", "--skill", "1", "--input", "in.bin", "--digest", "d.txt"},
         "romp-dat: --level needs a whole number"},
        {{"play", "A.DAT", "--level", "0", "--skill", "3", "--input", "in.bin", "--digest", "d.txt"},
         "romp-dat: --skill must be 0 (Hard), 1 (Medium) or 2 (Easy)"},
        {{"play", "A.DAT", "--level", "0", "--skill", "1", "--input", "in.bin", "--digest", "d.txt", "--frames", "f"},
         "romp-dat: --frames-every and --frames go together"},
        {{"play", "A.DAT", "--level", "0", "--skill", "1", "--input", "in.bin", "--digest", "d.txt", "--frames-every",
          "0", "--frames", "f"},
         "romp-dat: --frames-every must be 1 or more"},
        {{"play", "A.DAT", "--level", "0", "--skill", "1", "--input", "in.bin", "--digest", "d.txt", "--bogus"},
         "romp-dat: unknown option --bogus"},
        {{"play", "A.DAT", "B.DAT", "--level", "0", "--skill", "1", "--input", "in.bin", "--digest", "d.txt"},
         "romp-dat: unexpected argument B.DAT"},
        {{"play", "A.DAT", "--level", "0", "--skill", "1", "--input", "in.bin", "--digest"},
         "romp-dat: --digest needs a value"},
    };
    for (const Case& c : cases) {
        std::string command;
        for (const std::string& a : c.args) command += " " + a;
        const romptest::ProcessResult r = romptest::runProcess(kTool, c.args, dir.path());
        // Everything the run gave, so that a failure shows what happened.
        const std::string seen = "romp-dat" + command + "\nexit code " + std::to_string(r.exitCode) +
                                 "\nstandard output:\n" + r.out + "\nstandard error:\n" + r.err;
        EXPECT_EQ(r.exitCode, 2) << seen;
        // A search backwards limited to position 0 finds only a match at the very start, so the
        // message must be the first line and the usage must follow at once.
        EXPECT_EQ(r.err.rfind(c.message + "\nUsage: romp-dat play ", 0), 0u) << seen;
        EXPECT_EQ(r.out, "") << seen;
    }
    // Nothing was read or written.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Arguments that are well formed but ask for something that is not there end with exit code 1, not
// 2, and the message names what was missing.
TEST(ReplayCommand, MissingFilesAndLevelsAreDataErrors) {
    romptest::TempDir dir;
    romptest::writeFile(dir / "ROMP1.DAT", buildArchive());
    romptest::writeFile(dir / "in.bin", {0, 2, 2});
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Levels 10 and -1 have no entry in the level list; -1 still counts as a whole number, so it
    // is not a usage error. Index 2 is a known level, but the archive holds only "lev1" and "lev2"
    // of the playable ones, so the message names the map that was not found.
    const std::vector<Case> cases = {
        {{"play", "NONE.DAT", "--level", "0", "--skill", "1", "--input", "in.bin", "--digest", "d.txt"}, "NONE.DAT"},
        {{"play", "ROMP1.DAT", "--level", "0", "--skill", "1", "--input", "none.bin", "--digest", "d.txt"}, "none.bin"},
        {{"play", "ROMP1.DAT", "--level", "10", "--skill", "1", "--input", "in.bin", "--digest", "d.txt"},
         "no level index 10"},
        {{"play", "ROMP1.DAT", "--level", "-1", "--skill", "1", "--input", "in.bin", "--digest", "d.txt"},
         "no level index -1"},
        {{"play", "ROMP1.DAT", "--level", "2", "--skill", "1", "--input", "in.bin", "--digest", "d.txt"}, "grave3"},
    };
    for (const Case& c : cases) {
        const romptest::ProcessResult r = romptest::runProcess(kTool, c.args, dir.path());
        EXPECT_EQ(r.exitCode, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST(ReplayCommand, EveryStepHasOneLineAndFramesFollowTheWorldOutOfPlay) {
    romptest::TempDir dir;
    romptest::writeFile(dir / "ROMP1.DAT", buildArchive());
    // Three steps with no key held.
    romptest::writeFile(dir / "in.bin", Bytes(3, 0));
    // "out/frames" does not exist yet, so the tool has to create both directories.
    const romptest::ProcessResult r =
        romptest::runProcess(kTool,
                             {"play", "ROMP1.DAT", "--level", "1", "--skill", "1", "--input", "in.bin", "--digest",
                              "d.txt", "--frames-every", "2", "--frames", "out/frames"},
                             dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Steps 1..3 on level 2, state 5 (playing), the hero falling from (40, 40) at Medium: 6 health,
    // 3 lives, no score, rocks, no pets, the exit open, one actor, the camera at the top left.
    const std::string digest = readText(dir / "d.txt");
    std::istringstream lines(digest);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        ++n;
        std::istringstream fields(line);
        std::vector<long long> v;
        long long x = 0;
        while (fields >> x) v.push_back(x);
        // Fatal, because the checks below index the fields directly.
        ASSERT_EQ(v.size(), 17u) << line;
        EXPECT_EQ(v[0], n);
        EXPECT_EQ(v[1], 5);
        EXPECT_EQ(v[2], 40);
        // Only a lower bound: the hero is falling, and the exact height of each step is left to
        // the kept digests.
        EXPECT_GE(v[3], 40);
        // Starts at field 6, so fields 4 and 5 are not checked here. The eleven values are the
        // ones listed above the loop, from health 6 to the camera at 0, 0.
        EXPECT_EQ(std::vector<long long>(v.begin() + 6, v.end()),
                  (std::vector<long long>{6, 3, 0, 0, 0, 0, 0, 1, 1, 0, 0}));
    }
    // Without this count, an empty digest would pass, since the loop would never run.
    EXPECT_EQ(n, 3);
    // With a frame every 2 steps and 3 steps in all, only step 2 has a picture; the end of the
    // input does not add one.
    EXPECT_TRUE(fs::exists(dir / "out" / "frames" / "frame_00002.bmp"));
    EXPECT_FALSE(fs::exists(dir / "out" / "frames" / "frame_00001.bmp"));
    EXPECT_FALSE(fs::exists(dir / "out" / "frames" / "frame_00003.bmp"));
}

} // namespace
