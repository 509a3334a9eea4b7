/*
 * Gives a loaded map its move operations and its case-insensitive sprite lookup. Both moves
 * transfer the fields one by one and then empty the source through one shared helper, so a new
 * field must be added to each by hand, while the defaulted copies pick it up themselves. Sprite
 * keys are folded by the same function when stored and when looked up.
 */
#include "level/Level.h"

namespace romp {

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    // Only the A..Z range is tested, so the locale plays no part and bytes from 0x80 up stay
    // unchanged; 'Q' (81) becomes 81 - 65 + 97 = 113, 'q'.
    for (char& ch : out)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return out;
}

Level::Level(Level&& other) noexcept
    : mapName(std::move(other.mapName)), info(std::move(other.info)), palette(other.palette),
      widthTiles(other.widthTiles), heightTiles(other.heightTiles), headerWord(other.headerWord),
      widthPixels(other.widthPixels), heightPixels(other.heightPixels),
      backgroundCells(std::move(other.backgroundCells)), foregroundCells(std::move(other.foregroundCells)),
      backgroundTiles(std::move(other.backgroundTiles)), foregroundTilesHigh(std::move(other.foregroundTilesHigh)),
      foregroundTilesLow(std::move(other.foregroundTilesLow)), spriteListNames(std::move(other.spriteListNames)),
      sprites(std::move(other.sprites)), placements(std::move(other.placements)) {
    other.emptyContainers();
}

Level& Level::operator=(Level&& other) noexcept {
    // A self-move would otherwise reach emptyContainers and wipe the level it should keep.
    if (this == &other) return *this;
    mapName = std::move(other.mapName);
    info = std::move(other.info);
    palette = other.palette;
    widthTiles = other.widthTiles;
    heightTiles = other.heightTiles;
    headerWord = other.headerWord;
    widthPixels = other.widthPixels;
    heightPixels = other.heightPixels;
    backgroundCells = std::move(other.backgroundCells);
    foregroundCells = std::move(other.foregroundCells);
    backgroundTiles = std::move(other.backgroundTiles);
    foregroundTilesHigh = std::move(other.foregroundTilesHigh);
    foregroundTilesLow = std::move(other.foregroundTilesLow);
    spriteListNames = std::move(other.spriteListNames);
    sprites = std::move(other.sprites);
    placements = std::move(other.placements);
    other.emptyContainers();
    return *this;
}

// Leaves a moved-from Level without contents; the standard containers do not promise that.
void Level::emptyContainers() {
    mapName.clear();
    info = MapInfo{};
    backgroundCells.clear();
    foregroundCells.clear();
    for (TileSet* set : {&backgroundTiles, &foregroundTilesHigh, &foregroundTilesLow}) {
        // Moving a TileSet merely copies its count, so without this the source would still claim
        // tiles whose pixels are gone.
        set->count = 0;
        set->pixels.clear();
        set->attributes.clear();
    }
    spriteListNames.clear();
    sprites.clear();
    placements.clear();
}

const SpriteSet* Level::findSprite(std::string_view name) const {
    if (name.empty()) return nullptr;
    const auto it = sprites.find(lowerAscii(name));
    return it == sprites.end() ? nullptr : &it->second;
}

} // namespace romp
