// Loads maps from an archive made of the input and draws them.
//
// Input byte 0 picks the form: odd, the rest is a whole archive and every map info entry in it is
// loaded; even, the rest is split at each "\xFF\xFE\xFD" into the payloads of a fixed set of map
// entries ("m" and the names a map info of our encoders uses), so mutations reach the map parsers.

#include "archive/DatArchive.h"
#include "authoring/DatWriter.h"
#include "level/LevelLoader.h"
#include "ui/Draw.h"

#include <cstdlib>
#include <string_view>

namespace {

struct Slot {
    std::uint16_t kind;
    const char* name;
};

constexpr Slot kSlots[] = {{0, "m"},  {1, "m"},   {2, "m"},    {3, "bg"},   {12, "bg"}, {4, "hi"}, {13, "hi"},
                           {5, "lo"}, {16, "lo"}, {14, "pal"}, {6, "list"}, {7, "m"},   {64, "a"}, {64, "B"}};

void check(const romp::Level& level) {
    const std::size_t cells = std::size_t{level.widthTiles} * level.heightTiles;
    if (level.backgroundCells.size() != cells || level.foregroundCells.size() != cells) std::abort();
    for (const romp::TileSet* set : {&level.backgroundTiles, &level.foregroundTilesHigh, &level.foregroundTilesLow})
        if (set->attributes.size() < set->count || set->pixels.size() != std::size_t{set->count} * 256) std::abort();
    for (const auto& [key, set] : level.sprites)
        if (key != romp::lowerAscii(set.name) || set.frames.empty()) std::abort();

    static romp::FrameBuffer fb;
    for (int cam : {-20, 0, 77}) {
        romp::drawTileMap(fb, level, cam, cam / 2, 200);
        for (const romp::ActorPlacement& p : level.placements)
            if (const romp::SpriteSet* s = level.findSprite(p.spriteName))
                romp::drawSprite(fb, s->frame(0), p.x - cam, p.y - cam / 2, true, -1, 200);
    }
}

void loadAll(const romp::DatArchive& archive) {
    for (const romp::DatEntry& e : archive.entries()) {
        if (e.kind != 0) continue;
        std::string error;
        auto level = romp::loadLevel(archive, e.name, &error);
        if (level) {
            if (!error.empty()) std::abort();
            check(*level);
        } else if (error.empty()) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    romp::DatArchive archive;
    if (data[0] & 1) {
        archive.openBytes(std::vector<std::uint8_t>(data + 1, data + size));
        loadAll(archive);
        return 0;
    }
    const std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);
    constexpr std::string_view kSeparator = "\xFF\xFE\xFD";
    std::vector<romp::authoring::DatWriterEntry> entries;
    std::size_t pos = 0;
    for (const Slot& slot : kSlots) {
        if (pos > in.size()) break;
        std::size_t end = in.find(kSeparator, pos);
        if (end == std::string_view::npos) end = in.size();
        const auto part = in.substr(pos, end - pos);
        entries.push_back(
            romp::authoring::rawEntry(slot.kind, slot.name, std::vector<std::uint8_t>(part.begin(), part.end())));
        pos = end + kSeparator.size();
    }
    auto bytes = romp::authoring::buildDatArchive(entries);
    if (!bytes || !archive.openBytes(std::move(*bytes))) return 0;
    loadAll(archive);
    return 0;
}
