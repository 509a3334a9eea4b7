// One tick of play as the engine runs it: a world step (hero, thirty actors, events, camera) and a
// full render (tile map, actors, hero) of a level built in code.

#include "../tests/support/EngineAccess.h"
#include "authoring/DatWriter.h"
#include "authoring/Graphics.h"
#include "authoring/LevelWriter.h"
#include "catalogue/Episode.h"
#include "display/FrameBuffer.h"
#include "game/GameEngine.h"
#include "level/Level.h"
#include "world/CellBits.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace cell = romp::cell;

// Adds one sprite under a name in both places a level needs it: the ordered name list and the map,
// whose key is the name in lower case. Each frame is widthBytes * 8 pixels wide, so 3 x 32 gives
// 24 x 32 pixels.
void addSprite(romp::Level& level, const std::string& name, std::uint8_t widthBytes, std::uint8_t height, int frames) {
    romp::SpriteSet set;
    set.name = name;
    for (int f = 0; f < frames; ++f) {
        std::vector<std::uint8_t> pixels(std::size_t{widthBytes} * 8 * height);
        // Every fifth pixel is transparent, so drawing meets both kinds of pixel; adding f shifts
        // the colours by one per frame, so consecutive frames differ.
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = i % 5 == 0 ? romp::kTransparent : static_cast<std::uint8_t>((i + f) % 16);
        set.frames.push_back(romp::authoring::makeFrame(widthBytes, height, std::move(pixels)));
    }
    level.spriteListNames.push_back(name);
    level.sprites[romp::lowerAscii(name)] = std::move(set);
}

// A 60 x 13 map with a floor, full tile layers and thirty enemies and platforms near the start.
romp::Level benchLevel() {
    // The fixed seed gives the same map on each run, which keeps timings comparable.
    std::mt19937 rng(7);
    romp::Level level;
    level.mapName = "lev1";
    level.info.backgroundTileSetName = "tiles";
    level.info.foregroundLowTileSetName = "fg";
    level.info.spriteListName = "sprites";
    level.widthTiles = 60;
    level.heightTiles = 13;
    level.widthPixels = 60 * 16;
    level.heightPixels = 13 * 16;
    std::vector<std::uint8_t> colours(64);
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<std::uint8_t>(i % 16);
    level.backgroundTiles.count = 64;
    level.backgroundTiles.pixels = romp::authoring::solidTiles(colours);
    level.backgroundTiles.attributes.assign(64, 0);
    level.foregroundTilesLow.count = 64;
    level.foregroundTilesLow.masked = true;
    level.foregroundTilesLow.pixels = romp::authoring::solidTiles(colours);
    // Holes go in after solidTiles has filled the array, since that assignment replaces all
    // pixels.
    for (std::size_t i = 0; i < level.foregroundTilesLow.pixels.size(); i += 3)
        level.foregroundTilesLow.pixels[i] = romp::kTransparent;
    level.foregroundTilesLow.attributes.assign(64, 0);
    const std::size_t cells = std::size_t{level.widthTiles} * level.heightTiles;
    level.backgroundCells.resize(cells);
    level.foregroundCells.assign(cells, 0);
    for (std::size_t i = 0; i < cells; ++i) {
        // The remainder stays in 0..63, matching the 64 background tiles.
        level.backgroundCells[i] = static_cast<std::uint16_t>(rng() % 64);
        // Decoration only: values with no rule attached.
        if (rng() % 3 == 0) level.foregroundCells[i] = static_cast<std::uint8_t>(20 + rng() % 10);
    }
    // The floor is row 10, whose top is at pixel 160. The flag is OR-ed in after the random fill,
    // so the cell keeps its tile number.
    for (int c = 0; c < level.widthTiles; ++c)
        level.backgroundCells[std::size_t(10 * level.widthTiles + c)] |= cell::kSolidTop;

    addSprite(level, "main_r", 2, 38, 16);
    addSprite(level, "main_l", 2, 38, 16);
    const char* kinds[] = {"zb_l", "skelet_l", "bat", "snake", "teeth_l", "knifee"};
    for (const char* k : kinds) addSprite(level, k, 3, 32, 4);
    // 122 plus the sprite height of 38 is 160, the top of the floor row.
    level.placements.push_back(romp::authoring::makePlacement("main_r", 40, 122));
    // Five of each kind, 16 pixels apart, from x = 120 to 120 + 29 * 16 = 584, well inside the
    // 960-pixel map.
    for (int i = 0; i < 30; ++i) {
        const char* kind = kinds[i % 6];
        const auto x = static_cast<std::int16_t>(120 + i * 16);
        // The conversion to std::string makes this compare text; two char pointers would compare
        // addresses.
        const auto y = static_cast<std::int16_t>(std::string(kind) == "bat" ? 60 : 126);
        level.placements.push_back(romp::authoring::makePlacement(kind, x, y));
    }
    return level;
}

void BM_PlayTick(benchmark::State& state) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "romp_bench_engine.dat";
    {
        auto entries = romp::authoring::levelEntries(benchLevel());
        auto bytes = romp::authoring::buildDatArchive(*entries);
        // The enclosing block closes the stream, so the whole archive is flushed before the engine
        // gets its path.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    }
    romp::Episode episode = romp::catalogueEpisode(1);
    // The archive holds one map, so one level is kept: index 0, the one restart asks for.
    episode.levels.resize(1);
    episode.archivePath = path;
    romp::GameEngine engine;
    if (!engine.initialise(episode, nullptr, nullptr, std::filesystem::temp_directory_path())) {
        state.SkipWithError("the engine did not start");
        return;
    }
    romp::FrameBuffer frame;
    const auto restart = [&] {
        // The new game comes first, so nothing it does to the stats can undo the flag set next.
        engine.startNewGame(romp::kSkillMedium, 0);
        EngineAccess::stats(engine).godMode = true; // the hero stays in play
    };
    restart();
    state.counters["actors"] = static_cast<double>(engine.world().actors.actors.size());
    romp::Controls controls;
    std::int64_t steps = 0;
    for (auto _ : state) {
        // Walk right and back, throwing now and then.
        const std::int64_t phase = steps % 240;
        // Phases 0..119 walk right and 120..239 left, so exactly one direction is held.
        controls.right = phase < 120;
        controls.left = phase >= 120;
        controls.firePressed = steps % 60 == 0;
        engine.worldStep(controls);
        engine.render(frame);
        benchmark::DoNotOptimize(frame.pixels.data());
        ++steps;
        // steps is already incremented here, so the count first triggers after 600 full steps. It
        // is not reset: 600 % 240 = 120, so the second game begins walking left.
        if (engine.state() != romp::GameState::Playing || steps % 600 == 0) {
            // Starting a game is setup, kept out of the measured tick time.
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
    }
    // With an error code, a failed removal is ignored instead of throwing.
    std::error_code ec;
    std::filesystem::remove(path, ec);
}
BENCHMARK(BM_PlayTick)->Unit(benchmark::kMicrosecond);

} // namespace
