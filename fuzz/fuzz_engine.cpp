// Runs the whole engine on a map and placements built from the input (the front-end pictures are
// one fixed picture, built once), then the input alternates world steps (demo bytes) with whole engine ticks
// (actions pressed and held, typed characters), rendering along the way, so that every state,
// overlay and transition is reached with arbitrary data.
//
// Bytes 0..3: width and height in tiles (1..40, 1..16), the number of placements (0..15) and the
// skill (modulo 3); then two bytes per cell (background word; foreground as in the other world
// harnesses); then 5 bytes per placement: a name index, x and y (16-bit); then per step one byte:
// below 0x80 a demo byte for one world step, else an engine tick whose pressed and held actions are
// the next two bytes (bit 0 of the first byte also types the third). Missing bytes are 0.
//
// The steps run while the input lasts, then up to 120 more without input (demo byte 0: time for a
// death, a fade or an exit to finish; they stop early once the hero plays on with nothing left to
// finish), 1500 at most. A frame is drawn the first time each screen (state,
// overlay, name entry) is reached after the first step, and at the end: every screen an input
// reaches is drawn, and no screen is drawn over and over (drawing is most of the cost of a step).
// The tiles, sprites and front-end pictures are the same for every input and encoded once.

#include "../tests/support/EngineAccess.h"
#include "authoring/DatWriter.h"
#include "authoring/Graphics.h"
#include "authoring/LevelWriter.h"
#include "catalogue/Episode.h"
#include "display/FrameBuffer.h"
#include "game/GameEngine.h"
#include "input/Input.h"
#include "support/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

using fuzzinput::Bytes;
using fuzzinput::check;

constexpr int kMaxSteps = 1500;
constexpr int kStepsAfterInput = 120;

const char* const kNames[] = {"main_r",  "main_l",  "zb_l",      "skelet_l",  "bat", "snake",
                              "teeth_l", "knifee",  "knifee_ud", "blocky",    "saw", "cyclops_l",
                              "witch_l", "nemesis", "score1up",  "cursor_arm"};

void addSprite(romp::Level& level, const char* name, std::uint8_t widthBytes, std::uint8_t height, int frames) {
    romp::SpriteSet set;
    set.name = name;
    for (int i = 0; i < frames; ++i)
        set.frames.push_back(romp::authoring::makeFrame(
            widthBytes, height, std::vector<std::uint8_t>(std::size_t{widthBytes} * 8 * height, 0), 0, -2, 1));
    level.spriteListNames.push_back(name);
    level.sprites[name] = std::move(set);
}

// The sprite entries (the hero's 12 frames, a zombie's 3, the cursor's, all small and of opaque
// colour 0: their size and colours only change how much is drawn and decoded) are the same for
// every input: encoded once.
const std::vector<romp::authoring::DatWriterEntry>& spriteEntries() {
    static const std::vector<romp::authoring::DatWriterEntry> entries = [] {
        romp::Level sprites;
        addSprite(sprites, "main_r", 1, 12, 12);
        addSprite(sprites, "zb_l", 1, 12, 3);
        addSprite(sprites, "cursor_arm", 1, 8, 1);
        std::vector<romp::authoring::DatWriterEntry> out;
        for (const auto& [key, set] : sprites.sprites) {
            auto bytes = romp::authoring::encodeSprite(set.frames);
            check(bytes.has_value());
            out.push_back(romp::authoring::rawEntry(romp::DatKind::Sprite, set.name, std::move(*bytes)));
        }
        return out;
    }();
    return entries;
}

// The front-end pictures (the title, the menus, the status screen...): one screen-sized picture of
// the level's four tiles under every picture name, the same for every input, so built once. The
// level itself is the input's map.
const std::vector<romp::authoring::DatWriterEntry>& pictureEntries() {
    static const std::vector<romp::authoring::DatWriterEntry> entries = [] {
        romp::Level picture;
        picture.widthTiles = 20;
        picture.heightTiles = 13;
        picture.widthPixels = 320;
        picture.heightPixels = 208;
        for (int i = 0; i < 20 * 13; ++i) {
            picture.backgroundCells.push_back(static_cast<std::uint16_t>(i * 7 % 4));
            picture.foregroundCells.push_back(0);
        }
        picture.info.backgroundTileSetName = "tiles"; // the level's, stored with the level
        picture.info.spriteListName = "pictures";
        picture.spriteListNames = {"cursor_arm"};
        std::vector<romp::authoring::DatWriterEntry> out;
        for (const char* name : {"ortaq", "intro", "title", "choose", "stat"}) {
            picture.mapName = name;
            auto more = romp::authoring::levelEntries(picture);
            check(more.has_value());
            out.insert(out.end(), more->begin(), more->end());
        }
        return out;
    }();
    return entries;
}

// The level's four tiles with their attributes, the same for every input: encoded once, and
// stored in each input's archive under the level's tile-set name.
const std::vector<romp::authoring::DatWriterEntry>& tileEntries() {
    static const std::vector<romp::authoring::DatWriterEntry> entries = [] {
        romp::Level tiles;
        tiles.widthTiles = 1;
        tiles.heightTiles = 1;
        tiles.backgroundCells = {0};
        tiles.foregroundCells = {0};
        tiles.info.backgroundTileSetName = "tiles";
        tiles.backgroundTiles.count = 4;
        const std::uint8_t colours[] = {1, 2, 3, 4};
        tiles.backgroundTiles.pixels = romp::authoring::solidTiles(colours);
        tiles.backgroundTiles.attributes = {0x13, 0x0C, 0x02, 0x1E};
        auto all = romp::authoring::levelEntries(tiles);
        check(all.has_value());
        std::vector<romp::authoring::DatWriterEntry> out;
        for (auto& entry : *all)
            if (entry.kind == romp::DatKind::BackgroundTiles || entry.kind == romp::DatKind::BackgroundAttributes)
                out.push_back(std::move(entry));
        check(out.size() == 2);
        return out;
    }();
    return entries;
}

// The entries that are the same for every input (tiles, pictures, sprites and a demo) as archive
// bytes, built once: an archive is its entries one after the other, so each input's archive is its
// level's entries followed by these.
const std::vector<std::uint8_t>& fixedEntryBytes() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<romp::authoring::DatWriterEntry> entries = tileEntries();
        entries.insert(entries.end(), pictureEntries().begin(), pictureEntries().end());
        entries.insert(entries.end(), spriteEntries().begin(), spriteEntries().end());
        entries.push_back(romp::authoring::rawEntry(romp::kDemoEntryKind, "qz1_d1.bin", {0x02, 0x12, 0x22, 0x41}));
        auto built = romp::authoring::buildDatArchive(entries);
        check(built.has_value());
        return *built;
    }();
    return bytes;
}

// Nothing left to finish once the input has ended: the hero plays on, neither dying nor leaving,
// with no overlay. More idle steps from here are what zero bytes at the end of the input give.
bool settled(const romp::GameEngine& engine) {
    return engine.state() == romp::GameState::Playing && engine.overlay() == romp::Overlay::None &&
           engine.world().player.alive && !engine.world().player.dying && !engine.world().player.exiting;
}

// The state, the overlay and the name entry in one number.
int screenOf(const romp::GameEngine& engine) {
    return static_cast<int>(engine.state()) * 512 + static_cast<int>(engine.overlay()) * 2 +
           (engine.screens().gameOver.nameEntryActive ? 1 : 0);
}

void setAction(romp::ActionFlags& flags, std::uint16_t bits) {
    for (std::size_t i = 0; i < romp::kActionCount; ++i) flags[i] = (bits >> i) & 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in{data, size};
    romp::Level level;
    level.mapName = "lev1";
    level.info.spriteListName = "sprites";
    fuzzinput::readMapSize(in, level);
    const int placements = in.next() % 16;
    const std::int32_t skill = in.next() % 3;
    fuzzinput::readMapCells(in, level);
    level.info.backgroundTileSetName = "tiles"; // stored once for every input (tileEntries)
    level.spriteListNames = {"main_r", "zb_l", "cursor_arm"};
    for (int i = 0; i < placements; ++i) {
        const char* name = kNames[in.next() % 16];
        const auto x = static_cast<std::int16_t>(in.word());
        const auto y = static_cast<std::int16_t>(in.word());
        level.placements.push_back(romp::authoring::makePlacement(name, x, y));
    }

    auto entries = romp::authoring::levelEntries(level);
    if (!entries) return 0;
    auto bytes = romp::authoring::buildDatArchive(*entries);
    if (!bytes) return 0;
    bytes->insert(bytes->end(), fixedEntryBytes().begin(), fixedEntryBytes().end());

    romp::GameEngine engine;
    EngineAccess::episode(engine) = romp::catalogueEpisode(1);
    EngineAccess::episode(engine).levels.resize(2);
    EngineAccess::episode(engine).levels[1].mapName = "lev1";
    EngineAccess::workingFolder(engine) = "no-such-folder-for-the-fuzzer"; // the name entry's save fails quietly
    check(EngineAccess::archive(engine).openBytes(std::move(*bytes)));
    engine.setState(romp::GameState::Logo);
    if (engine.startNewGame(skill, 0)) check(engine.state() == romp::GameState::Playing);

    static romp::FrameBuffer frame; // every render clears it first
    romp::Input input;
    std::uint8_t previous = 0;
    int stepsAfterInput = 0;
    std::set<int> screensDrawn; // state, overlay and name entry in one number
    // The screen the input starts on is drawn at the end, or when the input comes back to it.
    screensDrawn.insert(screenOf(engine));
    for (int step = 0; step < kMaxSteps; ++step) {
        if (in.pos >= in.size && (++stepsAfterInput > kStepsAfterInput || settled(engine))) break;
        const std::uint8_t b = in.next();
        if (b < 0x80) {
            engine.worldStep(romp::decodeDemoByte(b, previous));
            previous = b;
            if (engine.state() == romp::GameState::Playing || engine.state() == romp::GameState::Demo) {
                const int maxX = std::max(0, engine.world().level.level.widthPixels - romp::kViewWidth);
                const int maxY = std::max(0, engine.world().level.level.heightPixels - romp::kViewHeight);
                check(engine.world().cameraX >= 0 && engine.world().cameraX <= maxX);
                check(engine.world().cameraY >= 0 && engine.world().cameraY <= maxY);
            }
        } else {
            const std::uint8_t pressed = in.next();
            const std::uint8_t held = in.next();
            setAction(input.pressed, static_cast<std::uint16_t>(pressed | (b & 0x07) << 8));
            setAction(input.held, held);
            input.typedChar = (pressed & 1) ? static_cast<char>(in.next()) : 0;
            input.lastScancode = (b & 0x08) ? 42 : 0;
            engine.tick(input);
        }
        check(engine.fade() >= 0 && engine.fade() <= 255);
        check(engine.stats().lives >= 0 && engine.stats().lives <= romp::kMaxLives);
        check(static_cast<int>(engine.state()) <= static_cast<int>(romp::GameState::TextViewer));
        check(engine.screens().titleMenu.cursor >= 0 && engine.screens().titleMenu.cursor < 8);
        check(engine.overlays().pauseMenu.cursor >= 0 && engine.overlays().pauseMenu.cursor < 10);
        check(engine.screens().textViewer.scroll >= 0 && engine.screens().episodeEnd.scroll >= 0);
        if (screensDrawn.insert(screenOf(engine)).second) engine.render(frame);
    }
    engine.render(frame);
    return 0;
}
